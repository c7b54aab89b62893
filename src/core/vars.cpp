// Variables of the macro language: the 512 user variable slots (found through a hash index, so
// that a lookup costs the same however many variables are set), the 84 environment variables
// bound to editor state with the side effects of setting them, and the commands "set",
// "display" and "describe-variables".
#include <cstdlib>
#include <cstring>
#include <iterator>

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
#include "sorted.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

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
    ++uv_creations;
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

// Sets a slot to the len characters of value (NUL-terminated).
int set_user_text(int slot, const char* value, int len)
{
    UVAR& var = uv[slot];
    uv_numbered[slot] = false;
    uv_text_due[slot] = false;
    int need = len + 1;
    if (need > uv_cap[slot]) {
        // Values grow in steps so that a counter changing its length does not reallocate.
        int cap = need < number_room ? number_room : need;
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

int set_user(int slot, const char* value)
{
    return set_user_text(slot, value, static_cast<int>(std::strlen(value)));
}

// Every environment variable, in byte order of its name (checked below): how it reads and how
// setting it works (null: read-only, a set changes nothing). n is the value as a number.
struct EnvVarRow
{
    const char* name;
    const char* (*read)();
    int (*set)(const char* value, int n);
};

// clang-format off
constexpr EnvVarRow env_table[] = {
    {"acount",
     []() -> const char* { return INT_ASC(gacount); },
     [](const char*, int n) { gacount = n; return TRUE; }},
    {"asave",
     []() -> const char* { return INT_ASC(gasave); },
     [](const char*, int n) { gasave = n; return TRUE; }},
    {"bufhook",
     []() -> const char* { return hook_name(&bufhook); },
     [](const char* value, int) { setkey(&bufhook, value); return TRUE; }},
    {"cbflags",
     []() -> const char* { return INT_ASC(curbp->b_flag); },
     [](const char*, int n) {
         curbp->b_flag =
             static_cast<unsigned char>((curbp->b_flag & ~(BUF_INVISIBLE | BUF_CHANGED)) |
                                        (n & (BUF_INVISIBLE | BUF_CHANGED)));
         flag_panes(curbp, WIN_MODE);
         return TRUE;
     }},
    {"cbufname",
     []() -> const char* { return curbp->b_bname; },
     [](const char* value, int) {
         copy_cut(curbp->b_bname, value, NBUFN);
         flag_panes(curbp, WIN_MODE);
         return TRUE;
     }},
    {"cfname",
     []() -> const char* { return curbp->b_fname; },
     [](const char* value, int) {
         char name[NFILEN];
         copy_cut(name, value, NFILEN);
         FULLPATHNAME(curbp->b_fname, name, NFILEN);
         flag_panes(curbp, WIN_MODE);
         return TRUE;
     }},
    {"cmdhook",
     []() -> const char* { return hook_name(&cmdhook); },
     [](const char* value, int) { setkey(&cmdhook, value); return TRUE; }},
    {"cmode",
     []() -> const char* { return INT_ASC(curbp->b_mode); },
     [](const char*, int n) {
         curbp->b_mode = n;
         flag_panes(curbp, WIN_MODE);
         return TRUE;
     }},
    {"curchar",
     []() -> const char* {
         return INT_ASC(curwp->w_doto >= llength(curwp->w_dotp)
                            ? '\r'
                            : lgetc(curwp->w_dotp, curwp->w_doto));
     },
     [](const char*, int n) {
         LDELETE(1L, FALSE);
         int status = n == '\r' ? LNEWLINE() : LINSERT(1, n & 0xFF);
         if (status != TRUE)
             return status;
         back_bytes(1);
         return TRUE;
     }},
    {"curcol",
     []() -> const char* { return INT_ASC(GETCCOL(FALSE)); },
     [](const char*, int n) { return SETCCOL(n); }},
    {"curline",
     []() -> const char* { return LONG_ASC(GETLINENUM(curbp, curwp->w_dotp)); },
     [](const char*, int n) { return GOTOLINE(TRUE, n); }},
    {"curwidth",
     []() -> const char* { return INT_ASC(term.t_ncol); },
     [](const char*, int n) { return NEWWIDTH(TRUE, n); }},
    {"curwind",
     []() -> const char* { return INT_ASC(GETCWNUM()); },
     [](const char*, int n) { return NEXTWIND(TRUE, n); }},
    {"cwline",
     []() -> const char* { return INT_ASC(GETWPOS()); },
     [](const char*, int n) { return FORWLINE(TRUE, n - GETWPOS()); }},
    {"debug",
     []() -> const char* { return LTOS(macbug); },
     [](const char* value, int) { macbug = STOL(value); return TRUE; }},
    {"deskcolor",
     []() -> const char* { return cname[deskcolor]; },
     [](const char* value, int) {
         char name[NSTRING];
         copy_cut(name, value, NSTRING);
         MKUPPER(name);
         for (int i = 0; i < NCNAMES; ++i)
             if (std::strcmp(name, cname[i]) == 0) {
                 deskcolor = i;
                 break;
             }
         return TRUE;
     }},
    {"diagflag",
     []() -> const char* { return LTOS(diagflag); },
     [](const char* value, int) { diagflag = STOL(value); return TRUE; }},
    {"discmd",
     []() -> const char* { return LTOS(discmd); },
     [](const char* value, int) { discmd = STOL(value); return TRUE; }},
    {"disinp",
     []() -> const char* { return LTOS(disinp); },
     [](const char* value, int) { disinp = STOL(value); return TRUE; }},
    {"disphigh",
     []() -> const char* { return LTOS(disphigh); },
     [](const char* value, int) {
         int old = disphigh;
         disphigh = STOL(value);
         if (old != disphigh)
             redraw_all();
         return TRUE;
     }},
    {"exbhook",
     []() -> const char* { return hook_name(&exbhook); },
     [](const char* value, int) { setkey(&exbhook, value); return TRUE; }},
    {"fcol",
     []() -> const char* { return INT_ASC(curwp->w_fcol); },
     [](const char*, int n) {
         curwp->w_fcol = n < 0 ? 0 : n;
         curwp->w_flag |= WIN_HARD | WIN_MODE;
         return TRUE;
     }},
    {"fillcol",
     []() -> const char* { return INT_ASC(fillcol); },
     [](const char*, int n) { fillcol = n; return TRUE; }},
    {"flicker",
     []() -> const char* { return LTOS(flickcode); },
     [](const char* value, int) { flickcode = STOL(value); return TRUE; }},
    {"fmtlead",
     []() -> const char* { return fmtlead; },
     [](const char* value, int) { copy_cut(fmtlead, value, NSTRING); return TRUE; }},
    {"gflags",
     []() -> const char* { return INT_ASC(gflags); },
     [](const char*, int n) { gflags = n; return TRUE; }},
    {"gmode",
     []() -> const char* { return INT_ASC(gmode); },
     [](const char*, int n) { gmode = n; return TRUE; }},
    {"hardtab",
     []() -> const char* { return INT_ASC(tabsize); },
     [](const char*, int n) {
         tabsize = n < 1 ? 1 : n;  // a tab width of 0 or less has no next tab stop
         redraw_all();
         return TRUE;
     }},
    {"hilight",
     []() -> const char* { return INT_ASC(hilite); },
     [](const char*, int n) { hilite = n > 16 ? 255 : n; return TRUE; }},
    {"hjump",
     []() -> const char* { return INT_ASC(hjump); },
     [](const char*, int n) {
         hjump = clamp(n, 1, term.t_ncol - 1 > 1 ? term.t_ncol - 1 : 1);
         return TRUE;
     }},
    {"hscrlbar",
     []() -> const char* { return LTOS(hscrollbar); },
     [](const char* value, int) { hscrollbar = STOL(value); return TRUE; }},
    {"hscroll",
     []() -> const char* { return LTOS(hscroll); },
     [](const char* value, int) {
         hscroll = STOL(value);
         lbound = 0;
         return TRUE;
     }},
    {"isterm",
     []() -> const char* { return key_name(isterm); },
     [](const char* value, int) {
         if (int code = STOCK(value); code >= 0)
             isterm = code;
         return TRUE;
     }},
    {"kill",
     []() -> const char* { return GETKILL(); },
     nullptr},
    {"language",
     []() -> const char* { return "english"; },
     nullptr},
    {"lastkey",
     []() -> const char* { return INT_ASC(lastkey); },
     [](const char*, int n) { lastkey = n; return TRUE; }},
    {"lastmesg",
     []() -> const char* { return lastmesg; },
     [](const char* value, int) { copy_cut(lastmesg, value, NSTRING); return TRUE; }},
    {"line",
     []() -> const char* { return GETCTEXT(); },
     [](const char* value, int) { return PUTCTEXT(value); }},
    {"lterm",
     []() -> const char* { return lterm; },
     [](const char* value, int) { copy_cut(lterm, value, NSTRING); return TRUE; }},
    {"lwidth",
     []() -> const char* { return INT_ASC(llength(curwp->w_dotp)); },
     nullptr},
    {"match",
     []() -> const char* { return FIXNULL(patmatch); },
     nullptr},
    {"mmove",
     []() -> const char* { return INT_ASC(mouse_move); },
     [](const char*, int n) { mouse_move = clamp(n, 0, 2); return TRUE; }},
    {"modeflag",
     []() -> const char* { return LTOS(modeflag); },
     [](const char* value, int) {
         modeflag = STOL(value);
         redraw_all();
         return TRUE;
     }},
    {"msflag",
     []() -> const char* { return LTOS(mouseflag); },
     [](const char* value, int) { mouseflag = STOL(value); return TRUE; }},
    {"numwind",
     []() -> const char* { return INT_ASC(GETTWNUM()); },
     nullptr},
    {"orgcol",
     []() -> const char* { return INT_ASC(term.t_colorg); },
     [](const char*, int n) { return NEW_COL_ORG(TRUE, n); }},
    {"orgrow",
     []() -> const char* { return INT_ASC(term.t_roworg); },
     [](const char*, int n) { return NEW_ROW_ORG(TRUE, n); }},
    {"os",
     []() -> const char* { return os; },
     nullptr},
    {"overlap",
     []() -> const char* { return INT_ASC(overlap); },
     [](const char*, int n) { overlap = n; return TRUE; }},
    {"pagelen",
     []() -> const char* { return INT_ASC(term.t_nrow + 1); },
     [](const char*, int n) { return NEWSIZE(TRUE, n); }},
    {"palette",
     []() -> const char* { return palstr; },
     [](const char* value, int) {
         copy_cut(palstr, value, sizeof(palstr));
         SPAL(palstr);
         return TRUE;
     }},
    {"paralead",
     []() -> const char* { return paralead; },
     [](const char* value, int) { copy_cut(paralead, value, NSTRING); return TRUE; }},
    {"pending",
     []() -> const char* { return LTOS(TYPAHEAD()); },
     nullptr},
    {"popflag",
     []() -> const char* { return LTOS(popflag); },
     [](const char* value, int) { popflag = STOL(value); return TRUE; }},
    {"posflag",
     []() -> const char* { return LTOS(posflag); },
     [](const char* value, int) {
         posflag = STOL(value);
         UPMODE();
         return TRUE;
     }},
    {"progname",
     []() -> const char* { return "KavroWrite"; },
     nullptr},
    {"ram",
     []() -> const char* { return "0"; },
     nullptr},
    {"readhook",
     []() -> const char* { return hook_name(&readhook); },
     [](const char* value, int) { setkey(&readhook, value); return TRUE; }},
    {"region",
     []() -> const char* {
         static char region[NSTRING];
         return GETREG(region);
     },
     nullptr},
    {"replace",
     []() -> const char* { return rpat; },
     [](const char* value, int) {
         copy_cut(rpat, value, NPAT);
         RMCCLEAR();
         return TRUE;
     }},
    {"rval",
     []() -> const char* { return "0"; },
     nullptr},
    {"scrname",
     []() -> const char* { return first_screen->s_screen_name; },
     [](const char* value, int) {
         if (SCREEN* sp = LOOKUP_SCREEN(value); sp != nullptr)
             return SELECT_SCREEN(sp, FALSE);
         return TRUE;
     }},
    {"search",
     []() -> const char* { return pat; },
     [](const char* value, int) { SETSEARCH(value); return TRUE; }},
    {"searchpnt",
     []() -> const char* { return INT_ASC(searchtype); },
     [](const char*, int n) { SETSEARCHPNT(n); return TRUE; }},
    {"seed",
     []() -> const char* { return LONG_ASC(seed); },
     [](const char*, int n) {
         // 0 is a fixed point of the generator (every later number would be the same one),
         // so it starts the sequence from 1 instead.
         seed = n == 0 ? 1 : ABSV(n);
         return TRUE;
     }},
    {"softtab",
     []() -> const char* { return INT_ASC(stabsize); },
     [](const char*, int n) {
         stabsize = n < 0 ? 0 : n;
         redraw_all();
         return TRUE;
     }},
    {"sres",
     []() -> const char* { return sres; },
     [](const char* value, int) { return term.t_rez != nullptr ? term.t_rez(value) : TRUE; }},
    {"ssave",
     []() -> const char* { return LTOS(ssave); },
     [](const char* value, int) { ssave = STOL(value); return TRUE; }},
    {"sscroll",
     []() -> const char* { return LTOS(sscroll); },
     [](const char* value, int) { sscroll = STOL(value); return TRUE; }},
    {"status",
     []() -> const char* { return LTOS(cmdstatus); },
     [](const char* value, int) { cmdstatus = STOL(value); return TRUE; }},
    {"sterm",
     []() -> const char* { return key_name(sterm); },
     [](const char* value, int) {
         if (int code = STOCK(value); code >= 0)
             sterm = code;
         return TRUE;
     }},
    {"target",
     []() -> const char* {
         saveflag = lastflag;
         return INT_ASC(curgoal);
     },
     [](const char*, int n) {
         curgoal = n;
         thisflag = saveflag;
         return TRUE;
     }},
    {"time",
     []() -> const char* { return TIMESET(); },
     nullptr},
    {"timeflag",
     []() -> const char* { return LTOS(timeflag); },
     [](const char* value, int) {
         timeflag = STOL(value);
         UPMODE();
         return TRUE;
     }},
    {"tpause",
     []() -> const char* { return INT_ASC(term.t_pause); },
     [](const char*, int n) { term.t_pause = n; return TRUE; }},
    {"version",
     []() -> const char* { return KAVRO_VERSION; },
     nullptr},
    {"vscrlbar",
     []() -> const char* { return LTOS(vscrollbar); },
     [](const char* value, int) { vscrollbar = STOL(value); return TRUE; }},
    {"wchars",
     []() -> const char* {
         static char list[256];
         return GETWLIST(list);
     },
     [](const char* value, int) { SETWLIST(value); return TRUE; }},
    {"wline",
     []() -> const char* { return INT_ASC(curwp->w_ntrows); },
     [](const char*, int n) { return RESIZE(TRUE, n); }},
    {"wraphook",
     []() -> const char* { return hook_name(&wraphook); },
     [](const char* value, int) { setkey(&wraphook, value); return TRUE; }},
    {"writehook",
     []() -> const char* { return hook_name(&writehook); },
     [](const char* value, int) { setkey(&writehook, value); return TRUE; }},
    {"xpos",
     []() -> const char* { return INT_ASC(xpos); },
     [](const char*, int n) { xpos = n; return TRUE; }},
    {"yankflag",
     []() -> const char* { return LTOS(yankflag); },
     [](const char* value, int) { yankflag = STOL(value); return TRUE; }},
    {"ypos",
     []() -> const char* { return INT_ASC(ypos); },
     [](const char*, int n) { ypos = n; return TRUE; }},
};
// clang-format on
static_assert(std::size(env_table) == NEVARS);
static_assert(names_sorted(env_table, NEVARS, [](const EnvVarRow& row) { return row.name; }),
              "environment variables must stay in byte order");

int set_env(int index, const char* value)
{
    const EnvVarRow& row = env_table[index];
    return row.set != nullptr ? row.set(value, ASC_INT(value)) : TRUE;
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

constexpr std::array<const char*, NEVARS> envars = [] {
    std::array<const char*, NEVARS> names{};
    for (int i = 0; i < NEVARS; ++i) names[static_cast<std::size_t>(i)] = env_table[i].name;
    return names;
}();

void VARINIT()
{
    // Slots past the used prefix were never given out, or were cleared by the last reset: only
    // the prefix has anything to clear (a start does not touch the whole table).
    for (int i = 0; i < uv_used; ++i) {
        std::free(uv[i].u_value);
        uv[i].u_name[0] = '\0';
        uv[i].u_value = nullptr;
        uv_cap[i] = 0;
        uv_numbered[i] = false;
        uv_text_due[i] = false;
    }
    std::memset(uv_index, 0, sizeof(uv_index));
    uv_used = 0;
    ++uv_resets;
    ++uv_creations;
}

int user_slot(const char* name)
{
    return find_user(name);
}

int user_slot_or_create(const char* name)
{
    int slot = find_user(name);
    return slot >= 0 ? slot : create_user(name);
}

int set_user_number(int slot, int n)
{
    // A slot with room for any number's text gets it when the text is read.
    if (uv[slot].u_value != nullptr && uv_cap[slot] >= number_room) {
        uv_number[slot] = n;
        uv_numbered[slot] = true;
        uv_text_due[slot] = true;
        return TRUE;
    }
    char text[12];
    char* end = text + sizeof(text) - 1;
    char* digits = int_digits(n, end);
    int status = set_user_text(slot, digits, static_cast<int>(end - digits));
    if (status == TRUE) {
        uv_number[slot] = n;
        uv_numbered[slot] = true;
    }
    return status;
}

const char* env_read(int index)
{
    return env_table[index].read();
}

const char* GTUSR(const char* vname)
{
    int slot = find_user(vname);
    if (slot < 0 || uv[slot].u_value == nullptr)
        return errorm;
    return user_text(slot);
}

const char* GTENV(const char* vname)
{
    int index = BINARY(vname, ENVVAL, NEVARS);
    return index < 0 ? errorm : env_table[index].read();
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
                int slot = user_slot_or_create(var + 1);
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
        if (add('%', uv[slot].u_name, FIXNULL(user_text(slot))) != TRUE)
            return FALSE;
    WPOPUP(bp);
    MLERASE();
    return TRUE;
}
