// Buffers: the sorted list, creation and clearing, switching panes between buffers with their
// saved positions and hooks, destruction refusals, the default buffer, the "[Buffers]" list text
// and the buffer commands run from keys.
#include "buffer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "bind.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "line.hpp"
#include "main.hpp"

namespace {

using Lines = std::vector<std::string>;

// Follows the b_bufp links from bheadp until null, so the names come back in list order with the
// invisible buffers included. Tests compare the whole vector to check where a buffer was inserted,
// not just that it exists.
std::vector<std::string> buffer_names()
{
    std::vector<std::string> names;
    for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) names.emplace_back(bp->b_bname);
    return names;
}

// Sets curwp and curbp together, since commands read both and they must agree. Unlike SWBUFFER it
// runs no hook, saves no positions and leaves the b_nwnd counts alone, so it only suits moving
// between panes that already show their buffers.
void make_current(WINDOW* wp)
{
    curwp = wp;
    curbp = wp->w_bufp;
}

class BufferTest : public ::testing::Test
{
   protected:
    void SetUp() override { start_editor(); }
    // Runs after each test on whatever buffers are left, so a test that relinks lines by hand or
    // moves curbp must leave the rings and pane positions consistent before it returns.
    void TearDown() override
    {
        for (BUFFER* bp = bheadp; bp != nullptr; bp = bp->b_bufp) check_line_ring(bp);
        check_positions();
    }
};

TEST_F(BufferTest, NewBuffersAreInsertedInByteOrder)
{
    // The names are created out of order on purpose. By byte value "C" (0x43) sorts before "["
    // (0x5B), which sorts before "a" (0x61), so the capital lands ahead of the two list buffers
    // and the small letters after them.
    for (const char* name : {"b", "a", "C"}) ASSERT_NE(BFIND(name, TRUE, 0), nullptr);
    EXPECT_EQ(buffer_names(),
              (std::vector<std::string>{"C", "[Buffers]", "[Screens]", "a", "b", "main"}));
    BUFFER* a = BFIND("a", FALSE, 0);
    EXPECT_EQ(BFIND("a", TRUE, BUF_INVISIBLE), a) << "an existing buffer is found, not made";
    EXPECT_EQ(a->b_flag, 0);
    EXPECT_EQ(BFIND("A", FALSE, 0), nullptr) << "names are case-sensitive";
    EXPECT_EQ(BFIND("missing", FALSE, 0), nullptr);
    EXPECT_EQ(buffer_names().size(), 6u);

    // Renaming does not move a buffer; a new one is placed by walking from the head.
    std::strcpy(a->b_bname, "zz");
    // The walk passes "C", "[Buffers]" and "[Screens]" and stops at the renamed "zz", the first
    // name greater than "m". The new buffer therefore goes in front of "zz", although "b" further
    // on is smaller than "m".
    ASSERT_NE(BFIND("m", TRUE, 0), nullptr);
    EXPECT_EQ(buffer_names(),
              (std::vector<std::string>{"C", "[Buffers]", "[Screens]", "m", "zz", "b", "main"}));
}

