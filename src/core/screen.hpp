// Screens: named sets of panes, created, listed, switched and deleted.
#pragma once

#include "records.hpp"

SCREEN* INIT_SCREEN(const char* name, BUFFER* bp);
void FREE_SCREEN(SCREEN* sp);
