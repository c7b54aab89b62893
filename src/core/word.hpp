// Words and paragraphs: word motion, case and kills, word wrap, paragraph fill and kill, and word
// counts of the region. What a word character is, is decided by INWORD (char).
#pragma once

#include "records.hpp"

// Breaks a NUL-terminated paragraph text into lines of at most fillcol columns by turning
// chosen blanks or tabs into carriage returns, in place. A tab counts to the next multiple of 8.
void REFORM(char* para);

// Commands.
int FORWWORD(int f, int n);   // next-word
int BACKWORD(int f, int n);   // previous-word
int ENDWORD(int f, int n);    // end-of-word
int UPPERWORD(int f, int n);  // case-word-upper
int LOWERWORD(int f, int n);  // case-word-lower
int CAPWORD(int f, int n);    // case-word-capitalize
int DELFWORD(int f, int n);   // delete-next-word
int DELBWORD(int f, int n);   // delete-previous-word
int WRAPWORD(int f, int n);   // wrap-word
int FILLPARA(int f, int n);   // fill-paragraph
int KILLPARA(int f, int n);   // kill-paragraph
int WORDCOUNT(int f, int n);  // count-words
