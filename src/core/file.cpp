// File commands and the passes behind them: reading a file into a buffer (lock check, read hook,
// cipher, one exactly-sized line block per file line), inserting a file, writing a buffer out,
// naming buffers after files. Disk access goes through fileio; how a save replaces the file on
// disk is safesave's business.
#include "file.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bind.hpp"
#include "buffer.hpp"
#include "crypt.hpp"
#include "diskstate.hpp"
#include "display.hpp"
#include "fileio.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "journal.hpp"
#include "line.hpp"
#include "linepool.hpp"
#include "lock.hpp"
#include "main.hpp"
#include "readapart.hpp"
#include "safesave.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "undo.hpp"
#include "window.hpp"

namespace {

void keyboard_close()
{
    if (term.t_kclose != nullptr)
        term.t_kclose();
}

void keyboard_open()
{
    if (term.t_kopen != nullptr)
        term.t_kopen();
}

// Sets bits on every pane, on every screen, that shows bp.
void flag_panes(BUFFER* bp, int bits)
{
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp)
            if (wp->w_bufp == bp)
                wp->w_flag |= bits;
}

// " line" or " lines" after a count.
const char* lines_word(long count)
{
    return count > 1 ? " lines" : " line";
}

// "[I/O ERROR, ", "[OUT OF MEMORY, " or "[" in front of a read or insert report.
std::string report_start(int status)
{
    std::string text = "[";
    if (status == IO_ERROR)
        text += "I/O ERROR, ";
    if (status == IO_NOMEM)
        text += "OUT OF MEMORY, ";
    return text;
}

// A line longer than the read-ahead buffer, read straight into the block that becomes its LINE
// (no second copy of megabytes): the block doubles as the line grows and is cut to size at its
// end.
struct LongLine
{
    LINE* lp = nullptr;
    std::size_t room = 0;  // text bytes the block has room for

    static std::size_t block_bytes(std::size_t text)
    {
        return line_block_bytes(static_cast<long long>(text));
    }

    static char* grow(void* context, std::size_t need)
    {
        auto* line = static_cast<LongLine*>(context);
        if (line->lp != nullptr && need <= line->room)
            return line->lp->l_text;
        std::size_t room = std::max({need, 2 * line->room, std::size_t{FLINE_START}});
        room = std::min(room, std::max(need, static_cast<std::size_t>(INT_MAX)));
        void* block = line->lp == nullptr
                          ? line_block_allocate(block_bytes(room))
                          : line_block_resize(line->lp, block_bytes(line->room), block_bytes(room));
        if (block == nullptr)
            return nullptr;
        line->lp = static_cast<LINE*>(block);
        line->room = room;
        return line->lp->l_text;
    }

    // The finished line, its block exactly its length.
    LINE* take(int nbytes)
    {
        auto used = static_cast<std::size_t>(nbytes);
        if (void* cut = line_block_resize(lp, block_bytes(room), block_bytes(used)))
            lp = static_cast<LINE*>(cut);
        else
            used = room;  // kept as it was: the spare room stays the line's
        LINE* line = lp;
        set_lsize(line, nbytes, static_cast<int>(used));
        lp = nullptr;
        room = 0;
        return line;
    }

    void drop()
    {
        if (lp != nullptr)
            line_block_release(lp, block_bytes(room));
        lp = nullptr;
        room = 0;
    }
};

