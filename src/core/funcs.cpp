// The 46 built-in functions ("&name"): their table, the call that reads their arguments from the
// command line, 16-bit arithmetic that wraps around, and "describe-functions".
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bind.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "exec_internal.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "search.hpp"
#include "window.hpp"

// Defined constexpr so that the lookup index below is built by the compiler.
// clang-format off
constexpr UFUNC funcs[NUMFUNCS] = {
    {"abs", 1}, {"add", 2}, {"and", 2}, {"asc", 1}, {"ban", 2}, {"bin", 1}, {"bno", 1},
    {"bor", 2}, {"bxo", 2}, {"cat", 2}, {"chr", 1}, {"div", 2}, {"env", 1}, {"equ", 2},
    {"exi", 1}, {"fin", 1}, {"gre", 2}, {"gro", 1}, {"gtc", 0}, {"gtk", 0}, {"ind", 1},
    {"isn", 1}, {"lef", 2}, {"len", 1}, {"les", 2}, {"low", 1}, {"mid", 3}, {"mod", 2},
    {"neg", 1}, {"not", 1}, {"or", 2},  {"rev", 1}, {"rig", 2}, {"rnd", 1}, {"seq", 2},
    {"sgr", 2}, {"sin", 2}, {"sle", 2}, {"slo", 2}, {"sub", 2}, {"sup", 2}, {"tim", 2},
    {"tri", 1}, {"tru", 1}, {"upp", 1}, {"xla", 3},
};
// clang-format on

namespace {

// clang-format off
enum Func
{
    // Each enumerator is the index of its function in funcs, so both lists must keep the same
    // order: UFABS is 0 as "abs" is the first entry. An entry added to one list alone shifts every
    // later function onto the wrong case.
    UFABS, UFADD, UFAND, UFASCII, UFBAND, UFBIND, UFBNOT, UFBOR, UFBXOR, UFCAT, UFCHR, UFDIV,
    UFENV, UFEQUAL, UFEXIST, UFFIND, UFGREATER, UFGROUP, UFGTCMD, UFGTKEY, UFIND, UFISNUM,
    UFLEFT, UFLENGTH, UFLESS, UFLOWER, UFMID, UFMOD, UFNEG, UFNOT, UFOR, UFREVERSE, UFRIGHT,
    UFRND, UFSEQUAL, UFSGREAT, UFSINDEX, UFSLESS, UFSLOWER, UFSUB, UFSUPPER, UFTIMES, UFTRIM,
    UFTRUTH, UFUPPER, UFXLATE,
};
// clang-format on

}  // namespace

// Tells compute how to read the arguments: as numbers, as truth values, or, for 0, as plain text.
// Functions that mix text and numbers, such as UFLEFT, belong to the 0 group and convert their
// number themselves. A function listed here also needs a case in numeric_function, whose default
// reports an error.
int numeric_arguments(int fnum)
{
    switch (fnum) {
        case UFABS:
        case UFADD:
        case UFBAND:
        case UFBNOT:
        case UFBOR:
        case UFBXOR:
        case UFDIV:
        case UFEQUAL:
        case UFGREATER:
        case UFLESS:
        case UFMOD:
        case UFNEG:
        case UFRND:
        case UFSUB:
        case UFTIMES:
        case UFTRUTH:
            return ARGS_NUMBER;
        case UFAND:
        case UFNOT:
        case UFOR:
            return ARGS_TRUTH;
        default:
            return 0;
    }
}

