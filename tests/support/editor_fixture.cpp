// Test support: starting the editor core on the batch driver, filling buffers, adding panes and
// screens, running keys, and the structural checks of line rings and positions.
#include "editor_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "char.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"
#include "screen.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

// Filled by record_message, handed over and emptied by take_messages, and cleared at each start.
std::vector<std::string> recorded_messages;
void (*batch_mlshown)(const char*) = nullptr;  // the driver's own echo to standard error

// Keeps its own copy of the text before passing it on, so the caller may reuse its buffer.
void record_message(const char* text)
{
    recorded_messages.emplace_back(text);
    if (batch_mlshown != nullptr)
        batch_mlshown(text);
}

BUFFER* or_current(BUFFER* bp)
{
    return bp != nullptr ? bp : curbp;
}

// Every line of bp's ring, the header included, with its position in the ring.
std::unordered_map<const LINE*, int> ring_of(BUFFER* bp)
{
    std::unordered_map<const LINE*, int> lines;
    LINE* lp = bp->b_linep;
    int index = 0;
    do {
        if (!lines.emplace(lp, index++).second)
            break;  // a loop that misses the header; check_line_ring reports it
        lp = lforw(lp);
    } while (lp != bp->b_linep && lp != nullptr);
    return lines;
}

void check_position(const std::unordered_map<const LINE*, int>& ring,
                    const BUFFER* bp,
                    const LINE* lp,
                    int off,
                    const std::string& what)
{
    // Membership is tested first, because a pointer to a released line must not be followed to
    // read its length.
    if (ring.count(lp) == 0) {
        ADD_FAILURE() << what << " is not a line of buffer " << bp->b_bname;
        return;
    }
    EXPECT_GE(off, 0) << what;
    // The offset may equal the length, which is the position after the last character: for "abc" 0
    // to 3 are valid.
    EXPECT_LE(off, llength(lp)) << what;
    if (lp == bp->b_linep) {
        EXPECT_EQ(off, 0) << what << " on the header line";
    }
}

// Releases what a previous start in this process made: screens with their panes, buffers with
// their lines, and the kills, so that every test of a file run in one process starts alike.
void stop_editor()
{
    // The list head moves on before the screen is released, since the link to the next one is
    // stored inside it. The buffer loop below does the same. On the first start both lists are
    // empty and nothing happens.
    while (SCREEN* sp = first_screen) {
        first_screen = sp->s_next_screen;
        FREE_SCREEN(sp);
    }
    while (BUFFER* bp = bheadp) {
        bheadp = bp->b_bufp;
        bp->b_flag = BUF_INVISIBLE;  // cleared without a question
        // The panes are already gone, so the count is set to match before the buffer is cleared.
        bp->b_nwnd = 0;
        BCLEAR(bp);
        LFREE(bp->b_linep);  // the header alone, linked to itself: only released
        std::free(bp);
    }
    for (int i = 0; i < NRING; ++i) NEXT_KILL();
    // These still point at released memory, and start-up must not find them set.
    curbp = nullptr;
    curwp = wheadp = nullptr;
    blistp = slistp = nullptr;
}

}  // namespace

void start_editor(int rows, int cols)
{
    stop_editor();
    thisflag = lastflag = 0;
    // Cleared before EDINIT, so that the check after it can only see an exit asked for by this
    // start.
    eexitflag = FALSE;
    eexitval = 0;
    recorded_messages.clear();

    BatchOptions options;
    options.rows = rows;
    options.cols = cols;
    batch_install(options);
    // Must be read after batch_install has put the driver's echo into the table. If record_message
    // from an earlier start were still there, it would be saved as its own successor and call
    // itself without end.
    batch_mlshown = shell.mlshown;
    shell.mlshown = record_message;
    batch_set_input("");

    EDINIT(mainbuf);
    ASSERT_FALSE(eexitflag) << "start-up failed";
    ASSERT_NE(first_screen, nullptr);
    VARINIT();
    INITCHARS();
}

BUFFER* make_script(const char* name, const std::vector<std::string>& lines)
{
    // An existing buffer of that name is reused and emptied, so a test can replace a script.
    // EXPECT is used because the ASSERT macros need a function returning void.
    BUFFER* bp = BFIND(name, TRUE, BUF_INVISIBLE);
    EXPECT_NE(bp, nullptr);
    // Without the changed flag, BCLEAR has no unsaved text to ask about.
    bp->b_flag &= ~BUF_CHANGED;
    EXPECT_EQ(BCLEAR(bp), TRUE);
    fill_buffer(bp, lines);
    return bp;
}

std::string user(const char* name)
{
    return GTUSR(name);
}

void fill_buffer(BUFFER* bp, const std::vector<std::string>& lines)
{
    for (const std::string& text : lines) {
        LINE* lp = LALLOC(static_cast<int>(text.size()));
        ASSERT_NE(lp, nullptr);
        std::memcpy(lp->l_text, text.data(), text.size());
        LINE* header = bp->b_linep;
        // Linking in before the header appends at the end. With a ring of header and A, adding B
        // sets B's links to A and the header, then A's forward link to B. The header's back link
        // must change last, because the step before still uses it to find A. In an empty ring the
        // header itself plays the part of A.
        set_lback(lp, lback(header));
        set_lforw(lp, header);
        set_lforw(lback(header), lp);
        set_lback(header, lp);
    }
    // With no lines this is the header, the one valid position in an empty buffer.
    bp->b_dotp = lforw(bp->b_linep);
    bp->b_doto = 0;
}

