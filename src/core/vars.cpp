// Variables of the macro language: the 512 user variable slots (found through a hash index, so
// that a lookup costs the same however many variables are set), the 84 environment variables
// bound to editor state with the side effects of setting them, and the commands "set",
// "display" and "describe-variables".
#include <cstdlib>
#include <cstring>

#include "basic.hpp"
#include "bind.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "exec.hpp"
#include "exec_internal.hpp"
#include "file.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "random.hpp"
#include "region.hpp"
#include "replace.hpp"
#include "screen.hpp"
#include "search.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "window.hpp"

// clang-format off
const char* const envars[NEVARS] = {
    "acount", "asave", "bufhook", "cbflags", "cbufname", "cfname", "cmdhook", "cmode",
    "curchar", "curcol", "curline", "curwidth", "curwind", "cwline", "debug", "deskcolor",
    "diagflag", "discmd", "disinp", "disphigh", "exbhook", "fcol", "fillcol", "flicker",
    "fmtlead", "gflags", "gmode", "hardtab", "hilight", "hjump", "hscrlbar", "hscroll",
    "isterm", "kill", "language", "lastkey", "lastmesg", "line", "lterm", "lwidth", "match",
    "mmove", "modeflag", "msflag", "numwind", "orgcol", "orgrow", "os", "overlap", "pagelen",
    "palette", "paralead", "pending", "popflag", "posflag", "progname", "ram", "readhook",
    "region", "replace", "rval", "scrname", "search", "searchpnt", "seed", "softtab", "sres",
    "ssave", "sscroll", "status", "sterm", "target", "time", "timeflag", "tpause", "version",
    "vscrlbar", "wchars", "wline", "wraphook", "writehook", "xpos", "yankflag", "ypos",
};
// clang-format on

namespace {

// Indices of envars.
// clang-format off
enum EnvVar
{
    EVACOUNT, EVASAVE, EVBUFHOOK, EVCBFLAGS, EVCBUFNAME, EVCFNAME, EVCMDHOOK, EVCMODE,
    EVCURCHAR, EVCURCOL, EVCURLINE, EVCURWIDTH, EVCURWIND, EVCWLINE, EVDEBUG, EVDESKCOLOR,
    EVDIAGFLAG, EVDISCMD, EVDISINP, EVDISPHIGH, EVEXBHOOK, EVFCOL, EVFILLCOL, EVFLICKER,
    EVFMTLEAD, EVGFLAGS, EVGMODE, EVHARDTAB, EVHILITE, EVHJUMP, EVHSCRLBAR, EVHSCROLL,
    EVISTERM, EVKILL, EVLANG, EVLASTKEY, EVLASTMESG, EVLINE, EVLTERM, EVLWIDTH, EVMATCH,
    EVMMOVE, EVMODEFLAG, EVMSFLAG, EVNUMWIND, EVORGCOL, EVORGROW, EVOS, EVOVERLAP, EVPAGELEN,
    EVPALETTE, EVPARALEAD, EVPENDING, EVPOPFLAG, EVPOSFLAG, EVPROGNAME, EVRAM, EVREADHOOK,
    EVREGION, EVREPLACE, EVRVAL, EVSCRNAME, EVSEARCH, EVSEARCHPNT, EVSEED, EVSOFTTAB, EVSRES,
    EVSSAVE, EVSSCROLL, EVSTATUS, EVSTERM, EVTARGET, EVTIME, EVTIMEFLAG, EVTPAUSE, EVVERSION,
    EVVSCRLBAR, EVWCHARS, EVWLINE, EVWRAPHOOK, EVWRITEHOOK, EVXPOS, EVYANKFLAG, EVYPOS,
    EVCOUNT,
};
// clang-format on
static_assert(EVCOUNT == NEVARS);

constexpr int NVSIZE = 9;         // significant characters of a user variable name
constexpr int NVTOKEN = 11;       // a variable name read with its sigil
constexpr int INDEX_SIZE = 1024;  // hash index of user names: a power of two above MAXVARS

int uv_cap[MAXVARS + 1];     // bytes allocated for each slot's value
short uv_index[INDEX_SIZE];  // slot + 1 of each used name, 0 for an empty entry
int uv_used = 0;             // slots in use; they form a prefix of uv

// Hash of the significant characters of a name.
unsigned hash_name(const char* name)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < NVSIZE && name[i] != '\0'; ++i)
        h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return h;
}