// Works on values already converted, and tags the result so that compute knows whether to write it
// as a number or as a truth value. One-argument functions ignore b.
NumericResult numeric_function(int fnum, int a, int b)
{
    // Every arithmetic result is narrowed to 16 bits here, so 32767 + 1 = 32768 comes back as
    // -32768.
    auto number = [](int value) {
        return NumericResult{static_cast<std::int16_t>(value), NumericResult::number};
    };
    auto truth = [](bool value) {
        return NumericResult{value ? TRUE : FALSE, NumericResult::truth};
    };
    switch (fnum) {
        case UFABS:
            return number(ABSV(a));
        case UFADD:
            return number(a + b);
        case UFAND:
            return truth(a && b);
        case UFBAND:
            return number(a & b);
        case UFBNOT:
            return number(~a);
        case UFBOR:
            return number(a | b);
        case UFBXOR:
            return number(a ^ b);
        case UFDIV:
        case UFMOD:
            // Must be tested before the division, since dividing an int by zero is undefined.
            // Otherwise C++ rounds toward zero: -7 and 2 give -3 for UFDIV and -1 for UFMOD.
            if (b == 0) {
                mlwrite("%%Division by Zero is illegal");
                return NumericResult{0, NumericResult::error};
            }
            return number(fnum == UFDIV ? a / b : a % b);
        case UFEQUAL:
            return truth(a == b);
        case UFGREATER:
            return truth(a > b);
        case UFLESS:
            return truth(a < b);
        case UFNEG:
            return number(-a);
        case UFNOT:
            return truth(a == FALSE);
        case UFOR:
            return truth(a || b);
        case UFRND:
            a = ABSV(a);
            if (a == 0)  // no range to draw from
                return number(0);
            // The remainder is at most a - 1, so adding 1 makes a itself the highest result: for a
            // = 6, a remainder of 5 gives 6.
            return number(static_cast<int>(ERND() % a) + 1);
        case UFSUB:
            return number(a - b);
        case UFTIMES:
            return number(a * b);
        case UFTRUTH:
            // Holds for 42 alone; other nonzero numbers, 1 included, give FALSE.
            return truth(a == 42);
        default:
            return NumericResult{0, NumericResult::error};
    }
}

