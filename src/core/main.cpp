// The main routine and the command loop. Owns start-up (first buffers, screen and hooks), the
// command line, numeric-argument collection, the dispatch of one key including self-insert, the
// keyboard-macro and prefix commands, and leaving the editor. Never draws: it requests updates.
#include "main.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "basic.hpp"
#include "bind.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "crypt.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "file.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "journal.hpp"
#include "line.hpp"
#include "lock.hpp"
#include "menu.hpp"
#include "msgline.hpp"
#include "paste.hpp"
#include "random.hpp"
#include "scope.hpp"
#include "screen.hpp"
#include "search.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "undo.hpp"
#include "utf8.hpp"
#include "word.hpp"

namespace {

void bind_hook(KEYTAB& hook, CommandFn fn)
{
    hook.k_code = 0;
    hook.k_type = BIND_FUNCTION;
    hook.k_ptr.fp = fn;
}

// Run a hook with f FALSE and n 1, keeping lastflag for the command that follows.
void run_cmdhook()
{
    ScopedValue keep{lastflag};
    EXECKEY(&cmdhook, FALSE, 1);
}

int is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// One more typed digit of a numeric argument; a count too large for an int stays at the largest.
int append_digit(int n, int c)
{
    int digit = c - '0';
    return n > (INT_MAX - digit) / 10 ? INT_MAX : 10 * n + digit;
}

// The options that take their value directly after the letter.
struct StartOptions
{
    int viewflag = FALSE;
    int gotoflag = FALSE;
    int gline = 1;
    int gcol = 1;
    int searchflag = FALSE;
    int cryptflag = FALSE;
    int errorflag = FALSE;
    int startflag = FALSE;
    char ekey[NKEYB] = "";
    BUFFER* firstbp = nullptr;
};

// A file named on the command line: a buffer that reads it when it is first shown.
void add_command_line_file(StartOptions& opt, const char* name)
{
    char bname[NBUFN];
    MAKENAME(bname, name);
    UNQNAME(bname);
    BUFFER* bp = BFIND(bname, TRUE, 0);
    if (bp == nullptr)
        return;
    FULLPATHNAME(bp->b_fname, name, NFILEN);
    bp->b_active = FALSE;
    if (opt.firstbp == nullptr)
        opt.firstbp = bp;
    if (opt.viewflag)
        bp->b_mode |= MODE_VIEW;
    if (opt.cryptflag) {
        bp->b_mode |= MODE_CRYPT;
        char key[NKEYB];
        BYTECOPY(key, opt.ekey, NKEYB - 1);
        CRYPT(nullptr, 0);
        CRYPT(key, static_cast<unsigned>(std::strlen(key)));
        std::memcpy(bp->b_key, key, NKEYB);
    }
}

}  // namespace

int kavro(int argc, char** argv)
{
    eexitflag = FALSE;
    EDINIT(mainbuf);
    if (eexitflag)
        return eexitval;
    VARINIT();
    INITCHARS();
    DCLINE(argc, argv, TRUE);
    int status = EDITLOOP();
    journal_end();
    VTTIDY();
    return status;
}

void EDINIT(const char* bname)
{
    for (int i = 0; i < NRING; ++i) {
        kbufh[i] = kbufp[i] = nullptr;
        kskip[i] = 0;
        kused[i] = KBLOCK;
    }
    kill_index = 0;

    bind_hook(readhook, NULLPROC);
    bind_hook(cmdhook, NULLPROC);
    bind_hook(writehook, NULLPROC);
    bind_hook(bufhook, NULLPROC);
    bind_hook(exbhook, NULLPROC);
    bind_hook(wraphook, WRAPWORD);
    menu_init();

    BUFFER* bp = BFIND(bname, TRUE, 0);
    blistp = BFIND("[Buffers]", TRUE, BUF_INVISIBLE);
    slistp = BFIND("[Screens]", TRUE, BUF_INVISIBLE);
    if (bp == nullptr || blistp == nullptr) {
        KVEXIT(1);
        return;
    }

    first_screen = nullptr;
    SCREEN* sp = INIT_SCREEN("MAIN", bp);
    if (sp == nullptr) {
        KVEXIT(1);
        return;
    }
    curbp = bp;
    sp->s_cur_window = sp->s_first_window;
    wheadp = curwp = sp->s_first_window;
}

