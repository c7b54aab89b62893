// Words and paragraphs at the dot of the current pane: moving by words, changing their case,
// killing them, wrapping the word that passes the fill column, refilling and killing paragraphs
// and counting the words of the region. Paragraph bounds come from the paragraph motions.
#include "word.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "basic.hpp"
#include "char.hpp"
#include "display.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "random.hpp"
#include "region.hpp"
#include "scope.hpp"
#include "shell.hpp"
#include "utf8.hpp"

namespace {

bool view_mode()
{
    return (curbp->b_mode & MODE_VIEW) != 0;
}

bool forw()
{
    return FORWCHAR(FALSE, 1) == TRUE;
}
bool back()
{
    return BACKCHAR(FALSE, 1) == TRUE;
}

bool at_line_end()
{
    return curwp->w_doto == llength(curwp->w_dotp);
}

// The byte at the dot; a line end reads as a carriage return.
int dot_char()
{
    return at_line_end() ? '\r' : lgetc(curwp->w_dotp, curwp->w_doto);
}

void reset_sideways_scroll()
{
    if (curwp->w_fcol != 0) {
        curwp->w_fcol = 0;
        curwp->w_flag |= WIN_MOVE | WIN_HARD | WIN_MODE;
    }
}

enum class WordCase
{
    upper,
    lower,
    capital,
};

int case_words(int n, WordCase kind)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return FALSE;
    while (n-- > 0) {
        while (!INWORD())
            if (!forw())
                return FALSE;
        bool first = true;
        while (INWORD()) {
            bool up = kind == WordCase::upper || (kind == WordCase::capital && first);
            bool changed = false;
            change_case_at(curwp->w_dotp, curwp->w_doto, up, &changed);
            if (changed)
                LCHANGE(WIN_HARD);
            first = false;
            if (!forw())
                return FALSE;
        }
    }
    return TRUE;
}