namespace {

// A 16-bit result written as decimal text.
const char* num(int value)
{
    return INT_ASC(static_cast<std::int16_t>(value));
}

// The result of a call: copies text into the result buffer, cut to 255 characters.
char* result_of(const char* text)
{
    // Static so that the text outlives the call; the next result_of overwrites it, so a caller
    // that needs two results must copy the first.
    static char result[2 * NSTRING];
    copy_cut(result, text, sizeof(result));
    return result;
}

int string_length(const char* s)
{
    return static_cast<int>(std::strlen(s));
}

// Carries out one function on arguments already read. The numeric and logical ones go through
// numeric_function, the rest through the switch. Many results sit in static buffers that a later
// call reuses, so the returned text has to be used or copied before then.
const char* compute(int fnum, char* arg1, char* arg2, char* arg3)
{
    static char text[2 * NSTRING];
    if (int uses = numeric_arguments(fnum); uses != 0) {
        // Both arg1 and arg2 are converted even when the function takes one argument, so arg2 must
        // be a valid string, if only an empty one.
        auto arg = [uses](const char* s) { return uses == ARGS_TRUTH ? STOL(s) : ASC_INT(s); };
        NumericResult r = numeric_function(fnum, arg(arg1), arg(arg2));
        if (r.kind == NumericResult::error)
            return errorm;
        return r.kind == NumericResult::truth ? LTOS(r.value) : num(r.value);
    }
    int b = 0;
    switch (fnum) {
        case UFASCII:
            // The cast keeps bytes above 127 positive: byte 0xE9 gives 233, not -23. An empty
            // argument gives 0, its terminator.
            return num(static_cast<unsigned char>(arg1[0]));
        case UFBIND:
            return result_of(TRANSBIND(arg1));
        case UFCAT:
            copy_cut(text, arg1, sizeof(text));
            append_cut(text, arg2, sizeof(text));
            return text;
        case UFCHR:
            // Only the low eight bits count: 321 gives 65, the same character as 65 does. A low
            // byte of 0 yields an empty string.
            text[0] = static_cast<char>(ASC_INT(arg1) & 0xFF);
            text[1] = '\0';
            return text;
        case UFENV:
            return result_of(FIXNULL(std::getenv(arg1)));
        case UFEXIST:
            return LTOS(FEXIST(arg1));
        case UFFIND:
            return result_of(FIXNULL(FLOOK(arg1, TRUE)));
        case UFGROUP: {
            int a = ASC_INT(arg1);
            // The group number indexes grpmatch directly, so it has to lie in 0 to MAXGROUPS - 1
            // before the lookup.
            if (a < 0 || a >= MAXGROUPS)
                return errorm;
            return result_of(FIXNULL(grpmatch[a]));
        }
        case UFGTCMD: {
            // Lives only in this block, hence the copy by result_of before returning.
            char keyname[NSTRING];
            return result_of(CMDSTR(GETCMD(), keyname));
        }
        case UFGTKEY:
            text[0] = static_cast<char>(TGETC());
            text[1] = '\0';
            return text;
        case UFIND:
            return result_of(FIXNULL(GETVAL(arg1)));
        case UFISNUM:
            return LTOS(IS_NUM(arg1));
        case UFLEFT:
            b = ASC_INT(arg2);
            // The size passed to copy_cut includes the terminator: b = 3 passes 4 and keeps three
            // characters. Zero or a negative b passes 1, which leaves an empty string, and NSTRING
            // caps the result at 127 characters.
            copy_cut(text, arg1, b <= 0 ? 1 : b + 1 < NSTRING ? b + 1 : NSTRING);
            return text;
        case UFLENGTH:
            return num(string_length(arg1));
        case UFLOWER:
            return result_of(MKLOWER(arg1));
        case UFMID: {
            int len = string_length(arg1);
            b = ASC_INT(arg2);
            int count = ASC_INT(arg3);
            // A start beyond the end, or a negative one, is the last character; 0 (the character
            // before the string) and an empty string give nothing.
            if (count <= 0 || len == 0 || b == 0)
                return "";
            if (b > len || b < 0)
                b = len;
            // Positions count from 1: "abcdef" with b = 2 and count = 3 copies from arg1 + 1 with
            // size 4, giving "bcd". With b = 9 the start was moved to 6, giving "f".
            copy_cut(text, arg1 + b - 1, count + 1 < NSTRING ? count + 1 : NSTRING);
            return text;
        }
        case UFREVERSE: {
            int len = string_length(arg1);
            // Copies without a bound, relying on arg1 being shorter than text; the NSTRING arrays
            // of GTFUN are half its size.
            for (int i = 0; i < len; ++i) text[i] = arg1[len - 1 - i];
            text[len] = '\0';
            return text;
        }
        case UFRIGHT: {
            int len = string_length(arg1);
            b = ASC_INT(arg2);
            // A count that is too large or negative takes the whole string, and 0 takes nothing.
            // For "abcde" and 2 the result starts at arg1 + 3, giving "de".
            if (b > len || b < 0)
                b = len;
            return result_of(arg1 + len - b);
        }
        case UFSEQUAL:
            // The string comparisons go byte by byte and respect case, so "Z" sorts before "a" in
            // ASCII.
            return LTOS(std::strcmp(arg1, arg2) == 0);
        case UFSGREAT:
            return LTOS(std::strcmp(arg1, arg2) > 0);
        case UFSINDEX:
            return num(SINDEX(arg1, arg2));
        case UFSLESS:
            return LTOS(std::strcmp(arg1, arg2) < 0);
        case UFSLOWER:
            // Called for its effect alone; the empty string is merely the value of the expression.
            SETLOWER(arg1, arg2);
            return "";
        case UFSUPPER:
            SETUPPER(arg1, arg2);
            return "";
        case UFTRIM:
            return result_of(TRIMSTR(arg1));
        case UFUPPER:
            return result_of(MKUPPER(arg1));
        case UFXLATE:
            return XLAT(arg1, arg2, arg3);
        default:
            return errorm;
    }
}

// Function lookup by a key made of the first three characters of a name, whatever their case.
// Every function name is made of the letters a to z, so a name with any other character among
// its first three is in no table.
struct FunctionIndex
{
    unsigned char letter[256] = {};   // 1..26 for a letter of either case, 0 otherwise
    // Three base-27 digits, where digit 0 stands for the end of a shorter name. The largest key,
    // "zzz", is 19682, the last element. An entry of 0 means no function has that key.
    short by_key[27 * 27 * 27] = {};  // function number + 1 by key
    constexpr FunctionIndex()
    {
        for (int c = 'a'; c <= 'z'; ++c) {
            letter[c] = static_cast<unsigned char>(c - 'a' + 1);
            letter[c - 'a' + 'A'] = static_cast<unsigned char>(c - 'a' + 1);
        }
        // Has to follow the loop above, because key_of reads letter. Names must differ within
        // their first three characters, or the later one would replace the earlier.
        for (int i = 0; i < NUMFUNCS; ++i)
            by_key[key_of(funcs[i].f_name)] = static_cast<short>(i + 1);
    }
    // The key of a name, or -1 when a character before the third is no letter.
    constexpr int key_of(const char* name) const
    {
        // "abs" has digits 1, 2 and 19, so its key is 1 * 729 + 2 * 27 + 19 = 802.
        int key = 0;
        for (int i = 0; i < 3; ++i) {
            if (name[i] == '\0') {
                // Fills the missing positions with digit 0, so "or" becomes (15 * 27 + 18) * 27 =
                // 11421 and cannot collide with a three-letter name. An empty name gets key 0,
                // which no function uses.
                for (; i < 3; ++i) key *= 27;
                return key;
            }
            int l = letter[static_cast<unsigned char>(name[i])];
            if (l == 0)
                return -1;
            key = key * 27 + l;
        }
        return key;
    }
};
constexpr FunctionIndex function_index;

}  // namespace

