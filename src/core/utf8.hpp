// Characters of the text: in a UTF-8 locale one valid UTF-8 sequence (with the combining marks
// after it) or one byte that is not part of one; in any other locale one byte. Every command
// that steps, measures or changes characters goes through these, so that none splits a sequence.
#pragma once

namespace utf8 {

// TRUE once start-up found a UTF-8 locale; never changed while the editor runs.
inline bool active = false;

void set_from_locale();  // reads the locale's character set

// Length of the valid sequence at s[0..avail) and its code point; 0 when the byte there starts
// none (stray continuation byte, truncated or overlong form, surrogate, 0xF5 to 0xFF).
int decode(const char* s, int avail, char32_t* cp);

// The character at s[off] of a text of len bytes ends before the returned offset (off + 1 in a
// byte locale); combining marks after it belong to it.
int next(const char* s, int len, int off);
// Start of the character that ends at off (off - 1 in a byte locale); off must be > 0.
int prev(const char* s, int len, int off);
// Start of the character that holds byte off (off itself at a character start or in a byte
// locale).
int start(const char* s, int len, int off);

// TRUE when byte c, put at s[off], continues a sequence the bytes before it started (a typed
// character arrives one byte at a time).
bool continues(const char* s, int off, unsigned char c);

// TRUE when the last bytes of s[0..len) begin a sequence that still lacks bytes.
bool incomplete_tail(const char* s, int len);
// Bytes of the last character typed into s[0..len): its whole sequence (1 in a byte locale).
int last_char_length(const char* s, int len);

// Display cells of the character at s[off] (up to end) that starts at column col: tabs to the
// next tab stop, control bytes two ("^X"), wide characters two, others one.
int cells(const char* s, int end, int off, int col, int tabwidth);

// Code point of the character at s[off] or -1 for a stray byte (the byte itself in a byte
// locale).
long code_at(const char* s, int len, int off);
// Writes the UTF-8 form of cp to out (at least 4 bytes); returns its length.
int encode(char32_t cp, char* out);

// A letter or digit of any script (ASCII letters, digits in a byte locale are the caller's).
bool is_alnum(char32_t cp);
// Case partners with an encoding of the same length, cp itself when there is none.
char32_t to_upper(char32_t cp);
char32_t to_lower(char32_t cp);

}  // namespace utf8