void DCLINE(int argc, char** argv, int /*firstflag*/)
{
    StartOptions opt;
    exec_error = FALSE;
    disphigh = FALSE;
    lterm[0] = '\0';

    for (int carg = 1; carg < argc; ++carg) {
        const char* arg = argv[carg];
        if (arg[0] == '-') {
            int letter = arg[1];
            if (letter >= 'A' && letter <= 'Z')
                letter += 'a' - 'A';
            const char* value = letter ? arg + 2 : arg + 1;
            switch (letter) {
                case 'c':
                    opt.viewflag = FALSE;
                    break;
                case 'e':
                    opt.errorflag = TRUE;
                    break;
                case 'g':
                    opt.gotoflag = TRUE;
                    opt.gline = ASC_INT(value);
                    break;
                case 'i': {
                    char name[NSTRING];
                    BYTECOPY(name, value, 10);
                    VDESC vd;
                    FINDVAR(name, &vd, NSTRING);
                    if (vd.v_type == -1) {
                        mlwrite("%%No such variable as '%s'", name);
                        break;
                    }
                    if (carg + 1 < argc)
                        SVAR(&vd, argv[++carg]);
                    break;
                }
                case 'k':
                    opt.cryptflag = TRUE;
                    BYTECOPY(opt.ekey, value, NKEYB - 1);
                    // Wipe the key from the argument list, so that the process table does not show
                    // it.
                    std::memset(argv[carg] + 2, 0, std::strlen(argv[carg] + 2));
                    break;
                case 'p':
                    opt.gotoflag = TRUE;
                    opt.gcol = ASC_INT(value);
                    break;
                case 'r':
                    restflag = TRUE;
                    break;
                case 's':
                    opt.searchflag = TRUE;
                    set_pattern(value);
                    break;
                case 'v':
                    opt.viewflag = TRUE;
                    break;
                default:
                    break;
            }
        } else if (arg[0] == '+') {
            opt.gotoflag = TRUE;
            opt.gline = ASC_INT(arg + 1);
        } else if (arg[0] == '@') {
            if (STARTUP(arg + 1) == TRUE)
                opt.startflag = TRUE;
        } else {
            add_command_line_file(opt, arg);
        }
    }

    if (opt.errorflag && STARTUP("error.cmd") == TRUE)
        opt.startflag = TRUE;
    if (!opt.startflag)
        STARTUP("");
    // The report of a failed start-up file goes into the message history at once: reading the
    // first file and the messages after it would write over it before the history is shown.
    // The line is cleared, so that the history does not get it twice.
    if (exec_error) {
        ml_push_history();
        MLFERASE();
    }

    BUFFER* bp = BFIND(mainbuf, FALSE, 0);
    if (opt.firstbp != nullptr && !buffer_exists(opt.firstbp))
        opt.firstbp = nullptr;  // a start-up file deleted it
    // A start-up file that quit has released the locks: reading the first file now would take
    // a lock that nothing releases.
    if (eexitflag)
        opt.firstbp = nullptr;
    if (opt.firstbp != nullptr && (gflags & 1)) {
        SWBUFFER(opt.firstbp);
        curbp->b_mode |= gmode;
        UPDATE(TRUE);
        char again[NSTRING];
        BYTECOPY(again, lastmesg, NSTRING - 1);
        mlwrite("%s", again);
        // The hooks run by the switch may have deleted "main" already.
        if (bp != nullptr && buffer_exists(bp))
            ZOTBUF(bp);
    } else if (bp != nullptr) {
        bp->b_mode |= gmode;
    }

    if (opt.gotoflag && opt.searchflag) {
        UPDATE(FALSE);
        mlwrite("[Can not search and goto at the same time!]");
    } else if (opt.gotoflag) {
        if (GOTOLINE(TRUE, opt.gline) == FALSE || FORWCHAR(TRUE, opt.gcol - 1) == FALSE) {
            UPDATE(FALSE);
            mlwrite("[Bogus goto argument]");
        }
    } else if (opt.searchflag) {
        if (FORWHUNT(FALSE, 0) == FALSE)
            UPDATE(FALSE);
    }
}

int getbasekey()
{
    notquiescent = -1;
    int c = GETKEY();
    notquiescent = 1;
    return c;
}

namespace {

void show_arg(int n)
{
    mlwrite("Arg: %d", n);
}

// Meta digits: M-5, M-- 3 ... (the first key carries the meta bit, the rest are plain).
void collect_meta_argument(int& c, int& n)
{
    n = 0;
    int sign = 1;
    c &= ~KEY_META;
    while (is_digit(c) || c == '-') {
        if (c == '-') {
            if (sign == -1 || n != 0)
                break;
            sign = -1;
        } else {
            n = append_digit(n, c);
        }
        if (n == 0 && sign == -1)
            mlwrite("Arg:");
        else
            show_arg(n * sign);
        c = getbasekey();
    }
    n *= sign;
}

// ^U [^U...] [-] [digits]: 4, 16, ... or the typed number.
void collect_universal_argument(int& c, int& n)
{
    n = 4;
    int state = 0;  // 0 no digits typed, 1 digits, -1 minus typed
    show_arg(n);
    for (;;) {
        c = getbasekey();
        if (!(is_digit(c) || c == reptc || c == '-'))
            break;
        if (c == reptc) {
            long long product = 4LL * n;
            bool fits = product >= INT_MIN && product <= INT_MAX;
            n = (fits && (product > 0) == (n > 0)) ? static_cast<int>(product) : 1;
        } else if (c == '-') {
            if (state != 0)
                break;
            n = 0;
            state = -1;
        } else {
            if (state == 0) {
                n = 0;
                state = 1;
            }
            n = append_digit(n, c);
        }
        if (state >= 0)
            show_arg(n);
        else
            show_arg(n != 0 ? -n : -1);
    }
    if (state == -1)
        n = -(n != 0 ? n : 1);
}

}  // namespace