TEST_F(BufferTest, ANewBufferHasOnlyItsHeaderAndTheGlobalModes)
{
    gmode = MODE_EXACT | MODE_MAGIC;
    BUFFER* bp = BFIND("fresh", TRUE, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    // An empty buffer is a ring of one: the header line links to itself in both directions, and
    // the dot rests on that header at offset 0.
    EXPECT_EQ(lforw(bp->b_linep), bp->b_linep);
    EXPECT_EQ(lback(bp->b_linep), bp->b_linep);
    EXPECT_EQ(bp->b_dotp, bp->b_linep);
    EXPECT_EQ(bp->b_doto, 0);
    for (int i = 0; i < NMARKS; ++i) EXPECT_EQ(bp->b_markp[i], nullptr);
    EXPECT_EQ(bp->b_mode, MODE_EXACT | MODE_MAGIC);
    EXPECT_EQ(bp->b_flag, BUF_INVISIBLE);
    EXPECT_EQ(bp->b_active, TRUE);
    EXPECT_EQ(bp->b_nwnd, 0);
    EXPECT_STREQ(bp->b_fname, "");
    EXPECT_EQ(bp->b_topline, nullptr);
    gmode = 0;
}

TEST_F(BufferTest, LongNamesAreCutAndFoundAgain)
{
    const std::string name(40, 'n');
    BUFFER* bp = BFIND(name.c_str(), TRUE, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(std::string(bp->b_bname), name.substr(0, NBUFN - 1));
    // The lookup has to cope with the same cut as the creation. If the full 40 characters were
    // compared with the stored NBUFN - 1, nothing would match and a second buffer would be made.
    EXPECT_EQ(BFIND(name.c_str(), TRUE, 0), bp);
}

TEST_F(BufferTest, LeavingTheLastPaneAndComingBackRestoresThePositions)
{
    BUFFER* mainbp = curbp;
    set_text({"one", "two", "three"});
    curwp->w_dotp = nth_line(1);
    curwp->w_doto = 2;
    // Marks at the lowest and highest index used here get different lines and offsets, so a copy
    // loop that misses either end, or mixes up lines and offsets, shows in the checks after the
    // return.
    curwp->w_markp[0] = nth_line(2);
    curwp->w_marko[0] = 4;
    curwp->w_markp[15] = nth_line(0);
    curwp->w_marko[15] = 1;
    curwp->w_fcol = 9;

    BUFFER* other = BFIND("other", TRUE, 0);
    ASSERT_EQ(SWBUFFER(other), TRUE);
    EXPECT_EQ(curbp, other);
    EXPECT_EQ(curwp->w_bufp, other);
    EXPECT_EQ(mainbp->b_nwnd, 0);
    EXPECT_EQ(other->b_nwnd, 1);
    // With b_nwnd down to 0 no pane holds the position any more, so the buffer itself must keep
    // the dot, offset, marks and column until it is shown again.
    EXPECT_EQ(mainbp->b_dotp, nth_line(1, mainbp));
    EXPECT_EQ(mainbp->b_doto, 2);
    EXPECT_EQ(mainbp->b_fcol, 9);
    EXPECT_EQ(curwp->w_dotp, other->b_linep);
    EXPECT_EQ(curwp->w_markp[0], nullptr);
    EXPECT_EQ(curwp->w_fcol, 0);
    EXPECT_EQ(curwp->w_flag & (WIN_FORCE | WIN_HARD | WIN_MODE), WIN_FORCE | WIN_HARD | WIN_MODE);
    check_positions();

    ASSERT_EQ(SWBUFFER(mainbp), TRUE);
    EXPECT_EQ(curwp->w_dotp, nth_line(1, mainbp));
    EXPECT_EQ(curwp->w_doto, 2);
    EXPECT_EQ(curwp->w_markp[0], nth_line(2, mainbp));
    EXPECT_EQ(curwp->w_marko[0], 4);
    EXPECT_EQ(curwp->w_markp[15], nth_line(0, mainbp));
    EXPECT_EQ(curwp->w_marko[15], 1);
    // Marks that were never set must come back null, not with values left over from the other
    // buffer.
    for (int i = 1; i < 15; ++i) EXPECT_EQ(curwp->w_markp[i], nullptr);
    EXPECT_EQ(curwp->w_fcol, 9);
    EXPECT_EQ(curwp->w_linep, mainbp->b_linep) << "the update reframes around the dot";
    EXPECT_EQ(other->b_nwnd, 0);
}

TEST_F(BufferTest, SwitchingToABufferShownElsewhereTakesThatPanesPositions)
{
    BUFFER* mainbp = curbp;
    set_text({"one", "two", "three"});
    WINDOW* upper = curwp;
    WINDOW* lower = split_pane();
    // Three panes now show the main buffer: upper and lower on the first screen and far on the
    // second. The count falls to 2 when lower leaves and is back at 3 when it returns.
    WINDOW* far = add_screen("SECOND", mainbp)->s_first_window;
    BUFFER* other = BFIND("other", TRUE, 0);
    make_current(lower);
    ASSERT_EQ(SWBUFFER(other), TRUE);
    EXPECT_EQ(mainbp->b_nwnd, 2);

    // The upper and far panes get different dots, offsets and columns, so the values that lower
    // receives tell which pane they were copied from.
    upper->w_dotp = nth_line(1, mainbp);
    upper->w_doto = 1;
    upper->w_fcol = 3;
    far->w_dotp = nth_line(2, mainbp);
    far->w_doto = 5;
    far->w_markp[2] = nth_line(0, mainbp);
    far->w_marko[2] = 2;
    far->w_fcol = 7;
    ASSERT_EQ(SWBUFFER(mainbp), TRUE);
    // The last screen with another pane on the buffer gives the positions.
    EXPECT_EQ(lower->w_dotp, far->w_dotp);
    EXPECT_EQ(lower->w_doto, 5);
    EXPECT_EQ(lower->w_markp[2], far->w_markp[2]);
    EXPECT_EQ(lower->w_marko[2], 2);
    EXPECT_EQ(lower->w_fcol, 7);
    EXPECT_EQ(mainbp->b_nwnd, 3);
    EXPECT_EQ(other->b_nwnd, 0);
}

std::vector<std::string> hook_log;
// Logs the name in curbp at the moment of the call, which shows more than the order of the hooks:
// the leave hook must still see the old buffer and the enter hook the new one.
int log_exit_hook(int, int)
{
    hook_log.push_back(std::string("leave ") + curbp->b_bname);
    return TRUE;
}
int log_enter_hook(int, int)
{
    hook_log.push_back(std::string("enter ") + curbp->b_bname);
    return TRUE;
}

TEST_F(BufferTest, SwitchingRunsTheLeaveHookThenTheEnterHook)
{
    // k_type tells which member of k_ptr is in use, so BIND_FUNCTION must go with fp, as
    // BIND_BUFFER goes with buf.
    exbhook.k_type = BIND_FUNCTION;
    exbhook.k_ptr.fp = log_exit_hook;
    bufhook.k_type = BIND_FUNCTION;
    bufhook.k_ptr.fp = log_enter_hook;
    hook_log.clear();
    ASSERT_EQ(SWBUFFER(BFIND("other", TRUE, 0)), TRUE);
    EXPECT_EQ(hook_log, (std::vector<std::string>{"leave main", "enter other"}));
}

TEST_F(BufferTest, ABufferNotYetReadReadsItsFileWhenFirstShown)
{
    // mkstemp writes the unique name over the X characters in place, so the template has to be a
    // writable array and not a pointer to a literal.
    char path[] = "/tmp/kavro-buffer-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "one\ntwo\n", 8), 8);
    close(fd);

    BUFFER* bp = BFIND("later", TRUE, 0);
    std::strcpy(bp->b_fname, path);
    // A false b_active marks a buffer whose file has not been read yet. SWBUFFER then reads
    // b_fname and sets the flag, and the dot ends on the first line read, not on the header.
    bp->b_active = FALSE;
    bp->b_mode |= MODE_VIEW;  // read without taking a lock
    ASSERT_EQ(SWBUFFER(bp), TRUE);
    EXPECT_EQ(bp->b_active, TRUE);
    EXPECT_EQ(buffer_lines(bp), (Lines{"one", "two"}));
    EXPECT_EQ(curwp->w_dotp, nth_line(0, bp));
    EXPECT_EQ(curwp->w_doto, 0);
    std::remove(path);
}

TEST_F(BufferTest, ClearingAChangedBufferAsksFirst)
{
    set_text({"keep", "me"});
    curbp->b_flag |= BUF_CHANGED;
    curwp->w_doto = 2;
    batch_set_input("n");
    EXPECT_EQ(BCLEAR(curbp), FALSE);
    EXPECT_EQ(buffer_lines(), (Lines{"keep", "me"}));
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);

    batch_set_input("y");
    // The mark is put on a line that clearing is about to release. It must be moved to the header
    // along with the dot, or the pane would keep a pointer to a freed line.
    curwp->w_markp[4] = nth_line(1);
    EXPECT_EQ(BCLEAR(curbp), TRUE);
    EXPECT_TRUE(buffer_lines().empty());
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);
    EXPECT_EQ(curwp->w_markp[4], curbp->b_linep);
    EXPECT_STREQ(curbp->b_bname, "main");

    // An invisible buffer is cleared without a question (no input is left to answer one).
    BUFFER* quiet = BFIND("quiet", TRUE, BUF_INVISIBLE);
    fill_buffer(quiet, {"x"});
    quiet->b_flag |= BUF_CHANGED;
    batch_set_input("");
    EXPECT_EQ(BCLEAR(quiet), TRUE);
    EXPECT_TRUE(buffer_lines(quiet).empty());
}

