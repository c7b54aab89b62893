// Regions: finding the text between the dot and mark 0 (searching both ways from the dot, so
// the cost follows the region, not the buffer), and the commands that kill, copy and change
// the case of it, or work on its lines. Narrowing is in narrow.cpp.
#include "region.hpp"

#include <climits>
#include <cstring>

#include "basic.hpp"
#include "char.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "random.hpp"

namespace {

bool view_mode()
{
    return (curbp->b_mode & MODE_VIEW) != 0;
}

// The region's line count with its status: FALSE (message written) when there is no region.
int region_lines(long* count)
{
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE) {
        *count = 0;
        return status;
    }
    long remaining = region.r_size + region.r_offset;
    long lines = 0;
    LINE* header = curbp->b_linep;
    for (LINE* lp = region.r_linep; remaining > 0 && lp != header; lp = lforw(lp)) {
        ++lines;
        remaining -= llength(lp) + 1;
    }
    curwp->w_dotp = region.r_linep;
    curwp->w_doto = region.r_offset;
    curwp->w_flag |= WIN_MOVE;
    *count = lines;
    return TRUE;
}

// The line count of the line commands: n lines with an argument, else the region's lines.
int line_count(int f, int n, long* count)
{
    if (f) {
        *count = n;
        return TRUE;
    }
    return region_lines(count);
}

// After a line command: the next command starts a fresh vertical run; the dot's pane redraws.
void end_line_command()
{
    thisflag &= ~CMD_VMOVE;
    LCHANGE(WIN_EDIT);
}

// Runs per_line on each of the lines a line command covers (n lines from the dot's, backwards
// for a negative n, or the region's lines), stopping at either end of the buffer.
template <typename PerLine>
int for_each_command_line(int f, int n, PerLine per_line)
{
    if (view_mode())
        return RDONLY();
    long lines = 0;
    int status = line_count(f, n, &lines);
    if (status != TRUE)
        return status;
    int step = lines > 0 ? 1 : -1;
    while (lines != 0) {
        status = per_line();
        if (status != TRUE)
            return status;
        lines -= step;
        // Past either end of the buffer there are no more lines to work on.
        if (FORWLINE(TRUE, step) != TRUE)
            break;
    }
    return TRUE;
}

// What indent-region and undent-region start with: the tab count (n, 1 without an argument; a
// negative one fails) and the region's lines, with the dot at the region's start.
int indent_setup(int f, int n, int* count, long* lines)
{
    if (view_mode())
        return RDONLY();
    *count = f ? n : 1;
    if (*count < 0)
        return FALSE;
    return region_lines(lines);
}

int tab_width()
{
    return tabsize > 0 ? tabsize : 1;
}

// Replaces the tab at the dot by blanks to the next tab stop, counted by bytes from ccol; the
// dot stays before them.
int tab_to_blanks(int ccol)
{
    int status = LDELETE(1L, FALSE);
    if (status != TRUE)
        return status;
    return INSSPACE(TRUE, tab_width() - ccol % tab_width());
}

enum class RegionCase
{
    lower,
    upper,
};

int case_region(RegionCase kind)
{
    if (view_mode())
        return RDONLY();
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    LCHANGE(WIN_HARD);
    LINE* lp = region.r_linep;
    int off = region.r_offset;
    for (long size = region.r_size; size > 0; --size) {
        if (off == llength(lp)) {
            lp = lforw(lp);
            off = 0;
            continue;
        }
        bool changed = false;
        int len = change_case_at(lp, off, kind == RegionCase::upper, &changed);
        off += len;
        size -= len - 1;
    }
    return TRUE;
}

}  // namespace

int GETREGION(REGION* rp)
{
    LINE* markp = curwp->w_markp[0];
    int marko = curwp->w_marko[0];
    if (markp == nullptr) {
        mlwrite("No mark set in this window");
        return FALSE;
    }
    LINE* dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    if (dotp == markp) {
        rp->r_linep = dotp;
        rp->r_offset = doto < marko ? doto : marko;
        rp->r_size = doto < marko ? marko - doto : doto - marko;
        return TRUE;
    }

    LINE* header = curbp->b_linep;
    LINE* flp = dotp;
    LINE* blp = dotp;
    long fsize = static_cast<long>(llength(dotp)) - doto + 1;
    long bsize = doto;
    while (flp != header || lback(blp) != header) {
        if (flp != header) {
            flp = lforw(flp);
            if (flp == markp) {
                rp->r_linep = dotp;
                rp->r_offset = doto;
                rp->r_size = fsize + marko;
                return TRUE;
            }
            fsize += llength(flp) + 1;
        }
        if (lback(blp) != header) {
            blp = lback(blp);
            bsize += llength(blp) + 1;
            if (blp == markp) {
                rp->r_linep = markp;
                rp->r_offset = marko;
                rp->r_size = bsize - marko;
                return TRUE;
            }
        }
    }
    mlwrite("Bug: lost mark");
    return FALSE;
}