int EDITLOOP()
{
    lastflag = 0;
    for (;;) {
        if (exec_error) {
            MLHISTORY();
            sgarbf = TRUE;
            UPDATE(FALSE);
            MLFERASE();
            exec_error = FALSE;
        }
        if (eexitflag)
            return eexitval;

        run_cmdhook();
        if (eexitflag)
            return eexitval;

        if (timeflag && !TYPAHEAD()) {
            char now[6];
            GETDTIME(now);
            if (std::strcmp(now, lasttime) != 0)
                UPMODE();
        }
        if (posflag && !TYPAHEAD())
            UPMODE();

        UPDATE(FALSE);
        discmd = TRUE;
        disinp = TRUE;

        int c = getbasekey();
        if (mpresf) {
            MLERASE();
            UPDATE(FALSE);
        }

        int f = FALSE;
        int n = 1;
        if (prefix) {
            if ((c & 0xFF) >= 'a' && (c & 0xFF) <= 'z')
                c = (c & ~0xFF) | UPPERC(static_cast<unsigned char>(c & 0xFF));
            c = META_OR_ALT(c | prefix);
            f = predef;
            n = prenum;
            prefix = 0;
        }

        if ((c & KEY_META) && (is_digit(c & ~KEY_META) || (c & ~KEY_META) == '-') &&
            getbind(c) == nullptr) {
            f = TRUE;
            collect_meta_argument(c, n);
        }

        if (c == reptc) {
            f = TRUE;
            collect_universal_argument(c, n);
        }

        journal_poll();
        undo_next_command(getbind(c) == nullptr && c >= 0x20 && c <= 0xFF);
        EXECUTE(c, f, n);
    }
}

namespace {

// Copies still owed of a typed UTF-8 character whose first byte came with a count: the count
// repeats the whole character once its last byte has arrived.
int char_copies = 0;

// Inserts char_copies more copies of the complete character just before the dot.
int insert_copies()
{
    LINE* lp = curwp->w_dotp;
    int len = utf8::last_char_length(lp->l_text, curwp->w_doto);
    std::string ch(lp->l_text + curwp->w_doto - len, static_cast<std::size_t>(len));
    int status = TRUE;
    for (; char_copies > 0 && status == TRUE; --char_copies)
        for (char b : ch)
            if (status == TRUE)
                status = LINSERT(1, static_cast<unsigned char>(b));
    char_copies = 0;
    return status;
}

}  // namespace

int EXECUTE(int c, int f, int n)
{
    if (c < 0x80 || c > 0xBF)
        char_copies = 0;  // anything but the rest of a typed character
    if ((c & KEY_FN) && (c & KEY_MOUSE)) {
        thisflag = 0;
        int status = EXECMENU(f, n);
        lastflag = thisflag;
        return status;
    }

    if (c == PASTE_KEY && paste_waiting()) {
        thisflag = 0;
        int status = PASTETEXT();
        lastflag = thisflag;
        return status;
    }

    if (KEYTAB* key = getbind(c)) {
        if (key->k_type == BIND_FUNCTION && (key->k_ptr.fp == META || key->k_ptr.fp == CEX))
            return EXECKEY(key, f, n);
        thisflag = 0;
        int status = EXECKEY(key, f, n);
        lastflag = thisflag;
        return status;
    }

    if (c == ' ' && (curbp->b_mode & MODE_WRAP) && fillcol > 0 && n >= 0 &&
        GETCCOL(FALSE) > fillcol && !(curbp->b_mode & MODE_VIEW))
        EXECKEY(&wraphook, FALSE, 1);

    if (c < 0x20 || c > 0xFF) {
        term.t_beep();
        mlwrite("[Key not bound]");
        lastflag = 0;
        return FALSE;
    }

    if (n <= 0) {
        lastflag = 0;
        return n == 0 ? TRUE : FALSE;
    }

    thisflag = 0;
    LINE* dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    // The later bytes of a typed character complete it rather than replace more text.
    if ((curbp->b_mode & (MODE_OVER | MODE_REP)) && doto < llength(dotp) &&
        !utf8::continues(dotp->l_text, doto, static_cast<unsigned char>(c))) {
        int under = lgetc(dotp, doto);
        if ((curbp->b_mode & MODE_REP) || under != '\t' || GETCCOL(FALSE) % tabsize == tabsize - 1)
            LDELETE(char_end(dotp, doto) - doto, FALSE);
    }

    int status;
    if ((curbp->b_mode & MODE_CMODE) && c == '}')
        status = INSBRACE(n, c);
    else if ((curbp->b_mode & MODE_CMODE) && c == '#')
        status = INSPOUND();
    else if (utf8::active && c >= 0xC2 && c <= 0xF4 && n > 1) {
        char_copies = n - 1;
        status = LINSERT(1, c);
    } else {
        status = LINSERT(n, c);
        if (status == TRUE && char_copies > 0 &&
            !utf8::incomplete_tail(curwp->w_dotp->l_text, curwp->w_doto))
            status = insert_copies();
    }

    if ((curbp->b_mode & MODE_CMODE) && (c == '}' || c == ')' || c == ']'))
        FMATCH(c);

    if ((curbp->b_mode & MODE_ASAVE) && --gacount == 0) {
        UPSCREEN(FALSE, 0);
        FILESAVE(FALSE, 0);
        gacount = gasave;
    }

    lastflag = thisflag;
    return status;
}

