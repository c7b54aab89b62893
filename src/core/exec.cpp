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
#include "globals.hpp"
#include "input.hpp"
#include "term.hpp"

namespace {

// Runs the procedure buffer "[name]" n times; FALSE with a message when there is none.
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

}  // namespace

const char* TOKEN(const char* src, char* tok, int size)
{
    int quotef = FALSE;
    int stored = 0;
    while (*src == ' ' || *src == '\t')
        ++src;
    while (*src != '\0') {
        int c;
        if (*src == '~') {
            ++src;
            if (*src == '\0')
                break;
            switch (*src) {
            case 'b': c = 0x08; break;
            case 'f': c = 0x0C; break;
            case 'l': c = 0x0A; break;
            case 'n':
            case 'r': c = 0x0D; break;
            case 't': c = 0x09; break;
            default: c = static_cast<unsigned char>(*src); break;
            }
            ++src;
        } else {
            if (quotef) {
                if (*src == '"')
                    break;
            } else if (*src == ' ' || *src == '\t') {
                break;
            }
            if (*src == '"')
                quotef = TRUE;
            c = static_cast<unsigned char>(*src++);
        }
        if (stored < size - 1)
            tok[stored++] = static_cast<char>(c);
    }
    if (*src != '\0')
        ++src;
    tok[stored] = '\0';
    return src;
}

int GETTYP(const char* token)
{
    switch (token[0]) {
    case '\0': return TKNUL;
    case '@': return TKARG;
    case '#': return TKBUF;
    case '%': return TKVAR;
    case '$': return TKENV;
    case '&': return TKFUN;
    case '!': return TKDIR;
    case '*': return TKLBL;
    case '"': return TKSTR;
    default:
        return token[0] >= '0' && token[0] <= '9' ? TKLIT : TKCMD;
    }
}

int NEXTARG(const char* prompt, char* buf, int size, int terminator)
{
    if (clexec) {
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
        term.t_move(term.t_nrow, 0);
    }
    return GETSTRING(buf, size, terminator);
}

int MACARG(char* tok)
{
    ScopedValue keep_clexec{clexec, TRUE};
    return NEXTARG("", tok, NSTRING, CTOEC('\r'));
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
        clexec = FALSE;
        int status = fn(f, n);
        clexec = TRUE;
        return status;
    }
    CommandFn fn = GETNAME(": ");
    if (fn == nullptr) {
        mlwrite("[No such function]");
        return FALSE;
    }
    return fn(f, n);
}