// The slot's name equals the first NVSIZE characters of name.
bool same_name(const char* slot_name, const char* name)
{
    for (int i = 0; i < NVSIZE; ++i) {
        if (slot_name[i] != name[i])
            return false;
        if (name[i] == '\0')
            return true;
    }
    return slot_name[NVSIZE] == '\0';
}

// The index entry where name is, or the empty entry where it would go. Only the first NVSIZE
// characters of name count.
int index_entry(const char* name)
{
    unsigned at = hash_name(name) & (INDEX_SIZE - 1);
    while (uv_index[at] != 0 && !same_name(uv[uv_index[at] - 1].u_name, name))
        at = (at + 1) & (INDEX_SIZE - 1);
    return static_cast<int>(at);
}

// The slot of a user variable name (its first NVSIZE characters), or -1.
int find_user(const char* name)
{
    int at = index_entry(name);
    return uv_index[at] == 0 ? -1 : uv_index[at] - 1;
}

int create_user(const char* name)
{
    if (uv_used >= MAXVARS)
        return -1;
    int slot = uv_used++;
    copy_cut(uv[slot].u_name, name, NVSIZE + 1);
    uv[slot].u_value = nullptr;
    uv_cap[slot] = 0;
    uv_index[index_entry(uv[slot].u_name)] = static_cast<short>(slot + 1);
    return slot;
}

void flag_panes(BUFFER* bp, int flag)
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            if (bp == nullptr || wp->w_bufp == bp)
                wp->w_flag |= flag;
}

// Every pane of every screen is redrawn in full.
void redraw_all()
{
    flag_panes(nullptr, WIN_HARD | WIN_MODE);
}

const char* hook_name(KEYTAB* hook)
{
    return FIXNULL(GETFNAME(hook));
}

const char* key_name(int code)
{
    static char name[NKEYNAME];
    return CMDSTR(code, name);
}

int clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

int set_user(int slot, const char* value)
{
    UVAR& var = uv[slot];
    int len = static_cast<int>(std::strlen(value));
    int need = len + 1;
    if (need > uv_cap[slot]) {
        // Values grow in steps so that a counter changing its length does not reallocate.
        int cap = need < 16 ? 16 : need;
        std::free(var.u_value);
        var.u_value = static_cast<char*>(std::malloc(static_cast<std::size_t>(cap)));
        uv_cap[slot] = var.u_value != nullptr ? cap : 0;
        if (var.u_value == nullptr) {
            MLABORT("%Out of memory");
            return FALSE;
        }
    }
    std::memcpy(var.u_value, value, static_cast<std::size_t>(need));
    return len == 5 && std::strcmp(value, errorm) == 0 ? FALSE : TRUE;
}

