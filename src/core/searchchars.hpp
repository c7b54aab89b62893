// Plain searching by characters in a UTF-8 locale: a pattern with a character above ASCII is
// matched character by character (whole characters only, case partners of any script unless
// the buffer is in EXACT mode) instead of through the byte jump tables.
#pragma once

#include "records.hpp"

namespace search_detail {

// TRUE when a plain scan for pattern must compare whole characters.
bool needs_char_scan(const char* pattern);

// Whether pattern (len bytes) matches the text from (lp, off) forward; on a match (lp, off) is
// moved to its end. A pattern's carriage return matches a line end.
bool chars_match_at(LINE*& lp, int& off, const char* pattern, int len);

// SCANNER for such a pattern: same arguments, placement and saved match.
int char_scanner(int direct, int beg_or_end, int repeats);

}  // namespace search_detail