int find_function(const char* fname)
{
    int key = function_index.key_of(fname);
    // Subtracting 1 undoes the offset of by_key and turns an empty entry into -1, so both kinds of
    // failure look alike. Characters after the third are not examined: "absolute" finds "abs".
    return key < 0 ? -1 : function_index.by_key[key] - 1;
}

// Entry for callers that already hold the argument values: it reads nothing from the command line
// and skips the depth check of GTFUN.
const char* call_function(int fnum, char* arg1, char* arg2, char* arg3)
{
    return compute(fnum, arg1, arg2, arg3);
}

// True for UFIND alone, the one case in which compute calls GETVAL on its argument.
bool reads_more_tokens(int fnum)
{
    return fnum == UFIND;
}

// Looks the function up, reads as many arguments as its table entry asks for, then computes. An
// unknown name, too deep a nesting or a failed argument gives errorm.
const char* GTFUN(const char* fname)
{
    int fnum = find_function(fname);
    if (fnum == -1) {
        // Room for the three characters that count in the lookup, plus the terminator.
        char name[4];
        copy_cut(name, fname, sizeof(name));
        MKLOWER(name);
        mlwrite("%%No such function as '%s'", name);
        return errorm;
    }
    if (evaldepth >= MAXEVALDEPTH) {
        mlwrite("%%Expression nested too deeply");
        return errorm;
    }
    // Counts nested calls: a line of functions whose arguments are functions must not exhaust
    // the stack.
    ScopedValue depth{evaldepth, evaldepth + 1};

    static_assert(NSTRING == 128);
    // Arguments get arrays of their own in each call, because a nested function in a later
    // argument reuses the static buffers of compute.
    char arg1[NSTRING];
    char arg2[NSTRING];
    char arg3[NSTRING];
    // Arguments the function does not take stay empty strings, which compute may still convert.
    arg1[0] = arg2[0] = arg3[0] = '\0';
    char* args[3] = {arg1, arg2, arg3};
    for (int i = 0; i < funcs[fnum].f_type; ++i)
        if (MACARG(args[i]) != TRUE)
            return errorm;
    return compute(fnum, arg1, arg2, arg3);
}

int DESFUNC(int /*f*/, int /*n*/)
{
    BUFFER* bp = BFIND("Function list", TRUE, BUF_INVISIBLE);
    if (bp != nullptr)
        bp->b_flag &= ~BUF_CHANGED;  // a list buffer is never saved: clearing it must not ask
    if (bp == nullptr || BCLEAR(bp) != TRUE) {
        mlwrite("Can not display function list");
        return FALSE;
    }
    mlwrite("[Building function list]");
    for (const UFUNC& fn : funcs) {
        // "&", at most three letters and the terminator need 5 of the 8 bytes.
        char line[8] = "&";
        append_cut(line, fn.f_name, sizeof(line));
        if (ADDLINE(bp, line) != TRUE)
            return FALSE;
    }
    if (ADDLINE(bp, "") != TRUE)
        return FALSE;
    WPOPUP(bp);
    // Removes the "[Building function list]" message once the list is shown.
    MLERASE();
    return TRUE;
}
