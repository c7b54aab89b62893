// Mouse commands.
#pragma once

#include "records.hpp"