// Reads lines from the open file, each into a line block of exactly its length, and hands them to
// place(first, last) in runs linked among themselves, first to last. Returns the status that
// ended the reading (IO_EOF when all went well).
template <typename Place>
int read_lines(long& count, Place place)
{
    count = 0;
    int status = IO_OK;
    LongLine long_line;
    LineRoom room{&LongLine::grow, &long_line};
    // Most lines come many at a time, straight from the bytes read ahead into blocks taken
    // together. The busy notice is due on the first line and every 11th after it; it is given
    // once for a run of lines in which it falls due, which comes to the same, as the run takes
    // far less than a time slice.
    constexpr int lines_at_once = 256;
    LineSpan spans[lines_at_once];
    std::size_t sizes[lines_at_once];
    void* blocks[lines_at_once];
    int notice_countdown = 0;
    // Once the first lines are in (and so how lines end is known), a big file's other lines are
    // read apart on several threads; when it is not, a thread takes pages ahead of the reading.
    bool apart_tried = false;
    bool long_line_tried = false;
    std::optional<LinesAhead> pages_ahead;
    while (status == IO_OK) {
        int n = ffnextlines(spans, lines_at_once);
        if (n > 0) {
            for (int i = 0; i < n; ++i) sizes[i] = line_block_bytes(spans[i].nbytes);
            if (!line_blocks_allocate(static_cast<std::size_t>(n), sizes, blocks)) {
                // Short of memory: one by one as far as it goes (LALLOC says what ran out).
                for (int i = 0; i < n && status == IO_OK; ++i) {
                    blocks[i] = LALLOC(spans[i].nbytes);
                    if (blocks[i] == nullptr) {
                        status = IO_NOMEM;
                        n = i;
                    }
                }
                if (n == 0)
                    break;
            }
            LineRun batch;
            for (int i = 0; i < n; ++i) batch.append(line_of_span(blocks[i], spans[i]));
            place(batch.first, batch.last);
            count += n;
            if (!apart_tried) {
                apart_tried = true;
                std::vector<LineRun> runs = read_lines_apart();
                for (const LineRun& run : runs) {
                    place(run.first, run.last);
                    count += run.count;
                }
                if (runs.empty())
                    pages_ahead.emplace(ffsize());
            }
            notice_countdown -= n;
            if (notice_countdown < 0) {
                LONGOP(TRUE);
                notice_countdown = 10 - (-notice_countdown - 1) % 11;
            }
            continue;
        }
        if (!long_line_tried) {
            // The first line too long for the read-ahead may be a big file's only one.
            long_line_tried = true;
            if (LINE* lp = read_line_apart()) {
                place(lp, lp);
                ++count;
                LONGOP(TRUE);
                continue;
            }
        }
        int nbytes;
        const char* text;
        status = ffnextline(&text, &nbytes, room);
        if (status != IO_OK)
            break;
        LINE* lp;
        if (long_line.lp != nullptr && text == long_line.lp->l_text) {
            lp = long_line.take(nbytes);
            LONGOP(TRUE);  // a line of megabytes is a long operation of its own
        } else {
            lp = LALLOC(nbytes);
            if (lp == nullptr) {
                status = IO_NOMEM;
                break;
            }
            std::memcpy(lp->l_text, text, static_cast<std::size_t>(nbytes));
        }
        place(lp, lp);
        ++count;
    }
    long_line.drop();
    return status;
}

// The file-name prompt of the commands; null when none was given. An empty name (possible from
// a command line) is none too: it would match every buffer that has no file.
const char* ask_file_name(const char* prompt)
{
    const char* fname = GTFILENAME(prompt);
    return fname != nullptr && fname[0] != '\0' ? fname : nullptr;
}

// Refuses a name that cannot be read as a text file (directory, device, FIFO, no permission)
// before anything is changed.
bool refuse_unreadable(const char* fname)
{
    const char* why = unreadable_reason(fname);
    if (why == nullptr)
        return false;
    mlwrite("%s", why);
    return true;
}

}  // namespace

int FILEREAD(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    const char* fname = ask_file_name("Read file");
    if (fname == nullptr)
        return FALSE;
    return READIN(fname, TRUE);
}

int FILEFIND(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    const char* fname = ask_file_name("Find file");
    if (fname == nullptr)
        return FALSE;
    return GETFILE(fname, TRUE);
}

int VIEWFILE(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    const char* fname = ask_file_name("View file");
    if (fname == nullptr)
        return FALSE;
    int status = GETFILE(fname, FALSE);
    // Only a buffer that now shows the file becomes read-only: an aborted buffer-name prompt
    // leaves the previous buffer current, and it must stay editable.
    if (status == TRUE) {
        curwp->w_bufp->b_mode |= MODE_VIEW;
        UPMODE();
    }
    return status;
}

int GETFILE(const char* fn, int lockfl)
{
    std::string fname(fn);  // fn may be a prompt's buffer that later prompts reuse

    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        if ((bp->b_flag & BUF_INVISIBLE) || fname != bp->b_fname)
            continue;
        SWBUFFER(bp);
        LINE* lp = curwp->w_dotp;
        for (int i = curwp->w_ntrows / 2; i > 0 && lback(lp) != curbp->b_linep; --i) lp = lback(lp);
        curwp->w_linep = lp;
        curwp->w_flag |= WIN_MODE | WIN_HARD;
        mlwrite("[Old buffer]");
        return TRUE;
    }

    if (refuse_unreadable(fname.c_str()))
        return FALSE;

    char bname[NBUFN];
    MAKENAME(bname, fname.c_str());
    while (BFIND(bname, FALSE, 0) != nullptr) {
        UNQNAME(bname);
        if (clexec)
            continue;
        char prompt[NSTRING];
        std::snprintf(prompt, sizeof(prompt), "Buffer name[%s]: ", bname);
        char answer[NBUFN];
        int status = MLREPLY(prompt, answer, NBUFN);
        if (status == ABORT)
            return ABORT;
        if (status == FALSE) {
            MAKENAME(bname, fname.c_str());
            UNQNAME(bname);
        } else {
            BYTECOPY(bname, answer, NBUFN - 1);
        }
    }

    BUFFER* bp = BFIND(bname, TRUE, 0);
    if (bp == nullptr) {
        mlwrite("Cannot create buffer");
        return FALSE;
    }
    SWBUFFER(bp);
    return READIN(fname.c_str(), lockfl);
}

