// Helpers shared by the macro-language modules (exec, script, debug, eval, vars, funcs, exprs)
// and by nothing else: small text helpers (and the scope guards they all use), the token table
// of the running script, and the lookups its compiled expressions are resolved with.
#pragma once

#include <cstring>

#include "eval.hpp"
#include "scope.hpp"

// Copies at most size - 1 bytes of src into dst and terminates it; returns the length copied.
inline int copy_cut(char* dst, const char* src, int size)
{
    int i = 0;
    while (i < size - 1 && src[i] != '\0') {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = '\0';
    return i;
}

// Appends src to the NUL-terminated dst of size bytes, cutting what does not fit.
inline void append_cut(char* dst, const char* src, int size)
{
    int len = static_cast<int>(std::strlen(dst));
    copy_cut(dst + len, src, size - len);
}

// The tokens of the lines of the innermost running script, taken once when the run starts, so
// that TOKEN finds a token of those lines by its position instead of scanning it again. The
// lines of a run never change while it runs; a run installs its table and puts the enclosing
// run's back when it ends.
struct TokenInfo
{
    int text;  // offset of the token's text (NUL-terminated) in TokenTable::text
    int len;   // its length, at most NSTRING - 1
    int next;  // offset in the lines where TOKEN continues after it
    int expr;  // the compiled expression that starts with this token (exprs.hpp), or -1
};

struct Expr;

struct TokenTable
{
    const char* base = nullptr;       // the run's line texts
    const char* end = nullptr;        // just past them
    const int* index = nullptr;       // by offset from base: the TokenInfo index, or -1
    const TokenInfo* info = nullptr;  // the tokens
    const char* text = nullptr;       // their texts
    Expr* exprs = nullptr;            // the compiled expressions
};

inline TokenTable token_table;

// TOKEN without the table: scans the source.
const char* scan_token(const char* src, char* tok, int size);

// Runs the procedure buffer "[name]" n times; FALSE with a message when there is none.
int run_procedure(const char* name, int n);

// The value of a token of any class but "@" and "#" (whose evaluation rewrites the token), or
// null when it has none; GETVAL for those classes.
const char* value_of(const char* token);

// The value of a text as a number and as a truth, as ASC_INT and STOL see its first limit
// characters (an argument is cut to NSTRING - 1 characters before it is converted).
int asc_int_cut(const char* s, int limit);
int stol_cut(const char* s, int limit);
// Writes the decimal text of i (as INT_ASC does) so that it ends at end, where the NUL goes;
// returns its start. end has 11 bytes before it.
char* int_digits(int i, char* end);

// Built-in functions by number (their index in funcs). Those whose arguments count only as
// numbers (ARGS_NUMBER) or only as truths (ARGS_TRUTH) can be computed from those values.
constexpr int ARGS_NUMBER = 1;
constexpr int ARGS_TRUTH = 2;
struct NumericResult
{
    int value;
    enum Kind
    {
        number,  // a 16-bit number
        truth,   // TRUE or FALSE
        error,   // "ERROR", its message shown
    } kind;
};
int find_function(const char* fname);  // -1 for no function
int numeric_arguments(int fnum);       // ARGS_NUMBER, ARGS_TRUTH or 0
NumericResult numeric_function(int fnum, int a, int b);
const char* call_function(int fnum, char* arg1, char* arg2, char* arg3);  // NSTRING bytes each
bool reads_more_tokens(int fnum);  // its value may read further tokens of the line ("&ind")

// User variables by slot. A slot, once given to a name, keeps it until VARINIT; the counters
// say when a slot found earlier (uv_resets) or a name found missing (uv_creations) must be looked
// up again.
inline unsigned uv_resets = 0;
inline unsigned uv_creations = 0;
int user_slot(const char* name);            // -1 when the name has no slot
int user_slot_or_create(const char* name);  // -1 when every slot is taken
int set_user_number(int slot, int n);       // set to the text of the 16-bit n; the status of "set"
// Each slot's value as a number, where uv_numbered says so (vars keeps them; a set clears it).
// A slot set to a number by set_user_number may get the number's text only when the text is
// read (uv_text_due): its text is read through user_text (or GTUSR), never from u_value.
inline int uv_number[MAXVARS + 1];
inline bool uv_numbered[MAXVARS + 1];
inline bool uv_text_due[MAXVARS + 1];
constexpr int number_room = 16;  // bytes every value is given at least: any number's text fits

// The value of a slot that has one, as an argument cut to NSTRING - 1 characters converts.
inline int user_number(int slot)
{
    if (!uv_numbered[slot]) {
        uv_number[slot] = asc_int_cut(uv[slot].u_value, NSTRING - 1);
        uv_numbered[slot] = true;
    }
    return uv_number[slot];
}

// The text of a slot's value (null for none).
inline const char* user_text(int slot)
{
    if (uv_text_due[slot]) {
        char text[12];
        char* end = text + sizeof(text) - 1;
        char* digits = int_digits(uv_number[slot], end);
        std::memcpy(uv[slot].u_value, digits, static_cast<std::size_t>(end - digits) + 1);
        uv_text_due[slot] = false;
    }
    return uv[slot].u_value;
}
// Environment variables by index in envars.
const char* env_read(int index);