void set_text(const std::vector<std::string>& lines)
{
    curbp->b_flag &= ~BUF_CHANGED;
    ASSERT_EQ(BCLEAR(curbp), TRUE);
    fill_buffer(curbp, lines);
    // Panes on every screen are visited, not just the current one, because any of them may still
    // point at lines that BCLEAR released.
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen)
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp) {
            if (wp->w_bufp != curbp)
                continue;
            wp->w_linep = wp->w_dotp = lforw(curbp->b_linep);
            wp->w_doto = 0;
            for (int i = 0; i < NMARKS; ++i) {
                // A null line means the mark is unset, and check_positions skips it.
                wp->w_markp[i] = nullptr;
                wp->w_marko[i] = 0;
            }
            wp->w_fcol = 0;
            wp->w_flag |= WIN_HARD | WIN_MODE;
        }
    curbp->b_flag &= ~BUF_CHANGED;
}

std::vector<std::string> buffer_lines(BUFFER* bp)
{
    bp = or_current(bp);
    std::vector<std::string> lines;
    for (LINE* lp = lforw(bp->b_linep); lp != bp->b_linep; lp = lforw(lp))
        lines.emplace_back(lp->l_text, llength(lp));
    return lines;
}

// In a buffer of three lines, 0 to 2 give the text lines and 3 or more the header. A negative n
// gives the first line.
LINE* nth_line(int n, BUFFER* bp)
{
    bp = or_current(bp);
    LINE* lp = lforw(bp->b_linep);
    while (n-- > 0 && lp != bp->b_linep) lp = lforw(lp);
    return lp;
}

WINDOW* split_pane()
{
    // With argument 1 the current pane keeps the upper half and stays current.
    WINDOW* below = curwp->w_wndp;
    EXPECT_EQ(SPLITWIND(TRUE, 1), TRUE);
    // The old neighbour must no longer come directly after curwp, which shows that a new pane was
    // linked in between.
    EXPECT_NE(curwp->w_wndp, below);
    return curwp->w_wndp;
}

SCREEN* add_screen(const char* name, BUFFER* bp)
{
    SCREEN* sp = INIT_SCREEN(name, bp);
    EXPECT_NE(sp, nullptr);
    return sp;
}

int run_keys(const std::string& bytes)
{
    batch_set_input(bytes);
    eexitflag = FALSE;
    // The loop can end by returning or by throwing EditorExit, and both ways give the caller an
    // exit value.
    try {
        return EDITLOOP();
    } catch (const EditorExit& exit) {
        return exit.code;
    }
}

std::vector<std::string> take_messages()
{
    std::vector<std::string> taken;
    // The swap leaves the record empty, so each message is handed out once.
    taken.swap(recorded_messages);
    return taken;
}

void check_line_ring(BUFFER* bp)
{
    bp = or_current(bp);
    LINE* header = bp->b_linep;
    ASSERT_NE(header, nullptr) << bp->b_bname;
    EXPECT_EQ(llength(header), 0) << "header line of " << bp->b_bname << " holds text";
    std::unordered_set<const LINE*> seen;
    LINE* lp = header;
    do {
        // The fatal checks come in this order so that no null link is followed, and the first
        // broken link ends the walk. The set of lines seen stops a loop that never returns to the
        // header.
        ASSERT_NE(lforw(lp), nullptr) << "null forward link in " << bp->b_bname;
        ASSERT_EQ(lback(lforw(lp)), lp) << "forward and backward links disagree in " << bp->b_bname;
        ASSERT_TRUE(seen.insert(lp).second) << "ring of " << bp->b_bname << " misses its header";
        EXPECT_GE(llength(lp), 0);
        EXPECT_LE(llength(lp), lcapacity(lp));
        lp = lforw(lp);
    } while (lp != header);
}

void check_positions()
{
    // Counts panes per buffer over all screens: two on one screen and one on another make 3.
    std::map<const BUFFER*, int> panes;
    for (SCREEN* sp = first_screen; sp != nullptr; sp = sp->s_next_screen) {
        int index = 0;
        for (WINDOW* wp = sp->s_first_window; wp != nullptr; wp = wp->w_wndp, ++index) {
            std::string name =
                std::string("screen ") + sp->s_screen_name + " pane " + std::to_string(index);
            BUFFER* bp = wp->w_bufp;
            if (bp == nullptr) {
                ADD_FAILURE() << name << " shows no buffer";
                continue;
            }
            ++panes[bp];
            auto ring = ring_of(bp);
            check_position(ring, bp, wp->w_linep, 0, name + " top line");
            check_position(ring, bp, wp->w_dotp, wp->w_doto, name + " dot");
            for (int i = 0; i < NMARKS; ++i)
                if (wp->w_markp[i] != nullptr)
                    check_position(ring, bp, wp->w_markp[i], wp->w_marko[i],
                                   name + " mark " + std::to_string(i));
        }
    }
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) {
        // Looking up a buffer that no pane shows creates an entry of 0, so its b_nwnd must be 0
        // too.
        EXPECT_EQ(bp->b_nwnd, panes[bp]) << "pane count of " << bp->b_bname;
        // Saved positions are checked only for buffers without a pane; for the others the
        // positions in the panes were checked above.
        if (bp->b_nwnd != 0)
            continue;
        auto ring = ring_of(bp);
        std::string name = std::string("saved position of ") + bp->b_bname;
        check_position(ring, bp, bp->b_dotp, bp->b_doto, name + " dot");
        for (int i = 0; i < NMARKS; ++i)
            if (bp->b_markp[i] != nullptr)
                check_position(ring, bp, bp->b_markp[i], bp->b_marko[i],
                               name + " mark " + std::to_string(i));
    }
}