bool is_ascii_word(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

int FORWWORD(int f, int n)
{
    if (n < 0)
        return BACKWORD(f, negate_count(n));
    while (n-- > 0) {
        while (INWORD())
            if (!forw())
                return FALSE;
        while (!INWORD())
            if (!forw())
                return FALSE;
    }
    return TRUE;
}

int ENDWORD(int f, int n)
{
    if (n < 0)
        return BACKWORD(f, negate_count(n));
    while (n-- > 0) {
        while (!INWORD())
            if (!forw())
                return FALSE;
        while (INWORD())
            if (!forw())
                return FALSE;
    }
    return TRUE;
}

int BACKWORD(int f, int n)
{
    if (n < 0)
        return FORWWORD(f, negate_count(n));
    if (!back())
        return FALSE;
    while (n-- > 0) {
        while (!INWORD())
            if (!back())
                return FALSE;
        while (INWORD())
            if (!back())
                return FALSE;
    }
    return FORWCHAR(FALSE, 1);
}

int UPPERWORD(int /*f*/, int n)
{
    return case_words(n, WordCase::upper);
}

int LOWERWORD(int /*f*/, int n)
{
    return case_words(n, WordCase::lower);
}

int CAPWORD(int /*f*/, int n)
{
    return case_words(n, WordCase::capital);
}

int DELFWORD(int /*f*/, int n)
{
    if (view_mode())
        return RDONLY();
    if (n < 0)
        return FALSE;
    start_kill();
    LINE* dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    long size = 0;

    while (!INWORD()) {
        if (!forw())
            return FALSE;
        ++size;
    }
    if (n == 0) {
        while (INWORD()) {
            if (!forw())
                return FALSE;
            ++size;
        }
    } else {
        while (n-- > 0) {
            while (at_line_end()) {
                if (!forw())
                    return FALSE;
                ++size;
            }
            while (INWORD()) {
                if (!forw())
                    return FALSE;
                ++size;
            }
            if (n > 0) {
                while (!INWORD()) {
                    if (!forw())
                        return FALSE;
                    ++size;
                }
            }
        }
        // The white space after the last word, line ends included, goes with it.
        while (at_line_end() || dot_char() == ' ' || dot_char() == '\t') {
            if (!forw())
                break;
            ++size;
        }
    }
    size = bytes_between(dotp, doto, curwp->w_dotp, curwp->w_doto);
    curwp->w_dotp = dotp;
    curwp->w_doto = doto;
    return LDELETE(size, TRUE);
}

int DELBWORD(int /*f*/, int n)
{
    if (view_mode())
        return RDONLY();
    if (n <= 0)
        return FALSE;
    start_kill();
    LINE* dotp = curwp->w_dotp;
    int doto = curwp->w_doto;
    if (!back())
        return FALSE;
    long size = 0;
    bool at_start = false;
    while (n-- > 0 && !at_start) {
        while (!INWORD()) {
            if (!back())
                return FALSE;
            ++size;
        }
        while (INWORD()) {
            ++size;
            if (!back()) {
                at_start = true;  // the word begins the buffer
                break;
            }
        }
    }
    if (!at_start && !forw())
        return FALSE;
    size = bytes_between(curwp->w_dotp, curwp->w_doto, dotp, doto);
    curwp->w_dotp = dotp;
    curwp->w_doto = doto;
    return LDELETE(-size, TRUE);
}

int WRAPWORD(int /*f*/, int /*n*/)
{
    if (!back())
        return FALSE;
    long count = 0;
    while (dot_char() != ' ' && dot_char() != '\t') {
        if (!back())
            return FALSE;
        ++count;
        if (curwp->w_doto == 0) {
            // No place to break before the word: break the line after it.
            GOTOEOL(FALSE, 0);
            return LNEWLINE();
        }
    }
    if (FORWDEL(FALSE, 1) != TRUE || LNEWLINE() != TRUE)
        return FALSE;
    if (FORWCHAR(FALSE, static_cast<int>(count)) != TRUE)
        return FALSE;
    reset_sideways_scroll();
    return TRUE;
}

namespace {

// The line breaking of REFORM over len bytes of text, marking breaks in brk instead of writing
// carriage returns, so that any byte of the text (a NUL or a carriage return included) stays
// data. brk holds len flags; a flag already set counts as a break.
void reform_span(const char* text, long len, bool* brk)
{
    int col = 0;
    long mark = 0;  // just after the last blank or tab seen
    long i = 0;
    while (i < len) {
        char c = text[i];
        if (c == ' ' || c == '\t') {
            col = c == '\t' ? (col | 7) + 1 : col + 1;
            if (col > fillcol) {
                brk[i] = true;
                col = 0;
            }
            mark = ++i;
            continue;
        }
        // Characters, not bytes, advance the column: a wide one takes two cells.
        int avail = static_cast<int>(std::min<long>(len - i, INT_MAX));
        col += utf8::active ? utf8::cells(text + i, avail, 0, col, 8) : 1;
        if (col > fillcol && mark > 0 && !brk[mark - 1]) {
            // The word does not fit: break before it and count it again on its new line.
            brk[mark - 1] = true;
            col = 0;
            i = mark;
        } else {
            i += utf8::active ? utf8::next(text + i, avail, 0) : 1;
        }
    }
}

// Inserts len bytes of text at the dot, breaking the line where brk is set.
int insert_filled(const char* text, long len, const bool* brk)
{
    for (long i = 0; i < len; ++i) {
        int status = brk[i] ? LNEWLINE() : LINSERT(1, static_cast<unsigned char>(text[i]));
        if (status != TRUE) {
            mlwrite("%%Can not insert string");
            return status;
        }
    }
    return TRUE;
}

}  // namespace

void REFORM(char* para)
{
    long len = static_cast<long>(std::strlen(para));
    std::unique_ptr<bool[]> brk(new (std::nothrow) bool[len + 1]);
    if (brk == nullptr) {
        MLABORT("%Out of memory");
        return;
    }
    for (long i = 0; i < len; ++i) brk[i] = para[i] == '\r';
    reform_span(para, len, brk.get());
    for (long i = 0; i < len; ++i)
        if (brk[i])
            para[i] = '\r';
}

int FILLPARA(int /*f*/, int /*n*/)
{
    if (view_mode())
        return RDONLY();
    if (fillcol == 0) {
        mlwrite("No fill column set");
        return FALSE;
    }
    LINE* header = curbp->b_linep;
    LINE* dotp = curwp->w_dotp;
    int doto = curwp->w_doto;

    GOTOEOP(FALSE, 1);
    LINE* end = lforw(curwp->w_dotp);
    GOTOBOP(FALSE, 1);
    LINE* first = curwp->w_dotp;

    // A buffer without word characters leaves the dot on the header line: nothing to fill.
    long total = 0;
    for (LINE* lp = first; lp != end && lp != header; lp = lforw(lp)) total += llength(lp) + 1;
    if (total == 0)
        return TRUE;

    // The paragraph's text, one blank per line end, and a break flag per byte.
    std::unique_ptr<char[]> block(new (std::nothrow) char[total + 10]);
    std::unique_ptr<bool[]> breaks(new (std::nothrow) bool[total + 10]());
    if (block == nullptr || breaks == nullptr) {
        MLABORT("%Out of memory");
        return FALSE;
    }

    // Copy the paragraph into the block, one blank per line end, and release its lines,
    // counting the characters from the old dot to the end of the paragraph.
    long fill = 0;
    long distance = 0;
    bool met = false;
    LCHANGE(WIN_HARD);
    for (LINE* lp = first; lp != end && lp != header;) {
        if (lp == dotp) {
            met = true;
            distance = llength(lp) - doto + 1;
        } else if (met) {
            distance += llength(lp) + 1;
        }
        for (int off = 0; off < llength(lp); ++off)
            block[fill++] = static_cast<char>(lgetc(lp, off));
        block[fill++] = ' ';
        LINE* next = lforw(lp);
        LDELLINE(lp);
        lp = next;
    }
    long len = fill - 1;  // the blank after the last line goes
    reform_span(block.get(), len, breaks.get());

    int status = insert_filled(block.get(), len, breaks.get());
    if (end == header) {
        // The paragraph ended the buffer: its last line keeps the buffer's end rather than
        // gaining an empty line after it, and the distance is counted from the end.
        if (status == TRUE)
            FORWCHAR(FALSE, 1);
    } else {
        LNEWLINE();
    }
    if (status == TRUE)
        status = back_bytes(distance);
    reset_sideways_scroll();
    return status;
}

int KILLPARA(int /*f*/, int n)
{
    if (n <= 0)
        return TRUE;
    // Every paragraph of one command goes to the same kill.
    start_kill();
    ScopedValue keep_lastflag{lastflag, lastflag | CMD_KILL};
    int status = TRUE;
    while (n-- > 0) {
        GOTOEOP(FALSE, 1);
        curwp->w_markp[0] = curwp->w_dotp;
        curwp->w_marko[0] = curwp->w_doto;
        GOTOBOP(FALSE, 1);
        curwp->w_doto = 0;
        status = KILLREGION(FALSE, 1);
        if (status != TRUE)
            break;
        // Nothing follows the last paragraph: stop rather than go back to earlier ones.
        if (LDELETE(2L, TRUE) != TRUE)
            break;
    }
    return status;
}

int WORDCOUNT(int /*f*/, int /*n*/)
{
    REGION region;
    int status = GETREGION(&region);
    if (status != TRUE)
        return status;
    LINE* lp = region.r_linep;
    int off = region.r_offset;
    long words = 0;
    long chars = 0;
    int lines = 0;
    bool in_word = false;
    for (long size = region.r_size; size > 0; --size) {
        int c;
        if (off == llength(lp)) {
            c = '\r';
            lp = lforw(lp);
            off = 0;
            ++lines;
        } else if (utf8::active && lgetc(lp, off) >= 0x80) {
            // One character, however many bytes: a letter or digit of any script is a word's.
            long cp = utf8::code_at(lp->l_text, llength(lp), off);
            int next = char_end(lp, off);
            size -= next - off - 1;
            off = next;
            c = cp >= 0 && utf8::is_alnum(static_cast<char32_t>(cp)) ? 'a' : 0x80;
        } else {
            c = lgetc(lp, off++);
        }
        bool word_char = is_ascii_word(c);
        if (word_char && !in_word)
            ++words;
        in_word = word_char;
        ++chars;
    }
    long average = words > 0 ? chars * 100 / words : 0;
    mlwrite("Words %D Chars %D Lines %d Avg chars/word %f", words, chars, lines + 1,
            static_cast<int>(average > INT_MAX ? INT_MAX : average));
    return TRUE;
}