int REGLINES()
{
    long count;
    region_lines(&count);
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

char* REGTOSTR(char* buf, REGION* rp)
{
    LINE* lp = rp->r_linep;
    int off = rp->r_offset;
    char* out = buf;
    for (long size = rp->r_size; size > 0; --size) {
        if (off == llength(lp)) {
            *out++ = '\r';
            lp = lforw(lp);
            off = 0;
        } else {
            *out++ = static_cast<char>(lgetc(lp, off++));
        }
    }
    *out = '\0';
    return buf;
}

char* GETREG(char* buf)
{
    REGION region;
    if (GETREGION(&region) != TRUE) {
        std::strcpy(buf, "ERROR");
        return buf;
    }
    if (region.r_size > NSTRING - 1)
        region.r_size = NSTRING - 1;
    return REGTOSTR(buf, &region);
}

int KILLREGION(int /*f*/, int /*n*/)
{
    if (view_mode())
        return RDONLY();
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    start_kill();
    curwp->w_dotp = region.r_linep;
    curwp->w_doto = region.r_offset;
    curwp->w_flag |= WIN_MOVE;
    return LDELETE(region.r_size, TRUE);
}

int COPYREGION(int /*f*/, int /*n*/)
{
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    start_kill();
    LINE* lp = region.r_linep;
    int off = region.r_offset;
    for (long size = region.r_size; size > 0; --size) {
        int c;
        if (off == llength(lp)) {
            c = '\r';
            lp = lforw(lp);
            off = 0;
        } else {
            c = lgetc(lp, off++);
        }
        status = KINSERT(c);
        if (status != TRUE)
            return status;
    }
    mlwrite("[region copied]");
    return TRUE;
}

int LOWERREGION(int /*f*/, int /*n*/)
{
    return case_region(RegionCase::lower);
}

int UPPERREGION(int /*f*/, int /*n*/)
{
    return case_region(RegionCase::upper);
}

int INDENT_REGION(int f, int n)
{
    int count = 0;
    long lines = 0;
    int status = indent_setup(f, n, &count, &lines);
    if (status != TRUE)
        return status;
    while (lines-- > 0) {
        curwp->w_doto = 0;
        LINE* lp = curwp->w_dotp;
        bool directive = (curbp->b_mode & MODE_CMODE) && llength(lp) > 0 && lgetc(lp, 0) == '#';
        if (!directive && count > 0) {
            status = LINSERT(count, '\t');
            if (status != TRUE)
                return status;
        }
        FORWLINE(TRUE, 1);
    }
    curwp->w_doto = 0;
    end_line_command();
    return TRUE;
}

int UNDENT_REGION(int f, int n)
{
    int count = 0;
    long lines = 0;
    int status = indent_setup(f, n, &count, &lines);
    if (status != TRUE)
        return status;
    while (lines-- > 0) {
        for (int i = 0; i < count; ++i) {
            curwp->w_doto = 0;
            LINE* lp = curwp->w_dotp;
            if (llength(lp) == 0 || lgetc(lp, 0) != '\t')
                break;  // nothing more to take off this line
            status = LDELETE(1L, FALSE);
            if (status != TRUE)
                return status;
        }
        FORWLINE(TRUE, 1);
    }
    end_line_command();
    return TRUE;
}

int DETAB(int f, int n)
{
    int status = for_each_command_line(f, n, [] {
        curwp->w_doto = 0;
        while (curwp->w_doto < llength(curwp->w_dotp)) {
            if (lgetc(curwp->w_dotp, curwp->w_doto) == '\t') {
                int status = tab_to_blanks(curwp->w_doto);
                if (status != TRUE)
                    return status;
            }
            ++curwp->w_doto;
        }
        return TRUE;
    });
    if (status != TRUE)
        return status;
    curwp->w_doto = 0;
    end_line_command();
    return TRUE;
}

int ENTAB(int f, int n)
{
    int width = tab_width();
    int status = for_each_command_line(f, n, [width] {
        curwp->w_doto = 0;
        int ccol = 0;
        int fspace = -1;
        while (curwp->w_doto < llength(curwp->w_dotp)) {
            if (fspace >= 0 && fspace - fspace % width + width <= ccol) {
                int run = ccol - fspace;
                if (run >= 2) {
                    curwp->w_doto -= run;
                    int status = LDELETE(run, FALSE);
                    if (status == TRUE)
                        status = LINSERT(1, '\t');
                    if (status != TRUE)
                        return status;
                }
                fspace = -1;
            }
            int c = lgetc(curwp->w_dotp, curwp->w_doto);
            if (c == '\t') {
                int status = tab_to_blanks(ccol);
                if (status != TRUE)
                    return status;
                c = ' ';
            }
            if (c == ' ') {
                if (fspace < 0)
                    fspace = ccol;
            } else {
                fspace = -1;
            }
            ++ccol;
            ++curwp->w_doto;
        }
        return TRUE;
    });
    if (status != TRUE)
        return status;
    curwp->w_doto = 0;
    end_line_command();
    return TRUE;
}

int TRIM(int f, int n)
{
    int status = for_each_command_line(f, n, [] {
        LINE* lp = curwp->w_dotp;
        int doto = curwp->w_doto;
        int keep = llength(lp);
        while (keep > doto && (lgetc(lp, keep - 1) == ' ' || lgetc(lp, keep - 1) == '\t')) --keep;
        if (keep < llength(lp)) {
            // Deleting, rather than cutting the length, keeps other panes' positions valid.
            curwp->w_doto = keep;
            int status = LDELETE(llength(lp) - keep, FALSE);
            curwp->w_doto = doto;
            if (status != TRUE)
                return status;
        }
        return TRUE;
    });
    if (status != TRUE)
        return status;
    end_line_command();
    return TRUE;
}