int READIN(const char* fn, int lockfl)
{
    std::string fname(fn);  // fn may be b_fname itself or a prompt's buffer

    if (refuse_unreadable(fname.c_str()))
        return FALSE;
    if (lockfl && lockchk(fname.c_str()) == ABORT) {
        // The file was not read: an empty buffer must not keep its name, or saving it would
        // empty the file that someone else is editing.
        if (lforw(curbp->b_linep) == curbp->b_linep && fname == curbp->b_fname)
            curbp->b_fname[0] = '\0';
        return ABORT;
    }
    int status = BCLEAR(curbp);
    if (status != TRUE)
        return status;

    BUFFER* bp = curbp;
    // Reading again also ends a truncated state left by an earlier failed read.
    bp->b_flag &= ~(BUF_INVISIBLE | BUF_CHANGED | BUF_TRUNCATED);
    BYTECOPY(bp->b_fname, fname.c_str(), NFILEN - 1);
    bp->b_crlf = false;

    EXECKEY(&readhook, FALSE, 1);
    status = RESETKEY();
    if (status != TRUE)
        return status;

    keyboard_close();
    status = FFROPEN(fname.c_str());
    if (status == IO_NOFILE) {
        mlwrite("[New file]");
    } else if (status == IO_OK) {
        mlwrite("[Reading file]");
        long count;
        LINE* header = bp->b_linep;
        status = read_lines(count, [header](LINE* first, LINE* last) {
            set_lback(first, lback(header));
            set_lforw(lback(header), first);
            set_lforw(last, header);
            set_lback(header, last);
        });
        bp->b_crlf = fcrlf;
        FFCLOSE();
        cryptflag = FALSE;
        if (status == IO_ERROR || status == IO_NOMEM)
            bp->b_flag |= BUF_TRUNCATED;
        std::string report =
            report_start(status) + "Read " + std::to_string(count) + lines_word(count) + "]";
        mlwrite("%s", report.c_str());
    }
    cryptflag = FALSE;
    keyboard_open();
    undo_forget(bp);
    disk_remember(bp);

    LINE* first = lforw(bp->b_linep);
    bool offer = status != IO_ERROR && status != IO_NOMEM && !(bp->b_mode & MODE_VIEW);
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp) {
        if (wp->w_bufp != bp)
            continue;
        wp->w_linep = wp->w_dotp = first;
        wp->w_doto = 0;
        for (int i = 0; i < NMARKS; ++i) {
            wp->w_markp[i] = nullptr;
            wp->w_marko[i] = 0;
        }
        wp->w_flag |= WIN_MODE | WIN_HARD;
    }
    if (bp->b_nwnd == 0) {  // read for a script or a filter: its saved dot starts at the top
        bp->b_dotp = first;
        bp->b_doto = 0;
    }
    if (offer && bp->b_nwnd != 0)
        journal_offer_recovery(bp);
    return status == IO_ERROR || status == IO_NOFILE ? FALSE : TRUE;
}

int INSFILE(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    const char* fname = ask_file_name("Insert file");
    if (fname == nullptr)
        return FALSE;
    LINE* before = yankflag ? lback(curwp->w_dotp) : nullptr;
    int status = IFILE(fname);
    if (yankflag) {
        curwp->w_dotp = lforw(before);
        curwp->w_doto = 0;
    }
    return status;
}

