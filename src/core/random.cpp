// General editing commands at the dot: columns and the position report, the fill column,
// transposing and quoting characters, tabs, opening and breaking lines, deleting characters,
// blank lines and line ends (feeding the kill ring by the continuing-kill rule), messages and
// strings. Modes live in modes.cpp, C-mode fences in fence.cpp.
#include "random.hpp"

#include <cstring>
#include <string>

#include "basic.hpp"
#include "bind.hpp"
#include "display.hpp"
#include "exec.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "line.hpp"
#include "main.hpp"
#include "utf8.hpp"

namespace {

// The commands here act on the dot of the current pane, a line and a byte offset in it, and return
// TRUE, FALSE or the status of the primitive that stopped them. Columns are worked out by stepping
// from the line's start, since tabs and multibyte characters make them differ from offsets.
// Deletions are turned into a signed byte count for LDELETE; those that kill call start_kill
// first, which links consecutive kills through lastflag and thisflag.
bool view_mode()
{
    return (curbp->b_mode & MODE_VIEW) != 0;
}

bool is_blank(int c)
{
    return c == ' ' || c == '\t';
}

// Display column reached by the leading blanks and tabs of lp.
int indentation(LINE* lp)
{
    int col = 0;
    for (int off = 0; off < llength(lp) && is_blank(lgetc(lp, off)); ++off)
        col = next_column(col, lgetc(lp, off));
    return col;
}

}  // namespace

void start_kill()
{
    if (!(lastflag & CMD_KILL))
        NEXT_KILL();
    thisflag |= CMD_KILL;
}

int GETCCOL(int bflg)
{
    LINE* lp = curwp->w_dotp;
    if (!bflg)
        return column_before(lp, curwp->w_doto);
    int col = 0;
    for (int off = 0; off < curwp->w_doto;) {
        if (!is_blank(lgetc(lp, off)))
            break;
        // column_step also moves off past the character, so the loop needs no increment of its
        // own.
        col = column_step(lp, off, col, &off);
    }
    return col;
}

int SETCCOL(int pos)
{
    LINE* lp = curwp->w_dotp;
    int col = 0;
    int off = 0;
    while (off < llength(lp) && col < pos) col = column_step(lp, off, col, &off);
    curwp->w_doto = off;
    // A wide character or tab may overshoot: if a tab covers columns 0 to 7, pos 5 leaves the dot
    // after it, at column 8, and still gives TRUE.
    return col >= pos ? TRUE : FALSE;
}

int FINDCOL(LINE* lp, int pos)
{
    return column_before(lp, pos);
}

long GETLINENUM(BUFFER* bp, LINE* sline)
{
    long number = 1;
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep && lp != sline; lp = lforw(lp)) ++number;
    return number;
}

int SETFILLCOL(int /*f*/, int n)
{
    fillcol = n;
    mlwrite("[Fill column is %d]", n);
    return TRUE;
}

int SHOWCPOS(int /*f*/, int /*n*/)
{
    long lines = 0;
    long chars = 0;
    long lines_before = 0;
    long chars_before = 0;
    int ch = '\r';
    bool found = false;
    for (LINE* lp = lforw(curbp->b_linep); lp != curbp->b_linep; lp = lforw(lp)) {
        if (lp == curwp->w_dotp) {
            found = true;
            lines_before = lines;
            chars_before = chars + curwp->w_doto;
            ch = curwp->w_doto == llength(lp) ? '\r' : lgetc(lp, curwp->w_doto);
        }
        ++lines;
        // Each line counts one more for its line end.
        chars += llength(lp) + 1;
    }
    if (!found) {  // the dot is at the end of the buffer
        lines_before = lines;
        chars_before = chars;
    }
    // With lines "ab" and "cd" and the dot at the start of the second, 3 * 100 / 6 gives 50. An
    // empty buffer has no characters to divide by.
    int percent = chars == 0 ? 0 : static_cast<int>(chars_before * 100 / chars);
    mlwrite("Line %D/%D Col %d/%d Char %D/%D (%d%%) char = 0x%x", lines_before + 1, lines + 1,
            GETCCOL(FALSE), FINDCOL(curwp->w_dotp, llength(curwp->w_dotp)), chars_before, chars,
            percent, ch);
    return TRUE;
}