int set_env(int index, const char* value)
{
    int n = ASC_INT(value);
    switch (index) {
        case EVACOUNT:
            gacount = n;
            break;
        case EVASAVE:
            gasave = n;
            break;
        case EVBUFHOOK:
            setkey(&bufhook, value);
            break;
        case EVCBFLAGS:
            curbp->b_flag =
                static_cast<unsigned char>((curbp->b_flag & ~(BUF_INVISIBLE | BUF_CHANGED)) |
                                           (n & (BUF_INVISIBLE | BUF_CHANGED)));
            flag_panes(curbp, WIN_MODE);
            break;
        case EVCBUFNAME:
            copy_cut(curbp->b_bname, value, NBUFN);
            flag_panes(curbp, WIN_MODE);
            break;
        case EVCFNAME: {
            char name[NFILEN];
            copy_cut(name, value, NFILEN);
            FULLPATHNAME(curbp->b_fname, name, NFILEN);
            flag_panes(curbp, WIN_MODE);
            break;
        }
        case EVCMDHOOK:
            setkey(&cmdhook, value);
            break;
        case EVCMODE:
            curbp->b_mode = n;
            flag_panes(curbp, WIN_MODE);
            break;
        case EVCURCHAR: {
            LDELETE(1L, FALSE);
            int status = n == '\r' ? LNEWLINE() : LINSERT(1, n & 0xFF);
            if (status != TRUE)
                return status;
            back_bytes(1);
            break;
        }
        case EVCURCOL:
            return SETCCOL(n);
        case EVCURLINE:
            return GOTOLINE(TRUE, n);
        case EVCURWIDTH:
            return NEWWIDTH(TRUE, n);
        case EVCURWIND:
            return NEXTWIND(TRUE, n);
        case EVCWLINE:
            return FORWLINE(TRUE, n - GETWPOS());
        case EVDEBUG:
            macbug = STOL(value);
            break;
        case EVDESKCOLOR: {
            char name[NSTRING];
            copy_cut(name, value, NSTRING);
            MKUPPER(name);
            for (int i = 0; i < NCNAMES; ++i)
                if (std::strcmp(name, cname[i]) == 0) {
                    deskcolor = i;
                    break;
                }
            break;
        }
        case EVDIAGFLAG:
            diagflag = STOL(value);
            break;
        case EVDISCMD:
            discmd = STOL(value);
            break;
        case EVDISINP:
            disinp = STOL(value);
            break;
        case EVDISPHIGH: {
            int old = disphigh;
            disphigh = STOL(value);
            if (old != disphigh)
                redraw_all();
            break;
        }
        case EVEXBHOOK:
            setkey(&exbhook, value);
            break;
        case EVFCOL:
            curwp->w_fcol = n < 0 ? 0 : n;
            curwp->w_flag |= WIN_HARD | WIN_MODE;
            break;
        case EVFILLCOL:
            fillcol = n;
            break;
        case EVFLICKER:
            flickcode = STOL(value);
            break;
        case EVFMTLEAD:
            copy_cut(fmtlead, value, NSTRING);
            break;
        case EVGFLAGS:
            gflags = n;
            break;
        case EVGMODE:
            gmode = n;
            break;
        case EVHARDTAB:
            tabsize = n < 1 ? 1 : n;  // a tab width of 0 or less has no next tab stop
            redraw_all();
            break;
        case EVHILITE:
            hilite = n > 16 ? 255 : n;
            break;
        case EVHJUMP:
            hjump = clamp(n, 1, term.t_ncol - 1 > 1 ? term.t_ncol - 1 : 1);
            break;
        case EVHSCRLBAR:
            hscrollbar = STOL(value);
            break;
        case EVHSCROLL:
            hscroll = STOL(value);
            lbound = 0;
            break;
        case EVISTERM:
            if (int code = STOCK(value); code >= 0)
                isterm = code;
            break;
        case EVLASTKEY:
            lastkey = n;
            break;
        case EVLASTMESG:
            copy_cut(lastmesg, value, NSTRING);
            break;
        case EVLINE:
            return PUTCTEXT(value);
        case EVLTERM:
            copy_cut(lterm, value, NSTRING);
            break;
        case EVMMOVE:
            mouse_move = clamp(n, 0, 2);
            break;
        case EVMODEFLAG:
            modeflag = STOL(value);
            redraw_all();
            break;
        case EVMSFLAG:
            mouseflag = STOL(value);
            break;
        case EVORGCOL:
            return NEW_COL_ORG(TRUE, n);
        case EVORGROW:
            return NEW_ROW_ORG(TRUE, n);
        case EVOVERLAP:
            overlap = n;
            break;
        case EVPAGELEN:
            return NEWSIZE(TRUE, n);
        case EVPALETTE:
            copy_cut(palstr, value, sizeof(palstr));
            SPAL(palstr);
            break;
        case EVPARALEAD:
            copy_cut(paralead, value, NSTRING);
            break;
        case EVPOPFLAG:
            popflag = STOL(value);
            break;
        case EVPOSFLAG:
            posflag = STOL(value);
            UPMODE();
            break;
        case EVREADHOOK:
            setkey(&readhook, value);
            break;
        case EVREPLACE:
            copy_cut(rpat, value, NPAT);
            RMCCLEAR();
            break;
        case EVSCRNAME:
            if (SCREEN* sp = LOOKUP_SCREEN(value); sp != nullptr)
                return SELECT_SCREEN(sp, FALSE);
            break;
        case EVSEARCH:
            SETSEARCH(value);
            break;
        case EVSEARCHPNT:
            SETSEARCHPNT(n);
            break;
        case EVSEED:
            // 0 is a fixed point of the generator (every later number would be the same one),
            // so it starts the sequence from 1 instead.
            seed = n == 0 ? 1 : ABSV(n);
            break;
        case EVSOFTTAB:
            stabsize = n < 0 ? 0 : n;
            redraw_all();
            break;
        case EVSRES:
            return term.t_rez != nullptr ? term.t_rez(value) : TRUE;
        case EVSSAVE:
            ssave = STOL(value);
            break;
        case EVSSCROLL:
            sscroll = STOL(value);
            break;
        case EVSTATUS:
            cmdstatus = STOL(value);
            break;
        case EVSTERM:
            if (int code = STOCK(value); code >= 0)
                sterm = code;
            break;
        case EVTARGET:
            curgoal = n;
            thisflag = saveflag;
            break;
        case EVTIMEFLAG:
            timeflag = STOL(value);
            UPMODE();
            break;
        case EVTPAUSE:
            term.t_pause = n;
            break;
        case EVVSCRLBAR:
            vscrollbar = STOL(value);
            break;
        case EVWCHARS:
            SETWLIST(value);
            break;
        case EVWLINE:
            return RESIZE(TRUE, n);
        case EVWRAPHOOK:
            setkey(&wraphook, value);
            break;
        case EVWRITEHOOK:
            setkey(&writehook, value);
            break;
        case EVXPOS:
            xpos = n;
            break;
        case EVYANKFLAG:
            yankflag = STOL(value);
            break;
        case EVYPOS:
            ypos = n;
            break;
        default:  // read-only: setting changes nothing
            break;
    }
    return TRUE;
}

