// The editor core linked with nothing but this stub surface (the build links it with
// --no-undefined): proof that the core needs no front end, and a check that it runs alone. It
// edits the file named by its argument with a fixed stream of keys, saves it and quits; the exit
// status is 0 when the file then holds the typed text.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "grid.hpp"
#include "inqueue.hpp"
#include "main.hpp"
#include "shell.hpp"

namespace {

const std::string keys = "core alone\x18\x13\x18\x03";  // text, save-file, exit-kavro
std::size_t next_key = 0;

bool stub_wait(int timeout_ms)
{
    if (timeout_ms == 0)
        return true;
    if (next_key == keys.size())
        return false;
    in_put(static_cast<unsigned char>(keys[next_key++]));
    return true;
}

const GridSurface stub = {.wait_input = stub_wait};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: kavro_core_alone FILE\n", stderr);
        return 2;
    }
    grid_install(&stub, {.sres = "STUB", .max_rows = 50, .rows = 23, .cols = 80});
    in_init();
    char name[] = "kavrowrite";
    char startup[] = "@/dev/null";
    char* args[] = {name, startup, argv[1], nullptr};
    int status;
    try {
        status = kavro(3, args);
    } catch (const EditorExit& exit) {
        status = exit.code;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (status != 0 || text != "core alone\n") {
        std::fprintf(stderr, "kavro_core_alone: status %d, file holds \"%s\"\n", status,
                     text.c_str());
        return 1;
    }
    return 0;
}
