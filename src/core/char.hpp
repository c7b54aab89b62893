// Character classes: the case tables, letter tests, case conversion and word characters.
#pragma once

// State owned by char
inline unsigned char lowcase[256];   // lowcase[c] != 0: c is lower-case, its upper partner
inline unsigned char upcase[256];    // upcase[c] != 0: c is upper-case, its lower partner
inline int wlflag = 0;               // TRUE while a user word-character list is in force
inline unsigned char wordlist[256];  // 1 marks a word character while wlflag is TRUE

void INITCHARS();
int IS_LOWER(unsigned ch);
int IS_UPPER(unsigned ch);
int ISLETTER(unsigned ch);
unsigned CHCASE(unsigned ch);
int UPPERC(unsigned char ch);
int LOWERC(unsigned char ch);
void UPPERCASE(unsigned char* cp);
void LOWERCASE(unsigned char* cp);
int SETLOWER(const char* ch, const char* val);
int SETUPPER(const char* ch, const char* val);
int INWORD();

struct LINE;
// Changes the case of the character at off of lp in place (the case tables for a byte, the
// case partners of the same length for a UTF-8 sequence); returns the bytes it spans and sets
// *changed when a byte changed.
int change_case_at(LINE* lp, int off, bool upper, bool* changed);