// Reads the variable name for "set" and "display": unevaluated from the command line, or asked.
int read_var_name(const char* prompt, char* var)
{
    if (clexec) {
        execstr = TOKEN(FIXNULL(execstr), var, NVTOKEN);
        return TRUE;
    }
    return MLREPLY(prompt, var, NVTOKEN);
}

// Shows outline literally and redraws.
void show_outline()
{
    MAKELIT(outline, NSTRING);
    MLFORCE(outline);
    UPDATE(TRUE);
}

}  // namespace

void VARINIT()
{
    for (int i = 0; i <= MAXVARS; ++i) {
        std::free(uv[i].u_value);
        uv[i].u_name[0] = '\0';
        uv[i].u_value = nullptr;
        uv_cap[i] = 0;
    }
    std::memset(uv_index, 0, sizeof(uv_index));
    uv_used = 0;
}

const char* GTUSR(const char* vname)
{
    int slot = find_user(vname);
    if (slot < 0 || uv[slot].u_value == nullptr)
        return errorm;
    return uv[slot].u_value;
}

const char* GTENV(const char* vname)
{
    int index = BINARY(vname, ENVVAL, NEVARS);
    switch (index) {
        case EVACOUNT:
            return INT_ASC(gacount);
        case EVASAVE:
            return INT_ASC(gasave);
        case EVBUFHOOK:
            return hook_name(&bufhook);
        case EVCBFLAGS:
            return INT_ASC(curbp->b_flag);
        case EVCBUFNAME:
            return curbp->b_bname;
        case EVCFNAME:
            return curbp->b_fname;
        case EVCMDHOOK:
            return hook_name(&cmdhook);
        case EVCMODE:
            return INT_ASC(curbp->b_mode);
        case EVCURCHAR:
            return INT_ASC(curwp->w_doto >= llength(curwp->w_dotp)
                               ? '\r'
                               : lgetc(curwp->w_dotp, curwp->w_doto));
        case EVCURCOL:
            return INT_ASC(GETCCOL(FALSE));
        case EVCURLINE:
            return LONG_ASC(GETLINENUM(curbp, curwp->w_dotp));
        case EVCURWIDTH:
            return INT_ASC(term.t_ncol);
        case EVCURWIND:
            return INT_ASC(GETCWNUM());
        case EVCWLINE:
            return INT_ASC(GETWPOS());
        case EVDEBUG:
            return LTOS(macbug);
        case EVDESKCOLOR:
            return cname[deskcolor];
        case EVDIAGFLAG:
            return LTOS(diagflag);
        case EVDISCMD:
            return LTOS(discmd);
        case EVDISINP:
            return LTOS(disinp);
        case EVDISPHIGH:
            return LTOS(disphigh);
        case EVEXBHOOK:
            return hook_name(&exbhook);
        case EVFCOL:
            return INT_ASC(curwp->w_fcol);
        case EVFILLCOL:
            return INT_ASC(fillcol);
        case EVFLICKER:
            return LTOS(flickcode);
        case EVFMTLEAD:
            return fmtlead;
        case EVGFLAGS:
            return INT_ASC(gflags);
        case EVGMODE:
            return INT_ASC(gmode);
        case EVHARDTAB:
            return INT_ASC(tabsize);
        case EVHILITE:
            return INT_ASC(hilite);
        case EVHJUMP:
            return INT_ASC(hjump);
        case EVHSCRLBAR:
            return LTOS(hscrollbar);
        case EVHSCROLL:
            return LTOS(hscroll);
        case EVISTERM:
            return key_name(isterm);
        case EVKILL:
            return GETKILL();
        case EVLANG:
            return "english";
        case EVLASTKEY:
            return INT_ASC(lastkey);
        case EVLASTMESG:
            return lastmesg;
        case EVLINE:
            return GETCTEXT();
        case EVLTERM:
            return lterm;
        case EVLWIDTH:
            return INT_ASC(llength(curwp->w_dotp));
        case EVMATCH:
            return FIXNULL(patmatch);
        case EVMMOVE:
            return INT_ASC(mouse_move);
        case EVMODEFLAG:
            return LTOS(modeflag);
        case EVMSFLAG:
            return LTOS(mouseflag);
        case EVNUMWIND:
            return INT_ASC(GETTWNUM());
        case EVORGCOL:
            return INT_ASC(term.t_colorg);
        case EVORGROW:
            return INT_ASC(term.t_roworg);
        case EVOS:
            return os;
        case EVOVERLAP:
            return INT_ASC(overlap);
        case EVPAGELEN:
            return INT_ASC(term.t_nrow + 1);
        case EVPALETTE:
            return palstr;
        case EVPARALEAD:
            return paralead;
        case EVPENDING:
            return LTOS(TYPAHEAD());
        case EVPOPFLAG:
            return LTOS(popflag);
        case EVPOSFLAG:
            return LTOS(posflag);
        case EVPROGNAME:
            return "KavroWrite";
        case EVRAM:
            return "0";
        case EVREADHOOK:
            return hook_name(&readhook);
        case EVREGION: {
            static char region[NSTRING];
            return GETREG(region);
        }
        case EVREPLACE:
            return rpat;
        case EVRVAL:
            return "0";
        case EVSCRNAME:
            return first_screen->s_screen_name;
        case EVSEARCH:
            return pat;
        case EVSEARCHPNT:
            return INT_ASC(searchtype);
        case EVSEED:
            return LONG_ASC(seed);
        case EVSOFTTAB:
            return INT_ASC(stabsize);
        case EVSRES:
            return sres;
        case EVSSAVE:
            return LTOS(ssave);
        case EVSSCROLL:
            return LTOS(sscroll);
        case EVSTATUS:
            return LTOS(cmdstatus);
        case EVSTERM:
            return key_name(sterm);
        case EVTARGET:
            saveflag = lastflag;
            return INT_ASC(curgoal);
        case EVTIME:
            return TIMESET();
        case EVTIMEFLAG:
            return LTOS(timeflag);
        case EVTPAUSE:
            return INT_ASC(term.t_pause);
        case EVVERSION:
            return KAVRO_VERSION;
        case EVVSCRLBAR:
            return LTOS(vscrollbar);
        case EVWCHARS: {
            static char list[256];
            return GETWLIST(list);
        }
        case EVWLINE:
            return INT_ASC(curwp->w_ntrows);
        case EVWRAPHOOK:
            return hook_name(&wraphook);
        case EVWRITEHOOK:
            return hook_name(&writehook);
        case EVXPOS:
            return INT_ASC(xpos);
        case EVYANKFLAG:
            return LTOS(yankflag);
        case EVYPOS:
            return INT_ASC(ypos);
        default:
            return errorm;
    }
}

