// Stand-ins for routines whose modules are still being built, so that everything links
// meanwhile. Each is weak: the module's own definition replaces it. A stand-in goes as soon as
// its module lands.
// TODO(team): remove this file once every module is in.
#include "basic.hpp"
#include "bind.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "crypt.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "file.hpp"
#include "input.hpp"
#include "line.hpp"
#include "lock.hpp"
#include "random.hpp"
#include "screen.hpp"
#include "search.hpp"
#include "window.hpp"

#include <cstdlib>

#include "globals.hpp"
#include "main.hpp"
#include "shell.hpp"
#include "term.hpp"

#define WEAK [[gnu::weak]]
#include "word.hpp"

// clang-format off
// clang-format on