int IFILE(const char* fn)
{
    std::string fname(fn);
    if (refuse_unreadable(fname.c_str()))
        return FALSE;

    BUFFER* bp = curbp;
    bp->b_flag |= BUF_CHANGED;
    bp->b_flag &= ~BUF_INVISIBLE;

    int status = FFROPEN(fname.c_str());
    if (status == IO_NOFILE) {
        mlwrite("[No such file]");
        return FALSE;
    }
    if (status != IO_OK)
        return FALSE;
    mlwrite("[Inserting file]");
    status = RESETKEY();
    if (status != TRUE) {
        FFCLOSE();  // the file is open: close it before giving up
        return status;
    }

    journal_prepare(bp);
    WINDOW* wp = curwp;
    undo_line_gone(wp->w_dotp);  // the lines after it are about to move
    undo_line_gone(lback(wp->w_dotp));
    wp->w_dotp = lback(wp->w_dotp);
    wp->w_doto = 0;
    for (int i = 0; i < NMARKS; ++i) {
        wp->w_markp[i] = wp->w_dotp;
        wp->w_marko[i] = 0;
    }

    long count;
    status = read_lines(count, [wp](LINE* first, LINE* last) {
        LINE* after = wp->w_dotp;
        set_lback(first, after);
        set_lforw(last, lforw(after));
        set_lback(lforw(after), last);
        set_lforw(after, first);
        wp->w_dotp = last;
    });
    FFCLOSE();
    cryptflag = FALSE;

    wp->w_markp[0] = lforw(wp->w_markp[0]);
    LINE* added = wp->w_markp[0];
    for (long i = 0; i < count; ++i, added = lforw(added)) undo_line_added(added);
    if (status == IO_ERROR || status == IO_NOMEM)
        bp->b_flag |= BUF_TRUNCATED;
    std::string report =
        report_start(status) + "Inserted " + std::to_string(count) + lines_word(count) + "]";
    mlwrite("%s", report.c_str());

    wp->w_dotp = lforw(wp->w_dotp);
    wp->w_doto = 0;
    wp->w_flag |= WIN_MODE | WIN_HARD;
    flag_panes(bp, WIN_MODE | WIN_HARD);  // other panes on the buffer show the new lines too
    bp->b_dotp = wp->w_dotp;
    bp->b_doto = wp->w_doto;
    for (int i = 0; i < NMARKS; ++i) {
        bp->b_markp[i] = wp->w_markp[i];
        bp->b_marko[i] = wp->w_marko[i];
    }
    bp->b_fcol = wp->w_fcol;
    return status == IO_ERROR ? FALSE : TRUE;
}

int FILEWRITE(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    const char* typed = ask_file_name("Write file: ");
    if (typed == nullptr)
        return FALSE;
    std::string fname(typed);
    int status = disk_confirm_overwrite(curbp, fname.c_str());
    if (status != TRUE) {
        mlwrite("[Aborted]");
        return status;
    }
    status = WRITEOUT(fname.c_str(), "w");
    if (status == TRUE) {
        BYTECOPY(curbp->b_fname, fname.c_str(), NFILEN - 1);
        curbp->b_flag &= ~BUF_CHANGED;
        undo_saved(curbp);
        disk_remember(curbp);
        UPMODE();
    }
    return status;
}

int FILEAPP(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    const char* typed = ask_file_name("Append file: ");
    if (typed == nullptr)
        return FALSE;
    std::string fname(typed);
    int status = WRITEOUT(fname.c_str(), "a");
    if (status == TRUE) {
        curbp->b_flag &= ~BUF_CHANGED;
        undo_saved(curbp);
        if (fname == curbp->b_fname)
            disk_remember(curbp);  // our own append is no change by another program
        UPMODE();
    }
    return status;
}

int FILESAVE(int /*f*/, int /*n*/)
{
    if (curbp->b_mode & MODE_VIEW)
        return RDONLY();
    if (!(curbp->b_flag & BUF_CHANGED))
        return TRUE;
    if (curbp->b_fname[0] == '\0') {
        mlwrite("No file name");
        return FALSE;
    }
    if ((curbp->b_flag & BUF_TRUNCATED) && MLYESNO("Truncated file..write it out") != TRUE) {
        mlwrite("[Aborted]");
        return FALSE;
    }
    if ((curbp->b_flag & BUF_NARROWED) && MLYESNO("Narrowed Buffer..write it out") != TRUE) {
        mlwrite("[Aborted]");
        return FALSE;
    }
    std::string fname(curbp->b_fname);
    int status = disk_confirm_overwrite(curbp, fname.c_str());
    if (status != TRUE) {
        mlwrite("[Aborted]");
        return status;
    }
    status = WRITEOUT(fname.c_str(), "w");
    if (status == TRUE) {
        curbp->b_flag &= ~BUF_CHANGED;
        undo_saved(curbp);
        disk_remember(curbp);
        UPMODE();
    }
    return status;
}