void FINDVAR(char* var, VDESC* vd, int size)
{
    vd->v_type = -1;
    vd->v_num = 0;
    for (;;) {
        switch (var[0]) {
            case '$': {
                int index = BINARY(var + 1, ENVVAL, NEVARS);
                if (index >= 0) {
                    vd->v_type = TKENV;
                    vd->v_num = index;
                }
                return;
            }
            case '%': {
                int slot = find_user(var + 1);
                if (slot < 0)
                    slot = create_user(var + 1);
                if (slot >= 0) {
                    vd->v_type = TKVAR;
                    vd->v_num = slot;
                }
                return;
            }
            case '&': {
                char fname[4];
                copy_cut(fname, var + 1, sizeof(fname));
                MKLOWER(fname);
                if (std::strcmp(fname, "ind") != 0)
                    return;
                // The next token's value names the variable.
                char tok[NSTRING];
                execstr = TOKEN(FIXNULL(execstr), tok, size < NSTRING ? size : NSTRING);
                copy_cut(var, FIXNULL(GETVAL(tok)), size);
                break;
            }
            default:
                return;
        }
    }
}

int SVAR(VDESC* vd, const char* value)
{
    if (vd->v_type == TKVAR)
        return set_user(vd->v_num, value);
    if (vd->v_type == TKENV)
        return set_env(vd->v_num, value);
    return FALSE;
}