int TWIDDLE(int /*f*/, int /*n*/)
{
    if (view_mode())
        return RDONLY();
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    // At the line's end the last two characters are swapped: "abc" gives off 2 and becomes "acb".
    // Fewer than two characters there, or a dot at the line's start, leave off at 0 or below.
    bool at_end = off == llength(lp);
    if (at_end)
        off = off > 0 ? char_start_before(lp, off) : -1;
    if (off <= 0)
        return FALSE;
    // The characters [first, off) and [off, last) change places, whatever their lengths.
    int first = char_start_before(lp, off);
    int last = char_end(lp, off);
    // Both characters are copied out before any byte is written, since the writes go over the same
    // range.
    std::string swapped(lp->l_text + off, lp->l_text + last);
    swapped.append(lp->l_text + first, lp->l_text + off);
    for (int i = 0; i < last - first; ++i)
        LPUTC(lp, first + i, swapped[static_cast<std::size_t>(i)]);
    // The dot stays between the two: a two-byte character followed by a one-byte one moves it from
    // offset 2 to 1. At the line's end it is already right, as the length does not change.
    if (!at_end)
        curwp->w_doto = first + (last - off);
    LCHANGE(WIN_EDIT);
    return TRUE;
}

int QUOTE(int /*f*/, int n)
{
    if (view_mode())
        return RDONLY();
    // The key is read before n is tested, so it is used up even when nothing is inserted.
    int c = GETKEY();
    if (n < 0)
        return FALSE;
    if (n == 0)
        return TRUE;
    // Such a key has no single character, so its name is inserted instead.
    if (c & (KEY_MOUSE | KEY_FN)) {
        char name[NKEYNAME];
        CMDSTR(c, name);
        int status = TRUE;
        while (n-- > 0 && status == TRUE) status = LINSTR(name);
        return status;
    }
    return LINSERT(n, ECTOC(c) & 0xFF);
}

int TAB(int /*f*/, int n)
{
    if (n < 0)
        return FALSE;
    // Any argument but 1 sets the soft tab size; 0 returns to inserting real tabs.
    if (n != 1) {
        stabsize = n;
        return TRUE;
    }
    if (stabsize <= 0)
        return LINSERT(1, '\t');
    // Spaces up to the next stop: at column 6 with size 4, 4 - 6 % 4 gives 2.
    return LINSERT(stabsize - GETCCOL(FALSE) % stabsize, ' ');
}

int OPENLINE(int f, int n)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return FALSE;
    if (n == 0)
        return TRUE;
    for (int i = 0; i < n; ++i) {
        int status = LNEWLINE();
        if (status != TRUE)
            return status;
    }
    // Back over the n new line ends, to where the dot stood.
    return BACKCHAR(f, n);
}

int NEWLINE(int /*f*/, int n)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return FALSE;
    if (n == 1 && (curbp->b_mode & MODE_CMODE) && curwp->w_dotp != curbp->b_linep)
        return CINSERT();
    // The hook runs before the break, while the dot is still on the overlong line. A fill column
    // of 0 or less turns this off.
    if ((curbp->b_mode & MODE_WRAP) && fillcol > 0 && GETCCOL(FALSE) > fillcol)
        EXECKEY(&wraphook, FALSE, 1);
    while (n-- > 0) {
        int status = LNEWLINE();
        if (status != TRUE)
            return status;
    }
    return TRUE;
}

int INDENT(int /*f*/, int n)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return FALSE;
    int width = tabsize > 0 ? tabsize : 1;
    while (n-- > 0) {
        // Measured before LNEWLINE moves the dot on to the new line.
        int col = indentation(curwp->w_dotp);
        if (LNEWLINE() != TRUE)
            return FALSE;
        // With width 8, column 19 becomes two tabs and three spaces.
        if (col / width > 0 && LINSERT(col / width, '\t') != TRUE)
            return FALSE;
        if (col % width > 0 && LINSERT(col % width, ' ') != TRUE)
            return FALSE;
    }
    return TRUE;
}

int DEBLANK(int /*f*/, int /*n*/)
{
    if (view_mode())
        return RDONLY();
    LINE* header = curbp->b_linep;
    LINE* lp = curwp->w_dotp;
    while (llength(lp) == 0 && lback(lp) != header) lp = lback(lp);
    long count = 0;
    // lp is now the nearest line with text above, or the buffer's first line; the empty lines
    // counted are those right after it.
    for (LINE* next = lforw(lp); next != header && llength(next) == 0; next = lforw(next)) ++count;
    if (count == 0)
        return TRUE;
    curwp->w_dotp = lforw(lp);
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_MOVE;
    // An empty line is just its line end, so the line count is also the byte count.
    return LDELETE(count, FALSE);
}