TEST_F(BufferTest, ClearingANarrowedBufferReleasesTheHiddenLines)
{
    BUFFER* bp = BFIND("narrow", TRUE, 0);
    fill_buffer(bp, {"a", "b", "c", "d", "e"});
    // Hide "a" above and "d", "e" below, as narrowing leaves them.
    LINE* header = bp->b_linep;
    // All four lines are looked up before any link changes, because "a", "d" and "e" can no longer
    // be reached from the header once the ring is closed around "b" and "c".
    LINE* a = nth_line(0, bp);
    LINE* c = nth_line(2, bp);
    LINE* d = nth_line(3, bp);
    LINE* e = nth_line(4, bp);
    // These two steps read lforw(a) to find "b", so they must come before the link of "a" is set
    // to null. The result is a visible ring of header, "b", "c" and back, with two null-ended
    // chains outside it: "a" alone, and "d" followed by "e".
    set_lforw(header, lforw(a));
    set_lback(lforw(a), header);
    set_lforw(a, nullptr);
    set_lforw(c, header);
    set_lback(header, c);
    set_lback(d, c);
    set_lforw(e, nullptr);
    // b_topline and b_botline are the only way left to reach the hidden chains. Clearing must
    // reset both to null together with BUF_NARROWED, or a later widening would link released lines
    // back in.
    bp->b_topline = a;
    bp->b_botline = d;
    bp->b_flag |= BUF_NARROWED;
    bp->b_dotp = c;
    ASSERT_EQ(buffer_lines(bp), (Lines{"b", "c"}));

    ASSERT_EQ(BCLEAR(bp), TRUE);
    EXPECT_TRUE(buffer_lines(bp).empty());
    EXPECT_EQ(bp->b_topline, nullptr);
    EXPECT_EQ(bp->b_botline, nullptr);
    EXPECT_FALSE(bp->b_flag & BUF_NARROWED);
    EXPECT_EQ(bp->b_dotp, bp->b_linep);
}