int CTRLG(int /*f*/, int /*n*/)
{
    term.t_beep();
    kbdmode = KBD_STOP;
    mlwrite("[Aborted]");
    return ABORT;
}

int CTLXLP(int /*f*/, int /*n*/)
{
    if (kbdmode != KBD_STOP) {
        mlwrite("%%Macro already active");
        return FALSE;
    }
    mlwrite("[Start macro]");
    kbdptr = kbdend = &kbdm[0];
    kbdmode = KBD_RECORD;
    return TRUE;
}

int CTLXRP(int /*f*/, int /*n*/)
{
    if (kbdmode == KBD_STOP) {
        mlwrite("%%Macro not active");
        return FALSE;
    }
    if (kbdmode == KBD_RECORD) {
        mlwrite("[End macro]");
        kbdmode = KBD_STOP;
    }
    return TRUE;
}

int CTLXE(int /*f*/, int n)
{
    if (kbdmode != KBD_STOP) {
        mlwrite("%%Macro already active");
        return FALSE;
    }
    if (n > 0) {
        kbdrep = n;
        kbdmode = KBD_PLAY;
        kbdptr = &kbdm[0];
    }
    return TRUE;
}

int KVEXIT(int status)
{
    eexitflag = TRUE;
    eexitval = status;
    return TRUE;
}

int QUIT(int f, int n)
{
    if (f == FALSE && ANYCB()) {
        int answer = MLYESNO("Modified buffers exist. Leave anyway");
        if (answer != TRUE) {
            MLERASE();
            return answer;
        }
    }
    if (lockrel() != TRUE) {
        term.t_putchar('\n');
        term.t_putchar('\r');
        term.t_close();
        term.t_kclose();
    }
    KVEXIT(f ? n : 0);
    MLERASE();
    return TRUE;
}

int QUICKEXIT(int f, int n)
{
    BUFFER* oldcb = curbp;
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if ((bp->b_flag & BUF_CHANGED) && !(bp->b_flag & BUF_INVISIBLE)) {
            curbp = bp;
            mlwrite("[Saving %s]", bp->b_fname);
            mlwrite("\n");
            int status;
            {
                // The write hook's commands work on the current pane: it shows the buffer saved.
                std::optional<PaneOnBuffer> pane;
                if (curwp->w_bufp != bp)
                    pane.emplace(curwp, bp);
                status = FILESAVE(f, n);
            }
            if (status != TRUE) {
                curbp = oldcb;
                return status;
            }
        }
    }
    QUIT(f, n);
    return TRUE;
}

int META(int f, int n)
{
    prefix |= KEY_META;
    prenum = n;
    predef = f;
    return TRUE;
}

int CEX(int f, int n)
{
    prefix |= KEY_CTLX;
    prenum = n;
    predef = f;
    return TRUE;
}

int UNARG(int /*f*/, int /*n*/)
{
    return TRUE;
}

int NULLPROC(int /*f*/, int /*n*/)
{
    return TRUE;
}

int RDONLY()
{
    term.t_beep();
    mlwrite("[Key illegal in VIEW mode]");
    return FALSE;
}

int RESTERR()
{
    term.t_beep();
    mlwrite("[That command is RESTRICTED]");
    return FALSE;
}

char* BYTECOPY(char* dst, const char* src, int maxlen)
{
    int i = 0;
    while (i < maxlen && src[i] != '\0') {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = '\0';
    return dst;
}

char* COPYSTR(const char* s)
{
    std::size_t len = std::strlen(s) + 1;
    char* copy = static_cast<char*>(std::malloc(len));
    if (copy != nullptr)
        std::memcpy(copy, s, len);
    return copy;
}
