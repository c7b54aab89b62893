// Regions: the text between the dot and mark 0, killed, copied, cased, indented, tabified, trimmed, narrowed.
#pragma once

#include "records.hpp"