TEST_F(BufferTest, DestroyingIsRefusedWhileShownExecutingOrAListBuffer)
{
    BUFFER* bp = BFIND("victim", TRUE, 0);
    fill_buffer(bp, {"text"});
    take_messages();
    EXPECT_EQ(ZOTBUF(curbp), FALSE);
    // A nonzero b_exec means the buffer is being executed. The victim is in no pane, so this
    // refusal comes from b_exec alone, and the message list below confirms the reason for each of
    // the four refusals in order.
    bp->b_exec = 1;
    EXPECT_EQ(ZOTBUF(bp), FALSE);
    EXPECT_EQ(ZOTBUF(blistp), FALSE);
    EXPECT_EQ(ZOTBUF(slistp), FALSE);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{
                  "Buffer is being displayed", "%Can not kill an executing buffer",
                  "%Can not delete a list buffer", "%Can not delete a list buffer"}));
    bp->b_exec = 0;
    EXPECT_EQ(ZOTBUF(bp), TRUE);
    EXPECT_EQ(BFIND("victim", FALSE, 0), nullptr);
    EXPECT_EQ(buffer_names(), (std::vector<std::string>{"[Buffers]", "[Screens]", "main"}));

    // A changed buffer is destroyed only when the question is answered yes.
    BUFFER* changed = BFIND("changed", TRUE, 0);
    changed->b_flag |= BUF_CHANGED;
    batch_set_input("n");
    EXPECT_EQ(ZOTBUF(changed), FALSE);
    EXPECT_EQ(BFIND("changed", FALSE, 0), changed);
}

