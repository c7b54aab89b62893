// Replace and query-replace.
#pragma once

#include "records.hpp"