int WRITEOUT(const char* fn, const char* mode)
{
    std::string fname(fn);
    EXECKEY(&writehook, FALSE, 1);

    bool append = mode[0] == 'a';
    SaveTarget target = plan_save(fname, append, ssave != FALSE);

    int status = RESETKEY();
    if (status != TRUE)
        return status;
    keyboard_close();

    if (open_save(target) != IO_OK) {
        cryptflag = FALSE;
        keyboard_open();
        return FALSE;
    }
    mlwrite("[Writing...]");
    fcrlf = curbp->b_crlf;
    long count = 0;
    status = IO_OK;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        status = FFPUTLINE(lp->l_text, llength(lp));
        if (status != IO_OK)
            break;
        ++count;
    }
    int closed = FFCLOSE();
    cryptflag = FALSE;
    if (status == IO_OK)
        status = closed;

    if (status == IO_OK) {
        std::string report = "[Wrote " + std::to_string(count) + lines_word(count);
        if (finish_save(target) != IO_OK) {
            report += ", saved as " + target.temp;
            if (!target.backup.empty())
                report += ", original kept in " + target.backup;
            status = IO_RENAMEFAIL;
        }
        report += "]";
        mlwrite("%s", report.c_str());
    } else {
        abandon_save(target);
    }
    keyboard_open();
    return status == IO_OK ? TRUE : FALSE;
}

int FILENAME(int /*f*/, int /*n*/)
{
    if (restflag)
        return RESTERR();
    char fname[NFILEN];
    int status = FILENAMEDLG("Name: ", fname, NFILEN, TRUE);
    if (status == ABORT)
        return ABORT;
    if (status == FALSE)
        curbp->b_fname[0] = '\0';
    else
        BYTECOPY(curbp->b_fname, fname, NFILEN - 1);
    UPMODE();
    curbp->b_mode &= ~MODE_VIEW;
    return TRUE;
}

int SHOWFILES(int /*f*/, int /*n*/)
{
    char dirname[NFILEN];
    int status = MLREPLY("Directory to show: ", dirname, NFILEN);
    if (status == ABORT)
        return ABORT;
    if (status != TRUE)
        dirname[0] = '\0';

    BUFFER* listbp = BFIND("File List", TRUE, BUF_INVISIBLE);
    if (listbp == nullptr || BCLEAR(listbp) != TRUE) {
        mlwrite("Can not display file list");
        return FALSE;
    }
    mlwrite("[Building File List]");
    for (const char* name = GETFFILE(dirname); name != nullptr; name = GETNFILE())
        if (ADDLINE(listbp, name) != TRUE)
            return FALSE;
    WPOPUP(listbp);
    MLERASE();
    return TRUE;
}

void MAKENAME(char* bname, const char* fname)
{
    const char* base = std::strrchr(fname, '/');
    base = base != nullptr ? base + 1 : fname;
    int len = 0;
    while (len < NBUFN - 1 && base[len] != '\0' && base[len] != ';') {
        bname[len] = base[len];
        ++len;
    }
    bname[len] = '\0';
}

void UNQNAME(char* name)
{
    while (BFIND(name, FALSE, 0) != nullptr) {
        int len = static_cast<int>(std::strlen(name));
        char last = len > 0 ? name[len - 1] : '\0';
        if (last >= '0' && last <= '8') {
            ++name[len - 1];
        } else if (len < NBUFN - 1) {
            name[len] = '0';
            name[len + 1] = '\0';
        } else {
            // No room for another digit: count on in the last characters instead, carrying into
            // the one before (a letter there becomes a digit), so every try is a new name.
            int i = len - 1;
            while (i >= 0 && name[i] == '9') {
                name[i] = '0';
                --i;
            }
            if (i >= 0)
                name[i] = (name[i] >= '0' && name[i] <= '8') ? name[i] + 1
                          : i == len - 1                     ? '0'
                                                             : '1';
        }
    }
}

int RESETKEY()
{
    cryptflag = FALSE;
    if (!(curbp->b_mode & MODE_CRYPT))
        return TRUE;
    if (curbp->b_key[0] == '\0') {
        int status = SETEKEY(FALSE, 0);
        if (status != TRUE)
            return status;
    }
    cryptflag = TRUE;
    unsigned len = static_cast<unsigned>(std::strlen(curbp->b_key));
    CRYPT(nullptr, 0);
    CRYPT(curbp->b_key, len);  // the stored form back to the plain key
    CRYPT(nullptr, 0);
    CRYPT(curbp->b_key, len);  // enciphered again, leaving the state keyed by the plain key
    return TRUE;
}