TEST_F(BufferTest, DestroyingABufferRemovesWhatWouldRunIt)
{
    BUFFER* macro = BFIND("[Macro 01]", TRUE, BUF_INVISIBLE);
    BUFFER* keep = BFIND("[Macro 02]", TRUE, BUF_INVISIBLE);
    int end = 0;
    while (keytab[end].k_type != BIND_NONE) ++end;
    // The three entries take slots end to end + 2, and slot end + 3 must still lie inside the
    // table, because scans of keytab stop at a BIND_NONE entry.
    ASSERT_LT(end + 3, NBINDS);
    const int codes[] = {0x4001, 0x4002, 0x4003};
    // The doomed buffer is bound first and last. Unbinding fills a hole with the last entry, so
    // removing 0x4001 can bring 0x4003 into the same slot, and a sweep that moved on without
    // looking at that slot again would miss it.
    BUFFER* targets[] = {macro, keep, macro};
    for (int i = 0; i < 3; ++i) {
        keytab[end + i].k_code = codes[i];
        keytab[end + i].k_type = BIND_BUFFER;
        keytab[end + i].k_ptr.buf = targets[i];
    }
    cmdhook.k_type = BIND_BUFFER;
    cmdhook.k_ptr.buf = macro;
    readhook.k_type = BIND_BUFFER;
    readhook.k_ptr.buf = keep;

    ASSERT_EQ(ZOTBUF(macro), TRUE);
    EXPECT_EQ(getbind(0x4001), nullptr);
    EXPECT_EQ(getbind(0x4003), nullptr);
    ASSERT_NE(getbind(0x4002), nullptr);
    EXPECT_EQ(getbind(0x4002)->k_ptr.buf, keep);
    for (int i = 0; i < NBINDS && keytab[i].k_type != BIND_NONE; ++i)
        EXPECT_FALSE(keytab[i].k_type == BIND_BUFFER && keytab[i].k_ptr.buf == macro);
    // A hook on the destroyed buffer becomes a call of NULLPROC, so it still holds something that
    // can be run, while a hook on another buffer keeps its target.
    EXPECT_EQ(cmdhook.k_type, BIND_FUNCTION);
    EXPECT_EQ(cmdhook.k_ptr.fp, NULLPROC);
    EXPECT_EQ(readhook.k_ptr.buf, keep);
    // This fixture does not restore keytab as the one in the binding tests does, so the surviving
    // key is removed by hand.
    UNBINDCHAR(0x4002);
}

TEST_F(BufferTest, TheDefaultBufferIsTheNextVisibleOneWrappingAround)
{
    EXPECT_EQ(GETDEFB(), nullptr) << "only invisible buffers besides main";
    BUFFER* a = BFIND("a", TRUE, 0);
    BUFFER* z = BFIND("z", TRUE, 0);
    BFIND("y", TRUE, BUF_INVISIBLE);
    // The list now reads "[Buffers]", "[Screens]", "a", "main", "y", "z". From main the search
    // skips the invisible "y" and finds "z".
    EXPECT_EQ(GETDEFB(), z) << "after main";
    // Only curbp moves, while the pane goes on showing main. That is enough for GETDEFB, but the
    // last line must put curbp back so that it agrees with the pane again.
    curbp = z;
    EXPECT_EQ(GETDEFB(), a) << "wraps to the head, skipping the invisible buffers";
    curbp = a;
    EXPECT_EQ(GETDEFB(), curwp->w_bufp);
    curbp = curwp->w_bufp;
}

TEST_F(BufferTest, NextBufferCyclesThroughVisibleBuffers)
{
    EXPECT_EQ(NEXTBUFFER(FALSE, 1), FALSE);
    EXPECT_STREQ(curbp->b_bname, "main");
    BFIND("a", TRUE, 0);
    BFIND("b", TRUE, 0);
    EXPECT_EQ(NEXTBUFFER(TRUE, 2), TRUE);
    EXPECT_STREQ(curbp->b_bname, "b") << "main, then a, then b";
    EXPECT_EQ(NEXTBUFFER(TRUE, 0), FALSE);
    EXPECT_EQ(NEXTBUFFER(TRUE, -1), FALSE);
    EXPECT_STREQ(curbp->b_bname, "b");
}