int FORWDEL(int f, int n)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return BACKDEL(f, negate_count(n));
    if (f)
        start_kill();
    if (!utf8::active)
        return LDELETE(n, f);
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    // FORWCHAR only measures how many bytes n characters take; the dot is then put back, because
    // LDELETE deletes forward from it. If fewer than n are left, the distance moved is still
    // deleted and FALSE returned.
    int moved = FORWCHAR(FALSE, n);
    long size = bytes_between(lp, off, curwp->w_dotp, curwp->w_doto);
    curwp->w_dotp = lp;
    curwp->w_doto = off;
    int status = LDELETE(size, f);
    return moved == TRUE ? status : FALSE;
}

int BACKDEL(int f, int n)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return FORWDEL(f, negate_count(n));
    if (f)
        start_kill();
    LINE* lp = curwp->w_dotp;
    int off = curwp->w_doto;
    int status = BACKCHAR(f, n);
    // Unlike FORWDEL, nothing is deleted when the full count cannot be reached.
    if (status != TRUE)
        return status;
    return LDELETE(utf8::active ? bytes_between(curwp->w_dotp, curwp->w_doto, lp, off) : n, f);
}

int KILLTEXT(int f, int n)
{
    if (view_mode())
        return RDONLY();
    start_kill();
    LINE* header = curbp->b_linep;
    LINE* lp = curwp->w_dotp;
    long chunk;
    if (!f) {
        chunk = llength(lp) - curwp->w_doto;
        // At the line's end the line end itself is killed, joining the next line.
        if (chunk == 0)
            chunk = 1;
    } else if (n == 0) {
        // Argument 0 kills back to the line's start; a negative count deletes backward.
        chunk = -curwp->w_doto;
    } else if (n > 0) {
        // The rest of this line with its end, then n - 1 whole lines: from offset 1 of "abcd" with
        // "ef" below, n = 2 gives 4 + 3 = 7.
        chunk = llength(lp) - curwp->w_doto + 1;
        LINE* next = lforw(lp);
        for (long i = 1; i < n; ++i) {
            if (next == header)
                return FALSE;
            chunk += llength(next) + 1;
            next = lforw(next);
        }
    } else {
        chunk = curwp->w_doto;
        LINE* prev = lback(lp);
        // Widened before negating, as the most negative int has no positive counterpart.
        for (long i = 0; i < -static_cast<long>(n); ++i) {
            if (prev == header)
                return FALSE;
            chunk += llength(prev) + 1;
            prev = lback(prev);
        }
        chunk = -chunk;
    }
    return LDELETE(chunk, TRUE);
}

int CLRMES(int /*f*/, int /*n*/)
{
    MLFORCE("");
    return TRUE;
}

int WRITEMSG(int /*f*/, int /*n*/)
{
    // Room for every "%" doubled.
    char message[2 * NSTRING];
    // Input stops at NSTRING although the array is twice that, which leaves MAKELIT room to
    // lengthen the text in place.
    int status = MLREPLY("Message to write: ", message, NSTRING);
    if (status != TRUE)
        return status;
    MAKELIT(message, sizeof message);
    MLFORCE(message);
    return TRUE;
}

namespace {

// Inserts or overwrites with a string read under prompt, |n| times with an argument.
int put_string(int f, int n, const char* prompt, int (*put)(const char*))
{
    char text[NPAT];
    int status = NEXTARG(prompt, text, NPAT, sterm);
    if (status != TRUE)
        return status;
    // A negative argument counts as its size, and 0 reads the string but puts nothing.
    long count = f ? n : 1;
    if (count < 0)
        count = -count;
    while (count-- > 0) {
        status = put(text);
        if (status != TRUE)
            return status;
    }
    return TRUE;
}

}  // namespace

int ISTRING(int f, int n)
{
    return put_string(f, n, "String to insert: ", LINSTR);
}

int OVSTRING(int f, int n)
{
    return put_string(f, n, "String to overwrite: ", LOVER);
}
