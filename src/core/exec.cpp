// The command-line interpreter: splits a command line into tokens, takes an optional repeat
// count and a command or procedure name, and runs it with clexec set, so that every prompt of the
// command takes the next token of the line (evaluated) instead of reading the keyboard.
#include "exec.hpp"

#include <cstring>

#include "bind.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec_internal.hpp"
#include "exprs.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "term.hpp"

int run_procedure(const char* name, int n)
{
    char bname[NSTRING + 2];
    int len = static_cast<int>(std::strlen(name));
    // A name too long for a buffer name never names a procedure (cutting it could name another).
    if (len + 2 > NBUFN - 1) {
        mlwrite("[No such function]");
        return FALSE;
    }
    bname[0] = '[';
    std::memcpy(bname + 1, name, static_cast<std::size_t>(len));
    bname[len + 1] = ']';
    bname[len + 2] = '\0';
    BUFFER* bp = BFIND(bname, FALSE, 0);
    if (bp == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    ScopedValue keep_clexec{clexec, TRUE};
    int status = TRUE;
    while (n-- > 0) {
        status = DOBUF(bp);
        if (status != TRUE)
            break;
    }
    cmdstatus = status;
    return status;
}

namespace {

// Characters that end a run of plain characters in a token, outside and inside quotes.
struct StopTable
{
    bool plain[256] = {};
    bool quoted[256] = {};
    constexpr StopTable()
    {
        for (unsigned char c : {'\0', ' ', '\t', '~', '"'}) plain[c] = true;
        for (unsigned char c : {'\0', '~', '"'}) quoted[c] = true;
    }
};
constexpr StopTable stops;

int escaped(int c)
{
    switch (c) {
        case 'b':
            return 0x08;
        case 'f':
            return 0x0C;
        case 'l':
            return 0x0A;
        case 'n':
        case 'r':
            return 0x0D;
        case 't':
            return 0x09;
        default:
            return c;
    }
}

// The token at src in the running script's token table: its text in *text and the position
// after it; *text stays null when src is not a token position of the table.
const char* cached_token(const char* src, const char** text, int* len = nullptr)
{
    while (*src == ' ' || *src == '\t') ++src;
    const TokenTable& table = token_table;
    if (src >= table.base && src < table.end) {
        int at = table.index[src - table.base];
        if (at >= 0) {
            const TokenInfo& info = table.info[at];
            *text = table.text + info.text;
            if (len != nullptr)
                *len = info.len;
            return table.base + info.next;
        }
    }
    return src;
}

}  // namespace

const char* TOKEN(const char* src, char* tok, int size)
{
    const char* text = nullptr;
    int len = 0;
    const char* next = cached_token(src, &text, &len);
    if (text == nullptr)
        return scan_token(next, tok, size);
    if (len > size - 1)
        len = size > 0 ? size - 1 : 0;
    std::memcpy(tok, text, static_cast<std::size_t>(len));
    tok[len] = '\0';
    return next;
}

const char* scan_token(const char* src, char* tok, int size)
{
    int quotef = FALSE;
    char* out = tok;
    char* const last = tok + (size > 0 ? size - 1 : 0);  // room for size - 1 characters
    while (*src == ' ' || *src == '\t') ++src;
    for (;;) {
        // Every character is taken; only the first size - 1 are stored.
        const bool* stop = quotef ? stops.quoted : stops.plain;
        int c;
        while (!stop[c = static_cast<unsigned char>(*src)]) {
            if (out < last)
                *out++ = static_cast<char>(c);
            ++src;
        }
        if (c == '~') {
            ++src;
            if (*src == '\0')
                break;  // a lone "~" at the end is dropped
            c = escaped(static_cast<unsigned char>(*src++));
        } else if (c == '"' && !quotef) {
            quotef = TRUE;  // opens a string, and is kept
            ++src;
        } else {
            break;  // the end, a blank or tab outside quotes, or a closing quote
        }
        if (out < last)
            *out++ = static_cast<char>(c);
    }
    if (*src != '\0')
        ++src;
    *out = '\0';
    return src;
}

int NEXTARG(const char* prompt, char* buf, int size, int terminator)
{
    if (clexec) {
        if (execstr == nullptr)
            execstr = "";  // no line at all reads as a line with no tokens left
        if (Expr* e = compiled_at(execstr); e != nullptr) {
            compiled_value(*e, buf, size);
            return TRUE;
        }
        // A token of the running script's lines that evaluation does not rewrite is evaluated
        // where it is held.
        const char* cached = nullptr;
        const char* next = cached_token(execstr, &cached);
        if (cached != nullptr && cached[0] != '@' && cached[0] != '#') {
            execstr = next;
            const char* value = value_of(cached);
            if (value == nullptr)
                return FALSE;
            copy_cut(buf, value, size);
            return TRUE;
        }
        // The token is read into a full-size buffer of our own: evaluating "@" and "#" tokens
        // writes their evaluated rest back into it, whatever the caller's buffer holds.
        char tok[NSTRING];
        execstr = TOKEN(execstr, tok, NSTRING);
        const char* value = GETVAL(tok);
        if (value == nullptr)
            return FALSE;
        copy_cut(buf, value, size);
        return TRUE;
    }
    if (discmd) {
        if (prompt != nullptr)
            mlwrite("%s", prompt);
    } else {
        MOVECURSOR(term.t_nrow, 0);
    }
    return GETSTRING(buf, size, terminator);
}

int MACARG(char* tok)
{
    ScopedValue keep_clexec{clexec, TRUE};
    return NEXTARG("", tok, NSTRING, KEY_CTRL | 'M');  // Enter
}

int DOCMD(const char* cline)
{
    if (execlevel != 0)
        return TRUE;
    ScopedValue keep_execstr{execstr, cline};
    int f = FALSE;
    int n = 1;
    lastflag = thisflag;
    thisflag = 0;

    char tkn[NSTRING];
    int status = MACARG(tkn);
    if (status != TRUE)
        return status;

    if (GETTYP(tkn) != TKCMD) {
        f = TRUE;
        n = ASC_INT(FIXNULL(GETVAL(tkn)));
        status = MACARG(tkn);
        if (status != TRUE)
            return status;
    }

    CommandFn fn = FNCMATCH(tkn);
    if (fn == nullptr)
        return run_procedure(tkn, n);
    ScopedValue keep_clexec{clexec, TRUE};
    status = fn(f, n);
    cmdstatus = status;
    return status;
}

int EXECCMD(int /*f*/, int /*n*/)
{
    char cmdline[NSTRING];
    int status = MLREPLY(": ", cmdline, NSTRING);
    if (status != TRUE)
        return status;
    execlevel = 0;
    return DOCMD(cmdline);
}

int NAMEDCMD(int f, int n)
{
    if (clexec) {
        char tkn[NSTRING];
        execstr = TOKEN(execstr, tkn, NSTRING);
        const char* value = FIXNULL(GETVAL(tkn));
        if (std::strcmp(value, errorm) == 0)
            return FALSE;
        char name[NSTRING];
        copy_cut(name, value, NSTRING);
        CommandFn fn = FNCMATCH(name);
        if (fn == nullptr) {
            mlwrite("[No such function]");
            return FALSE;
        }
        // The command asks its own questions; the line resumes afterwards.
        ScopedValue interactive{clexec, FALSE};
        return fn(f, n);
    }
    CommandFn fn = GETNAME(": ");
    if (fn == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    return fn(f, n);
}