TEST_F(BufferTest, ChangedBuffersAreFoundUnlessInvisible)
{
    EXPECT_EQ(ANYCB(), FALSE);
    // The list buffer is invisible, so its changed flag must not count. The flag is cleared again
    // at the end because it was set by hand.
    blistp->b_flag |= BUF_CHANGED;
    EXPECT_EQ(ANYCB(), FALSE);
    BFIND("edited", TRUE, 0)->b_flag |= BUF_CHANGED;
    EXPECT_EQ(ANYCB(), TRUE);
    blistp->b_flag &= ~BUF_CHANGED;
}

TEST_F(BufferTest, NumbersAreRightAlignedInTheirField)
{
    // The width is a minimum, not a limit: 42 in width 7 gets five blanks in front, while 12345678
    // in width 7 takes all eight digits and widens the field.
    const struct
    {
        int width;
        long num;
        const char* want;
    } rows[] = {
        {7, 0, "      0"},         {7, 42, "     42"}, {7, 1234567, "1234567"},
        {7, 12345678, "12345678"}, {3, 7, "  7"},      {1, 0, "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.want);
        char buf[32];
        // Filling the buffer with X first means a missing terminator leaves stray characters that
        // the string comparison catches.
        std::memset(buf, 'X', sizeof(buf));
        FLONG_ASC(buf, r.width, r.num);
        EXPECT_STREQ(buf, r.want);
    }
}

TEST_F(BufferTest, TheBufferListColumns)
{
    gmode = MODE_EXACT;
    set_text({"hello", ""});
    curbp->b_flag |= BUF_CHANGED;
    curbp->b_mode = MODE_CMODE | MODE_VIEW;
    BUFFER* notes = BFIND("notes", TRUE, 0);
    std::strcpy(notes->b_fname, "/tmp/notes.txt");
    notes->b_active = FALSE;
    notes->b_mode = MODE_WRAP | MODE_REP;
    notes->b_flag |= BUF_TRUNCATED | BUF_NARROWED;
    BUFFER* blank = BFIND("blank", TRUE, 0);
    fill_buffer(blank, {""});
    // New buffers start with the global modes, here MODE_EXACT, so the mode is cleared to keep the
    // E in the Global Modes row only.
    blank->b_mode = 0;
    BUFFER* hidden = BFIND("hidden", TRUE, BUF_INVISIBLE);
    hidden->b_mode = 0;

    ASSERT_EQ(MAKELIST(FALSE), TRUE);
    // A size counts each line's characters plus one for its end: "hello" and an empty line give 6
    // + 1 = 7, and a single empty line gives 1. The first columns show @ for a buffer that has
    // been read and * for a changed one, and each mode letter has a fixed place among the ten
    // dots.
    const Lines want = {
        "ACTN   Modes       Size Buffer          File",
        "---- ---------  ------- --------------- ----",
        "     ...E......         Global Modes",
        "@    ..........       1 blank ",
        "@*   .C..V.....       7 main ",
        "  #< W........R       0 notes           /tmp/notes.txt",
    };
    EXPECT_EQ(buffer_lines(blistp), want);
    EXPECT_FALSE(blistp->b_flag & BUF_CHANGED);

    // With the argument the invisible buffers are listed too; "[Buffers]" counts what the list
    // holds at that moment.
    ASSERT_EQ(MAKELIST(TRUE), TRUE);
    // The 127 for "[Buffers]" is the size of the three lines already written when its own row is
    // built: two headings of 44 characters and the global row of 36, each plus one, so 45 + 45 +
    // 37.
    const Lines want_all = {
        "ACTN   Modes       Size Buffer          File",
        "---- ---------  ------- --------------- ----",
        "     ...E......         Global Modes",
        "@    ..........     127 [Buffers] ",
        "@    ..........       0 [Screens] ",
        "@    ..........       1 blank ",
        "@    ..........       0 hidden ",
        "@*   .C..V.....       7 main ",
        "  #< W........R       0 notes           /tmp/notes.txt",
    };
    EXPECT_EQ(buffer_lines(blistp), want_all);
    gmode = 0;
}

TEST_F(BufferTest, ListLinesAreCutAt127Characters)
{
    BUFFER* bp = BFIND("long", TRUE, 0);
    std::string name(300, 'f');
    std::strcpy(bp->b_fname, name.c_str());
    ASSERT_EQ(MAKELIST(FALSE), TRUE);
    Lines lines = buffer_lines(blistp);
    // Two heading lines, the global row, "long" and "main" make five, so index 3 is the row of
    // "long".
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].size(), 127u);
    // The file name starts at column 40, so 87 of its 300 characters fit before the cut at 127.
    EXPECT_EQ(lines[3].substr(0, 46), "@    ..........       0 long            ffffff");
}

