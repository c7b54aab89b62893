// Incremental search.
#pragma once

#include "records.hpp"
