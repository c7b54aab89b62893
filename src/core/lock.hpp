// File locking: lock files beside a file that guard it against a second editor.
#pragma once

#include "records.hpp"

int lockrel();  // release every lock this editor holds; TRUE when all went well