TEST_F(BufferTest, UnmarkClearsTheChangedFlag)
{
    curbp->b_flag |= BUF_CHANGED;
    EXPECT_EQ(UNMARK(FALSE, 1), TRUE);
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
}

// The commands as a user reaches them: keys through the command loop.

TEST_F(BufferTest, SelectBufferCreatesAndShowsANewBuffer)
{
    gmode = MODE_WRAP;
    // The literal is split because a hex escape takes in every hex digit that follows: written as
    // one string, the "b" and "f" would become part of the escape instead of the command key and
    // the name.
    run_keys(
        "\x18"
        "bfresh\r");
    BUFFER* bp = BFIND("fresh", FALSE, 0);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(curbp, bp);
    EXPECT_EQ(curwp->w_bufp, bp);
    EXPECT_EQ(bp->b_mode, MODE_WRAP);
    EXPECT_TRUE(buffer_lines(bp).empty());
    gmode = 0;
}

TEST_F(BufferTest, DeleteBufferRefusesTheShownBufferAndDeletesAnother)
{
    BFIND("spare", TRUE, 0);
    take_messages();
    run_keys(
        "\x18"
        "kmain\r");
    EXPECT_NE(BFIND("main", FALSE, 0), nullptr);
    std::vector<std::string> messages = take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Buffer is being displayed");

    run_keys(
        "\x18"
        "kspare\r");
    EXPECT_EQ(BFIND("spare", FALSE, 0), nullptr);
}

TEST_F(BufferTest, NameBufferAsksAgainForANameInUse)
{
    BFIND("taken", TRUE, 0);
    // ESC ^N is name-buffer; "taken" is refused, so the second answer is used.
    run_keys(
        "\x1b\x0e"
        "taken\r"
        "renamed\r");
    EXPECT_STREQ(curbp->b_bname, "renamed");
    EXPECT_NE(BFIND("taken", FALSE, 0), nullptr);
    run_keys(
        "\x1b\x0e"
        "renamed\r");
    EXPECT_STREQ(curbp->b_bname, "renamed") << "its own name is accepted";
}

TEST_F(BufferTest, NextBufferKeyStaysWhenThereIsNoOther)
{
    run_keys("\x18x");
    EXPECT_STREQ(curbp->b_bname, "main");
    BFIND("other", TRUE, 0);
    run_keys("\x18x");
    EXPECT_STREQ(curbp->b_bname, "other");
}

}  // namespace

namespace {

TEST_F(BufferTest, ListBuffersKeyFillsTheListBuffer)
{
    BFIND("other", TRUE, 0);
    run_keys("\x18\x02");
    // The list is popped up over the screen, which leaves its closing rule in the buffer.
    const Lines want = {
        "ACTN   Modes       Size Buffer          File",
        "---- ---------  ------- --------------- ----",
        "     ..........         Global Modes",
        "@    ..........       0 main ",
        "@    ..........       0 other ",
        std::string(42, '-'),
    };
    EXPECT_EQ(buffer_lines(blistp), want);
}

}  // namespace