void SETWLIST(const char* wclist)
{
    if (wclist[0] == '\0') {
        wlflag = FALSE;
        return;
    }
    std::memset(wordlist, 0, sizeof(wordlist));
    for (const char* p = wclist; *p != '\0'; ++p) wordlist[static_cast<unsigned char>(*p)] = TRUE;
    wlflag = TRUE;
}

char* GETWLIST(char* buf)
{
    int out = 0;
    if (wlflag)
        for (int c = 1; c < 256; ++c)
            if (wordlist[c])
                buf[out++] = static_cast<char>(c);
    buf[out] = '\0';
    return buf;
}

int SETVAR(int f, int n)
{
    char var[NVTOKEN];
    int status = read_var_name("Variable to set: ", var);
    if (status != TRUE)
        return status;
    VDESC vd;
    FINDVAR(var, &vd, NVTOKEN);
    if (vd.v_type == -1) {
        mlwrite("%%No such variable as '%s'", var);
        return FALSE;
    }
    char value[NSTRING];
    value[0] = '\0';
    if (f == TRUE) {
        copy_cut(value, INT_ASC(n), NSTRING);
    } else {
        status = MLREPLY("Value: ", value, NSTRING);
        if (status == ABORT)
            return status;
        if (status != TRUE)
            value[0] = '\0';
    }
    status = SVAR(&vd, value);

    if (macbug && std::strcmp(var, "%track") != 0) {
        copy_cut(outline, "(((", NSTRING);
        append_cut(outline, var, NSTRING);
        append_cut(outline, " <- ", NSTRING);
        append_cut(outline, value, NSTRING);
        append_cut(outline, ")))", NSTRING);
        show_outline();
        if (GETKEY() == abortc) {
            MLFORCE("[Macro aborted]");
            return FALSE;
        }
    }
    return status;
}

int DISPVAR(int /*f*/, int /*n*/)
{
    char var[NVTOKEN];
    int status = read_var_name("Variable to display: ", var);
    if (status != TRUE)
        return status;
    VDESC vd;
    FINDVAR(var, &vd, NVTOKEN);
    if (vd.v_type == -1) {
        mlwrite("%%No such variable as '%s'", var);
        return FALSE;
    }
    char tok[NSTRING];
    copy_cut(tok, var, NSTRING);
    const char* value = FIXNULL(GETVAL(tok));
    copy_cut(outline, var, NSTRING);
    append_cut(outline, " = ", NSTRING);
    append_cut(outline, value, NSTRING);
    show_outline();
    return TRUE;
}

int DESVARS(int /*f*/, int /*n*/)
{
    BUFFER* bp = BFIND("Variable list", TRUE, BUF_INVISIBLE);
    if (bp != nullptr)
        bp->b_flag &= ~BUF_CHANGED;  // a list buffer is never saved: clearing it must not ask
    if (bp == nullptr || BCLEAR(bp) != TRUE) {
        mlwrite("Can not display variable list");
        return FALSE;
    }
    mlwrite("[Building variable list]");
    constexpr int name_columns = 14;
    char line[256];
    auto add = [&](char sigil, const char* name, const char* value) {
        line[0] = sigil;
        line[1] = '\0';
        append_cut(line, name, sizeof(line));
        int len = static_cast<int>(std::strlen(line));
        while (len < name_columns) line[len++] = ' ';
        line[len] = '\0';
        append_cut(line, value, sizeof(line));
        return ADDLINE(bp, line);
    };
    for (int i = 0; i < NEVARS; ++i) {
        // The value is copied first: reading a variable may reuse a buffer the next one needs.
        char value[sizeof(line)];
        copy_cut(value, GTENV(envars[i]), sizeof(value));
        if (add('$', envars[i], value) != TRUE)
            return FALSE;
    }
    if (ADDLINE(bp, "") != TRUE)
        return FALSE;
    for (int slot = 0; slot < uv_used; ++slot)
        if (add('%', uv[slot].u_name, FIXNULL(uv[slot].u_value)) != TRUE)
            return FALSE;
    WPOPUP(bp);
    MLERASE();
    return TRUE;
}
