// Line primitives and the kill ring: every text change keeps the positions of every pane on every
// screen and of buffers no pane shows pointing at the same text, and keeps the line ring whole;
// kills are stored in 250-byte chunks growing at both ends and read back in text order.
#include "line.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"

namespace {

using Lines = std::vector<std::string>;

// The text of kill buffer index, read chunk by chunk as the ring stores it.
std::string kill_contents(int index)
{
    // The first chunk starts at kskip and the last ends at kused; chunks between them are full.
    // After 251 appended bytes this reads 0 to 250 of one chunk and 0 to 1 of the next. When one
    // chunk is both first and last, both limits apply to it; an empty kill gives "".
    std::string text;
    for (KILL* kp = kbufh[index]; kp != nullptr; kp = kp->d_next) {
        int start = kp == kbufh[index] ? kskip[index] : 0;
        int end = kp == kbufp[index] ? kused[index] : KBLOCK;
        text.append(kp->d_chunk + start, static_cast<std::size_t>(end - start));
    }
    return text;
}

std::string current_kill()
{
    return kill_contents(kill_index);
}

int chunk_count(int index)
{
    int count = 0;
    for (KILL* kp = kbufh[index]; kp != nullptr; kp = kp->d_next) ++count;
    return count;
}

// Runs a command the way the command loop does, so that lastflag tells the next one about it.
int run_command(CommandFn fn, int f, int n)
{
    // A command leaves its flags in thisflag, so it is cleared first and handed on as lastflag
    // afterwards. YANK_POP depends on this to know whether a yank came just before it.
    thisflag = 0;
    int status = fn(f, n);
    lastflag = thisflag;
    return status;
}

void set_dot(WINDOW* wp, int line, int off)
{
    wp->w_dotp = nth_line(line);
    wp->w_doto = off;
}

struct Pos
{
    int line;  // index of the text line; the line count stands for the header
    int off;
};

int line_index(LINE* lp)
{
    // Counts from the first line and stops at lp or at the header, so the header itself gives the
    // number of lines. The ring walked is the current buffer's: a line of another buffer would
    // give that number too.
    int index = 0;
    for (LINE* p = lforw(curbp->b_linep); p != lp && p != curbp->b_linep; p = lforw(p)) ++index;
    return index;
}

Pos pos_of(LINE* lp, int off)
{
    return {line_index(lp), off};
}

void expect_pos(const char* what, LINE* lp, int off, Pos want)
{
    Pos got = pos_of(lp, off);
    EXPECT_EQ(got.line, want.line) << what << " line";
    EXPECT_EQ(got.off, want.off) << what << " offset";
}

// An editor with three panes on "main": curwp, a second pane below it and the pane of a second
// screen, so that fix-ups are checked across panes and screens.
class LineTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        lower = split_pane();
        other_screen = add_screen("SECOND", curbp)->s_first_window;
    }

    void TearDown() override
    {
        // Runs after every test of this fixture, so a broken ring or a position left on a freed
        // line is caught even where the test itself does not look for it.
        check_line_ring(curbp);
        check_positions();
    }

    // Sets the text, puts the current dot at dot, both other panes' dots at other and mark 0
    // of the current pane at mark.
    void prepare(const Lines& text, Pos dot, Pos other, Pos mark)
    {
        // The text is set first, because the positions are pointers to lines and must be taken
        // from the new ones.
        set_text(text);
        set_dot(curwp, dot.line, dot.off);
        set_dot(lower, other.line, other.off);
        set_dot(other_screen, other.line, other.off);
        curwp->w_markp[0] = nth_line(mark.line);
        curwp->w_marko[0] = mark.off;
    }

    void expect_positions(Pos dot, Pos other, Pos mark)
    {
        expect_pos("current dot", curwp->w_dotp, curwp->w_doto, dot);
        expect_pos("lower pane dot", lower->w_dotp, lower->w_doto, other);
        expect_pos("other screen dot", other_screen->w_dotp, other_screen->w_doto, other);
        expect_pos("mark 0", curwp->w_markp[0], curwp->w_marko[0], mark);
    }

    WINDOW* lower = nullptr;
    WINDOW* other_screen = nullptr;
};

struct InsertCase
{
    const char* name;
    Lines text;
    Pos dot;
    int n;
    Pos other;
    Pos mark;
    int status;
    Lines want;
    Pos want_dot;
    Pos want_other;
    Pos want_mark;
};

TEST_F(LineTest, InsertMovesPositionsAfterTheInsertionPoint)
{
    const std::string full(16, 'x');
    // The dot moves past the inserted text, other positions at the same point stay before it, and
    // later ones move by n: with 3 bytes put in at 1, offset 4 becomes 7 and 6 becomes 9. In the
    // end-of-buffer case the other panes stay on the header, whose index goes from 1 to 2 as a
    // line is added before it.
    const InsertCase cases[] = {
        {"other pane and mark at the point stay before the text",
         {"abcdef"},
         {0, 3},
         2,
         {0, 3},
         {0, 3},
         TRUE,
         {"abcZZdef"},
         {0, 5},
         {0, 3},
         {0, 3}},
        {"positions after the point move",
         {"abcdef"},
         {0, 1},
         3,
         {0, 4},
         {0, 6},
         TRUE,
         {"aZZZbcdef"},
         {0, 4},
         {0, 7},
         {0, 9}},
        {"positions before the point stay",
         {"abcdef"},
         {0, 4},
         1,
         {0, 2},
         {0, 0},
         TRUE,
         {"abcdZef"},
         {0, 5},
         {0, 2},
         {0, 0}},
        {"other lines are untouched",
         {"abc", "def"},
         {0, 0},
         1,
         {1, 1},
         {1, 3},
         TRUE,
         {"Zabc", "def"},
         {0, 1},
         {1, 1},
         {1, 3}},
        {"full line of 16 is reallocated",
         {full},
         {0, 16},
         1,
         {0, 8},
         {0, 16},
         TRUE,
         {full + "Z"},
         {0, 17},
         {0, 8},
         {0, 16}},
        {"at the end of the buffer: a new last line",
         {"abc"},
         {1, 0},
         3,
         {1, 0},
         {0, 2},
         TRUE,
         {"abc", "ZZZ"},
         {1, 3},
         {2, 0},
         {0, 2}},
        {"count 0 changes nothing",
         {"abc"},
         {0, 1},
         0,
         {0, 2},
         {0, 2},
         TRUE,
         {"abc"},
         {0, 1},
         {0, 2},
         {0, 2}},
        {"negative count fails",
         {"abc"},
         {0, 1},
         -2,
         {0, 2},
         {0, 2},
         FALSE,
         {"abc"},
         {0, 1},
         {0, 2},
         {0, 2}},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.text, c.dot, c.other, c.mark);
        // The lower pane's top line is the line being changed. When that line is reallocated, the
        // pane must be given the new one or it would point at freed memory.
        lower->w_linep = curwp->w_dotp;
        EXPECT_EQ(LINSERT(c.n, 'Z'), c.status);
        EXPECT_EQ(buffer_lines(), c.want);
        expect_positions(c.want_dot, c.want_other, c.want_mark);
        // With the dot on the header, the insertion makes a new line and the top line stays on the
        // header, so the comparison would not hold there.
        if (c.dot.line < static_cast<int>(c.text.size())) {
            EXPECT_EQ(lower->w_linep, nth_line(c.dot.line)) << "top line follows the line";
        }
        check_line_ring(curbp);
        check_positions();
    }
}

TEST_F(LineTest, GrownLinesAreRoundedToSixteenAndThenGrowInPlace)
{
    // Sixteen bytes fill the line's room exactly, so the next byte forces a new block, and 17
    // bytes round up to 32.
    prepare({std::string(16, 'x')}, {0, 16}, {0, 0}, {0, 0});
    ASSERT_EQ(lcapacity(nth_line(0)), 16);
    ASSERT_EQ(LINSERT(1, 'y'), TRUE);
    LINE* grown = nth_line(0);
    EXPECT_EQ(lcapacity(grown), 32);
    // 17 and 15 bytes make 32, the last length that fits. The same pointer afterwards shows that
    // no new block was taken.
    ASSERT_EQ(LINSERT(15, 'y'), TRUE);
    EXPECT_EQ(nth_line(0), grown) << "a line with room is not reallocated";
    EXPECT_EQ(llength(grown), 32);

    set_text({"abc"});
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 0;
    ASSERT_EQ(LINSERT(17, 'q'), TRUE);
    EXPECT_EQ(lcapacity(nth_line(1)), 32) << "a new last line is rounded up too";
    EXPECT_EQ(llength(nth_line(1)), 17);
}

TEST_F(LineTest, TypingIntoAVeryLongLineDoesNotReallocateEverySixteenCharacters)
{
    prepare({"end"}, {0, 0}, {0, 3}, {0, 3});
    // Growing by 16 bytes at a time would reallocate about 1250 times for 20000 characters.
    // Staying under 100 needs steps that grow with the line, which keeps the copying from becoming
    // quadratic.
    int reallocations = 0;
    for (int i = 0; i < 20000; ++i) {
        LINE* before = curwp->w_dotp;
        ASSERT_EQ(LINSERT(1, 'a' + i % 26), TRUE);
        // A changed dot line means the text went to a new block, and the comparison adds 0 or 1.
        reallocations += curwp->w_dotp != before;
    }
    EXPECT_LT(reallocations, 100);
    EXPECT_EQ(llength(curwp->w_dotp), 20003);
    expect_positions({0, 20000}, {0, 20003}, {0, 20003});
}

// One call of LREPLACE with the positions before and after it. The count is signed so that a
// negative one can be tried, and the text is a string with a length, so line break bytes can be
// part of it.
struct ReplaceCase
{
    const char* name;
    Lines text;
    Pos dot;
    long n;
    std::string replacement;
    Pos other;
    Pos mark;
    int status;
    Lines want;
    Pos want_dot;
    Pos want_other;
    Pos want_mark;
};

// Replacing bytes of a line: positions up to the start stay, those inside keep their place as far
// as the new text reaches, those after move with the text that follows; the dot ends after it.
TEST_F(LineTest, ReplaceChangesPartOfALineAndMovesPositionsWithTheText)
{
    // Fills a line's room, so the longer replacement must reallocate: 16 - 1 + 8 is 23 bytes.
    // Within a line, four bytes at offset 2 of "abcdefgh" replaced by "XY" leave offset 3 alone,
    // pull offset 5 back to the new end at 4, and turn offset 7 into 7 - 4 + 2 = 5.
    const std::string full(16, 'x');
    // clang-format off
    const ReplaceCase cases[] = {
        {"shorter: inside stays, after moves back", {"abcdefgh"}, {0, 2}, 4, "XY", {0, 3}, {0, 7},
         TRUE, {"abXYgh"}, {0, 4}, {0, 3}, {0, 5}},
        {"shorter: inside past the new text goes to its end, before stays", {"abcdefgh"}, {0, 2}, 4,
         "XY", {0, 5}, {0, 1}, TRUE, {"abXYgh"}, {0, 4}, {0, 4}, {0, 1}},
        {"shorter: right after the replaced bytes moves with the text", {"abcdefgh"}, {0, 2}, 4,
         "XY", {0, 6}, {0, 8}, TRUE, {"abXYgh"}, {0, 4}, {0, 4}, {0, 6}},
        {"equal: nothing else moves", {"abcdef"}, {0, 1}, 3, "XYZ", {0, 2}, {0, 4}, TRUE,
         {"aXYZef"}, {0, 4}, {0, 2}, {0, 4}},
        {"longer: at the start stays before, after moves on", {"abcdef"}, {0, 1}, 2, "WXYZ",
         {0, 1}, {0, 3}, TRUE, {"aWXYZdef"}, {0, 5}, {0, 1}, {0, 5}},
        {"longer past the line's room: reallocated", {full}, {0, 4}, 1, "12345678", {0, 10},
         {0, 4}, TRUE, {"xxxx12345678" + std::string(11, 'x')}, {0, 12}, {0, 17}, {0, 4}},
        {"no bytes: an insertion", {"abcdef"}, {0, 3}, 0, "ZZ", {0, 3}, {0, 4}, TRUE,
         {"abcZZdef"}, {0, 5}, {0, 3}, {0, 6}},
        {"no text: a deletion", {"abcdef"}, {0, 1}, 3, "", {0, 2}, {0, 5}, TRUE, {"aef"}, {0, 1},
         {0, 1}, {0, 2}},
        {"to the end of the line", {"abc", "def"}, {0, 1}, 2, "Q", {1, 1}, {0, 3}, TRUE,
         {"aQ", "def"}, {0, 2}, {1, 1}, {0, 2}},
        {"line break bytes are text", {"abc"}, {0, 1}, 1, "\r\r", {0, 3}, {0, 0}, TRUE,
         {"a\r\rc"}, {0, 3}, {0, 4}, {0, 0}},
        {"past the line end fails", {"abc", "def"}, {0, 1}, 3, "X", {0, 2}, {1, 0}, FALSE,
         {"abc", "def"}, {0, 1}, {0, 2}, {1, 0}},
        {"negative count fails", {"abc"}, {0, 1}, -1, "X", {0, 2}, {0, 3}, FALSE, {"abc"},
         {0, 1}, {0, 2}, {0, 3}},
        {"at the end of the buffer fails", {"abc"}, {1, 0}, 0, "X", {0, 2}, {0, 3}, FALSE,
         {"abc"}, {1, 0}, {0, 2}, {0, 3}},
    };
    // clang-format on
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.text, c.dot, c.other, c.mark);
        lower->w_linep = curwp->w_dotp;
        // Cleared after the setup, so that the flag checked below can come only from this call. A
        // refused replacement must leave the buffer unmodified, while a successful one marks it
        // even when the length stays the same.
        curbp->b_flag &= ~BUF_CHANGED;
        EXPECT_EQ(LREPLACE(c.n, c.replacement), c.status);
        EXPECT_EQ(buffer_lines(), c.want);
        expect_positions(c.want_dot, c.want_other, c.want_mark);
        EXPECT_EQ(static_cast<bool>(curbp->b_flag & BUF_CHANGED), c.status == TRUE);
        if (c.dot.line < static_cast<int>(c.text.size())) {
            EXPECT_EQ(lower->w_linep, nth_line(c.dot.line)) << "top line follows the line";
        }
        check_line_ring(curbp);
        check_positions();
    }

    prepare({"abc"}, {0, 0}, {0, 0}, {0, 0});
    // The mode bit is taken off again before the text is checked, so view mode does not outlast
    // this part of the test.
    curbp->b_mode |= MODE_VIEW;
    EXPECT_NE(LREPLACE(1, "X"), TRUE);
    curbp->b_mode &= ~MODE_VIEW;
    EXPECT_EQ(buffer_lines(), Lines{"abc"});
}

TEST_F(LineTest, InsertMarksTheBufferChangedAndAsksForRedraw)
{
    set_text({"abc"});
    // Clears requests left by the setup, so the flags compared below come from the one insertion.
    for (WINDOW* wp : {curwp, lower, other_screen}) wp->w_flag = 0;
    ASSERT_EQ(LINSERT(1, 'a'), TRUE);
    EXPECT_TRUE(curbp->b_flag & BUF_CHANGED);
    // Three panes show the buffer, so each is redrawn whole, and the mode lines show the change.
    for (WINDOW* wp : {curwp, lower, other_screen}) EXPECT_EQ(wp->w_flag, WIN_HARD | WIN_MODE);
}

struct NewlineCase
{
    const char* name;
    Lines text;
    Pos dot;
    Pos other;
    Pos mark;
    Lines want;
    Pos want_dot;
    Pos want_other;
    Pos want_mark;
};

TEST_F(LineTest, NewlineSplitsAndMovesPositionsToTheirHalf)
{
    // Positions at or after the split go to the second half, less the split offset: at split 3,
    // offset 3 becomes 0 and 6 becomes 3 on the next line. This differs from an insertion, where
    // another position exactly at the point stays before the new text.
    const NewlineCase cases[] = {
        {"split in the middle",
         {"abcdef"},
         {0, 2},
         {0, 4},
         {0, 1},
         {"ab", "cdef"},
         {1, 0},
         {1, 2},
         {0, 1}},
        {"other pane at the split point goes to the second half",
         {"abcdef"},
         {0, 3},
         {0, 3},
         {0, 6},
         {"abc", "def"},
         {1, 0},
         {1, 0},
         {1, 3}},
        {"at offset 0 an empty line comes before",
         {"abc", "def"},
         {1, 0},
         {1, 2},
         {0, 1},
         {"abc", "", "def"},
         {2, 0},
         {2, 2},
         {0, 1}},
        {"at the end of the line an empty line follows",
         {"abc"},
         {0, 3},
         {0, 1},
         {0, 3},
         {"abc", ""},
         {1, 0},
         {0, 1},
         {1, 0}},
    };
    for (const NewlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.text, c.dot, c.other, c.mark);
        // The split puts the start of the text into a new line before this one and leaves the rest
        // here. The dot's pointer therefore stays the same while its line index goes up by one.
        LINE* unchanged = curwp->w_dotp;
        ASSERT_EQ(LNEWLINE(), TRUE);
        EXPECT_EQ(buffer_lines(), c.want);
        EXPECT_EQ(curwp->w_dotp, unchanged) << "the dot's line keeps its record";
        expect_positions(c.want_dot, c.want_other, c.want_mark);
        check_line_ring(curbp);
        check_positions();
    }
}

// One deletion: a positive n deletes forward from the dot, a negative one backward. The expected
// kill reads in text order for both directions, with "\r" for a line end.
struct DeleteCase
{
    const char* name;
    Lines text;
    Pos dot;
    long n;
    Pos other;
    Pos mark;
    int status;
    Lines want;
    std::string kill;
    Pos want_dot;
    Pos want_other;
    Pos want_mark;
};

TEST_F(LineTest, DeleteFixesPositionsAndKillsInTextOrder)
{
    // A line end counts as one byte: six bytes from offset 1 of "ab", "cd", "ef" are "b", a line
    // end, "cd", a line end and "e", which leaves "af". Positions inside the deleted text fall to
    // where it began, and later ones follow their text. Passing the end of a non-empty last line
    // uses up one of the count but deletes nothing, so -2 from the end of "ab" removes just "b".
    const DeleteCase cases[] = {
        {"forward within a line",
         {"abcdef"},
         {0, 1},
         3,
         {0, 5},
         {0, 2},
         TRUE,
         {"aef"},
         "bcd",
         {0, 1},
         {0, 2},
         {0, 1}},
        {"forward across line ends",
         {"ab", "cd", "ef"},
         {0, 1},
         6,
         {2, 1},
         {1, 1},
         TRUE,
         {"af"},
         "b\rcd\re",
         {0, 1},
         {0, 1},
         {0, 1}},
        {"backward within a line",
         {"abcdef"},
         {0, 5},
         -3,
         {0, 6},
         {0, 3},
         TRUE,
         {"abf"},
         "cde",
         {0, 2},
         {0, 3},
         {0, 2}},
        {"backward 3 from offset 2 joins with the line before",
         {"xy", "abcd"},
         {1, 2},
         -3,
         {1, 3},
         {0, 1},
         TRUE,
         {"xycd"},
         "\rab",
         {0, 2},
         {0, 3},
         {0, 1}},
        {"forward at the end of the buffer fails",
         {"ab"},
         {1, 0},
         1,
         {0, 1},
         {0, 1},
         FALSE,
         {"ab"},
         "",
         {1, 0},
         {0, 1},
         {0, 1}},
        {"backward at the start of the buffer fails",
         {"ab"},
         {0, 0},
         -1,
         {0, 1},
         {0, 1},
         FALSE,
         {"ab"},
         "",
         {0, 0},
         {0, 1},
         {0, 1}},
        {"forward stops at the end, keeping what it deleted",
         {"ab", ""},
         {0, 1},
         5,
         {0, 2},
         {0, 0},
         FALSE,
         {"a"},
         "b\r",
         {0, 1},
         {0, 1},
         {0, 0}},
        {"the line end after an empty last line removes it",
         {"ab", ""},
         {1, 0},
         1,
         {1, 0},
         {1, 0},
         TRUE,
         {"ab"},
         "\r",
         {1, 0},
         {1, 0},
         {1, 0}},
        {"the line end after a non-empty last line changes nothing",
         {"ab"},
         {0, 2},
         1,
         {0, 1},
         {0, 2},
         TRUE,
         {"ab"},
         "",
         {0, 2},
         {0, 1},
         {0, 2}},
        {"backward from the end of the buffer over a non-empty last line",
         {"ab"},
         {1, 0},
         -2,
         {0, 2},
         {0, 0},
         TRUE,
         {"a"},
         "b",
         {0, 1},
         {0, 1},
         {0, 0}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.text, c.dot, c.other, c.mark);
        // Starts an empty kill, so what is read back below was put there by this one deletion. In
        // the case that runs into the end of the buffer, the status is FALSE although "b\r" has
        // already been deleted and killed.
        NEXT_KILL();
        EXPECT_EQ(LDELETE(c.n, TRUE), c.status);
        EXPECT_EQ(buffer_lines(), c.want);
        EXPECT_EQ(current_kill(), c.kill);
        expect_positions(c.want_dot, c.want_other, c.want_mark);
        check_line_ring(curbp);
        check_positions();
    }
}

TEST_F(LineTest, DeleteWithoutKillFlagLeavesTheKillAlone)
{
    prepare({"abcdef"}, {0, 0}, {0, 0}, {0, 0});
    NEXT_KILL();
    // The kill holds a known byte first. If the deletion killed its text in spite of the FALSE,
    // the kill would read "kabc".
    ASSERT_EQ(KINSERT('k'), TRUE);
    ASSERT_EQ(LDELETE(3, FALSE), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"def"});
    EXPECT_EQ(current_kill(), "k");
}

// A line's length and room are kept in one word and, past the 4-byte step of the length, a count
// in the room itself: every pair reads back as it was set, the text before the count untouched.
TEST_F(LineTest, LengthAndRoomReadBackAsSet)
{
    struct Case
    {
        int used;
        long long capacity;
        long long room;  // what lcapacity gives: the capacity rounded up to 4
    };
    // The room is the capacity rounded up to a multiple of 4: 9 gives 12 and 250 gives 252. The
    // rows cover lengths on and off such a step, with and without room left over, since the count
    // is kept elsewhere when there is further room.
    const Case cases[] = {
        {0, 0, 0},    {1, 1, 4},    {3, 4, 4},       {4, 4, 4},
        {4, 8, 8},    {5, 8, 8},    {5, 9, 12},      {0, 64, 64},
        {17, 32, 32}, {16, 32, 32}, {200, 250, 252}, {1000, 100000, 100000},
    };
    // A single block big enough for the largest row serves for all of them, so wherever set_lsize
    // keeps the count, it stays inside allocated memory.
    constexpr long long block_room = 100000;
    LINE* lp = LALLOC(static_cast<int>(block_room));
    ASSERT_NE(lp, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.used) + " bytes in a room of " + std::to_string(c.capacity));
        std::string text(static_cast<std::size_t>(c.used), 'a');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        // The text goes in before the size is set. The varied letters then show any byte that
        // storing the count has overwritten.
        std::memcpy(lp->l_text, text.data(), text.size());
        set_lsize(lp, c.used, c.capacity);
        EXPECT_EQ(llength(lp), c.used);
        EXPECT_EQ(lcapacity(lp), c.room);
        EXPECT_EQ(std::string(lp->l_text, text.size()), text);
        // A shorter length within the same room keeps the room.
        if (c.used > 0) {
            // Taking off one byte can cross a 4-byte step, as from 5 to 4 or 17 to 16, where the
            // place of the count changes. The room must still read back the same.
            set_llength(lp, c.used - 1);
            EXPECT_EQ(llength(lp), c.used - 1);
            EXPECT_EQ(lcapacity(lp), c.room);
        }
    }
    // Freed as a ring of its own, with the room its block has.
    set_lsize(lp, 0, block_room);
    set_lforw(lp, lp);
    set_lback(lp, lp);
    LFREE(lp);
}

// Every primitive that changes a line within its room keeps the line where it is and its room as
// it was, although the new text may cover where the count of further room was kept.
TEST_F(LineTest, ChangesInPlaceKeepTheRoom)
{
    struct Case
    {
        const char* name;
        int doto;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // act on the current dot.
        int (*change)();
        std::string want;  // the changed line's text, from "abcdefgh"
    };
    // The longest result is 21 bytes, so every change fits in the room of 48 made below and has no
    // reason to reallocate. After the split the original line holds the second half, hence "defgh"
    // and not "abc".
    const Case cases[] = {
        {"insertion in the middle", 2, [] { return LINSERT(9, 'y'); }, "abyyyyyyyyycdefgh"},
        {"insertion at the end", 8, [] { return LINSERT(13, 'y'); }, "abcdefghyyyyyyyyyyyyy"},
        {"deletion forward", 1, [] { return LDELETE(3, FALSE); }, "aefgh"},
        {"deletion backward", 4, [] { return LDELETE(-2, FALSE); }, "abefgh"},
        {"replacement by longer text", 0, [] { return LREPLACE(2, "ABCDEFGHIJK"); },
         "ABCDEFGHIJKcdefgh"},
        {"replacement by shorter text", 3, [] { return LREPLACE(4, "z"); }, "abczh"},
        {"a join of the next line", 8, [] { return LDELETE(1, FALSE); }, "abcdefghtail"},
        {"a split, the start going to a new line", 3, [] { return LNEWLINE(); }, "defgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare({"abcdefgh", "tail"}, {0, 8}, {1, 0}, {1, 0});
        // Room made by growing past it: 8 + 25 bytes take a block of 48, then back to 8 bytes.
        ASSERT_EQ(LINSERT(25, 'x'), TRUE);
        ASSERT_EQ(LDELETE(-25, FALSE), TRUE);
        LINE* lp = nth_line(0);
        const long long room = lcapacity(lp);
        // If the room were not 48 here, the cases would not test a change in place, so the test
        // stops at this point.
        ASSERT_EQ(room, 48);
        curwp->w_dotp = lp;
        curwp->w_doto = c.doto;
        ASSERT_EQ(c.change(), TRUE);
        EXPECT_EQ(lcapacity(lp), room);
        // Reads through the saved pointer and not through the line's index, because the split
        // moves this line to index 1.
        EXPECT_EQ(std::string(lp->l_text, static_cast<std::size_t>(llength(lp))), c.want);
        EXPECT_EQ(lback(lforw(lp)), lp) << "the line is still in the ring";
        check_line_ring(curbp);
        check_positions();
    }
}

TEST_F(LineTest, JoiningLinesMovesPositionsOfTheSecondLine)
{
    // The first line has room after an insertion past its 4-byte step (size 16), so the join
    // happens in place; a line made to measure has none, so both lines are replaced by a new one.
    for (bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "in place" : "reallocated");
        prepare({"abc", "defgh", "z"}, {0, 3}, {1, 2}, {1, 5});
        // Five bytes make the line grow to a room of 16, and taking two back restores "abc"
        // without giving up the room. The joined text needs 8 bytes, so it fits. The untouched
        // three-byte line has no such room.
        if (in_place) {
            ASSERT_EQ(LINSERT(2, 'X'), TRUE);
            ASSERT_EQ(LDELETE(-2, FALSE), TRUE);
            ASSERT_EQ(lcapacity(nth_line(0)), 16);
        }
        LINE* first = nth_line(0);
        // The lower pane starts at the line that the join removes, so its top line has to move to
        // the joined one in both ways of joining.
        lower->w_linep = nth_line(1);
        ASSERT_EQ(LDELNEWLINE(), TRUE);
        EXPECT_EQ(buffer_lines(), (Lines{"abcdefgh", "z"}));
        EXPECT_EQ(nth_line(0) == first, in_place);
        // Positions on the second line are raised by the length of the first: offset 2 becomes 3 +
        // 2 = 5 and offset 5 becomes 8. The dot at the join stays at 3.
        expect_positions({0, 3}, {0, 5}, {0, 8});
        EXPECT_EQ(lower->w_linep, nth_line(0));
        check_line_ring(curbp);
        check_positions();
    }
}

TEST_F(LineTest, FreeingALineMovesEveryPositionToTheNextLine)
{
    prepare({"abc", "def", "ghi"}, {1, 2}, {1, 3}, {1, 1});
    lower->w_linep = nth_line(1);
    // The three offsets on the freed line, 2, 3 and 1, all become 0 of the line after it. That
    // line now has index 1, so the expected index does not change although the pointers do.
    LFREE(nth_line(1));
    EXPECT_EQ(buffer_lines(), (Lines{"abc", "ghi"}));
    expect_positions({1, 0}, {1, 0}, {1, 0});
    EXPECT_EQ(lower->w_linep, nth_line(1));

    // The last line: positions move to the header, the end of the buffer.
    LFREE(nth_line(1));
    // Once "ghi" has gone, one line is left and index 1 stands for the header.
    expect_positions({1, 0}, {1, 0}, {1, 0});
    EXPECT_EQ(curwp->w_dotp, curbp->b_linep);
}

TEST_F(LineTest, SavedPositionsOfABufferNoPaneShowsAreMoved)
{
    BUFFER* hidden = BFIND("hidden", TRUE, 0);
    ASSERT_NE(hidden, nullptr);
    fill_buffer(hidden, {"one", "two", "three"});
    // No pane shows this buffer, so its dot and marks live in the buffer record. They have to be
    // fixed there, or they would point at freed memory when the buffer is shown again.
    hidden->b_dotp = nth_line(1, hidden);
    hidden->b_doto = 2;
    hidden->b_markp[3] = nth_line(1, hidden);
    hidden->b_marko[3] = 3;
    // This mark is on a line that is not freed. It must keep its pointer and offset, and just its
    // index goes from 2 to 1.
    hidden->b_markp[15] = nth_line(2, hidden);
    hidden->b_marko[15] = 1;
    LFREE(nth_line(1, hidden));
    EXPECT_EQ(buffer_lines(hidden), (Lines{"one", "three"}));
    EXPECT_EQ(hidden->b_dotp, nth_line(1, hidden));
    EXPECT_EQ(hidden->b_doto, 0);
    EXPECT_EQ(hidden->b_markp[3], nth_line(1, hidden));
    EXPECT_EQ(hidden->b_marko[3], 0);
    EXPECT_EQ(hidden->b_markp[15], nth_line(1, hidden));
    EXPECT_EQ(hidden->b_marko[15], 1);
    check_line_ring(hidden);

    // Clearing it frees every line through the same fix-up, leaving everything on the header.
    ASSERT_EQ(BCLEAR(hidden), TRUE);
    EXPECT_TRUE(buffer_lines(hidden).empty());
    EXPECT_EQ(hidden->b_dotp, hidden->b_linep);
    check_line_ring(hidden);
}

TEST_F(LineTest, ChangingRoutinesRefuseInViewMode)
{
    set_text({"abc", "def"});
    curbp->b_mode |= MODE_VIEW;
    set_dot(curwp, 0, 1);
    // The calls run one after another on the same text and dot. This works because a refused call
    // changes nothing, which the checks after them confirm for the text and the changed flag.
    EXPECT_EQ(LINSERT(1, 'x'), FALSE);
    EXPECT_EQ(LNEWLINE(), FALSE);
    EXPECT_EQ(LDELETE(2, TRUE), FALSE);
    EXPECT_EQ(LDELETE(-2, TRUE), FALSE);
    EXPECT_EQ(LDELNEWLINE(), FALSE);
    EXPECT_EQ(LINSTR("xy"), FALSE);
    EXPECT_EQ(LOVER("xy"), FALSE);
    EXPECT_EQ(INSSPACE(FALSE, 2), FALSE);
    EXPECT_EQ(buffer_lines(), (Lines{"abc", "def"}));
    EXPECT_FALSE(curbp->b_flag & BUF_CHANGED);
}

struct StringCase
{
    const char* name;
    Lines text;
    Pos dot;
    bool overwrite;
    // A C string, so that the null pointer can be one of the cases: it inserts nothing and still
    // succeeds.
    const char* s;
    Lines want;
    Pos want_dot;
};

TEST_F(LineTest, StringsInsertAndOverwriteWithCarriageReturnsSplitting)
{
    // Overwriting keeps what stands after it in its column. At offset 1 a tab reaches to column 8,
    // so "X" goes in before it and the tab shrinks. At offset 7 the tab is one column wide, so "X"
    // takes its place.
    const StringCase cases[] = {
        {"insert", {"ad"}, {0, 1}, false, "bc", {"abcd"}, {0, 3}},
        {"insert with a line break", {"ad"}, {0, 1}, false, "b\rc", {"ab", "cd"}, {1, 1}},
        {"null string", {"ad"}, {0, 1}, false, nullptr, {"ad"}, {0, 1}},
        {"overwrite", {"abcdef"}, {0, 1}, true, "XY", {"aXYdef"}, {0, 3}},
        {"overwrite past the end extends", {"ab"}, {0, 1}, true, "XYZ", {"aXYZ"}, {0, 4}},
        {"overwrite with a line break", {"abcdef"}, {0, 1}, true, "X\rY", {"aX", "Ydef"}, {1, 1}},
        {"a tab is kept unless at a tab stop", {"a\tb"}, {0, 1}, true, "X", {"aX\tb"}, {0, 2}},
        {"a tab at offset 7 is overwritten",
         {"1234567\tb"},
         {0, 7},
         true,
         "X",
         {"1234567Xb"},
         {0, 8}},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.text, c.dot, c.dot, c.dot);
        EXPECT_EQ(c.overwrite ? LOVER(c.s) : LINSTR(c.s), TRUE);
        EXPECT_EQ(buffer_lines(), c.want);
        expect_pos("dot", curwp->w_dotp, curwp->w_doto, c.want_dot);
        check_line_ring(curbp);
        check_positions();
    }
}

TEST_F(LineTest, InsertSpaceLeavesTheDotBeforeTheSpaces)
{
    prepare({"ab"}, {0, 1}, {0, 2}, {0, 0});
    // The dot stays at 1 in front of the three spaces, while the other panes' position after the
    // point moves from 2 to 5.
    ASSERT_EQ(INSSPACE(TRUE, 3), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"a   b"});
    expect_positions({0, 1}, {0, 5}, {0, 0});
}

TEST_F(LineTest, CurrentLineTextIsCutAt127)
{
    set_text({std::string(200, 'q'), "short"});
    // The text comes back in a form that holds at most 127 characters, so a longer line is cut
    // without an error. On the header, which has no text, the result is empty.
    EXPECT_EQ(std::string(GETCTEXT()), std::string(127, 'q'));
    set_dot(curwp, 1, 0);
    EXPECT_STREQ(GETCTEXT(), "short");
    curwp->w_dotp = curbp->b_linep;
    EXPECT_STREQ(GETCTEXT(), "");
}

struct PutTextCase
{
    const char* name;
    Lines text;
    int line;
    const char* s;
    Lines want;
    std::string kill;
    int want_line;
};

TEST_F(LineTest, ReplacingTheCurrentLineKillsTheOldText)
{
    const PutTextCase cases[] = {
        {"a middle line", {"a", "old", "z"}, 1, "new", {"a", "new", "z"}, "old\r", 1},
        {"with a line break", {"a", "old", "z"}, 1, "x\ry", {"a", "x", "y", "z"}, "old\r", 2},
        {"the last line adds no empty line", {"a", "old"}, 1, "new", {"a", "new"}, "old\r", 1},
        {"the only line", {"old"}, 0, "", {""}, "old\r", 0},
    };
    for (const PutTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.text, {c.line, 2}, {c.line, 1}, {0, 0});
        // Says that the command before was not a kill, so the old text starts a kill of its own
        // and is not added to the one of the round before.
        lastflag = 0;
        EXPECT_EQ(PUTCTEXT(c.s), TRUE);
        EXPECT_EQ(buffer_lines(), c.want);
        EXPECT_EQ(current_kill(), c.kill);
        expect_pos("dot", curwp->w_dotp, curwp->w_doto, {c.want_line, 0});
        check_line_ring(curbp);
        check_positions();
    }
}

TEST_F(LineTest, AddLineAppendsAndSetsASavedDotAtTheEnd)
{
    BUFFER* bp = BFIND("list", TRUE, BUF_INVISIBLE);
    // The saved dot starts on the header. The first added line must bring it to that line, and
    // later lines must leave it there, so a list is shown from its top.
    ASSERT_EQ(bp->b_dotp, bp->b_linep);
    ASSERT_EQ(ADDLINE(bp, "first"), TRUE);
    ASSERT_EQ(ADDLINE(bp, ""), TRUE);
    ASSERT_EQ(ADDLINE(bp, "third"), TRUE);
    EXPECT_EQ(buffer_lines(bp), (Lines{"first", "", "third"}));
    EXPECT_EQ(bp->b_dotp, nth_line(0, bp));
    EXPECT_FALSE(bp->b_flag & BUF_CHANGED);
    check_line_ring(bp);
}

// Kill ring.

struct ChunkCase
{
    const char* name;
    int appended;
    int prepended;
};

// Lengths just below, at and just above one chunk, and one past two chunks, are tried at either
// end, where an error of one byte in kskip or kused would show.
TEST(KillRing, ChunksOf250GrowAtBothEnds)
{
    start_editor();
    const ChunkCase cases[] = {
        {"249 appended", 249, 0},  {"250 appended", 250, 0},  {"251 appended", 251, 0},
        {"501 appended", 501, 0},  {"249 prepended", 0, 249}, {"250 prepended", 0, 250},
        {"251 prepended", 0, 251}, {"501 prepended", 0, 501}, {"both ends", 260, 490},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        NEXT_KILL();
        ASSERT_EQ(kbufh[kill_index], nullptr);
        // Interleave the two ends, so that each end grows while the other holds text.
        std::deque<char> want;
        // Both ends take a byte in turn until each has its count. The deque grows the same way, so
        // it holds the expected text in order without using any of the kill code.
        for (int i = 0; i < c.appended || i < c.prepended; ++i) {
            if (i < c.appended) {
                char ch = static_cast<char>('a' + i % 26);
                ASSERT_EQ(KINSERT(ch), TRUE);
                want.push_back(ch);
            }
            if (i < c.prepended) {
                char ch = static_cast<char>('A' + i % 26);
                ASSERT_EQ(KPREPEND(ch), TRUE);
                want.push_front(ch);
            }
        }
        EXPECT_EQ(current_kill(), std::string(want.begin(), want.end()));
        // The two ends fill chunks of their own and do not share one, so each count is rounded up
        // by itself: 260 and 490 bytes take 2 + 2 = 4 chunks.
        int chunks = (c.appended + KBLOCK - 1) / KBLOCK + (c.prepended + KBLOCK - 1) / KBLOCK;
        EXPECT_EQ(chunk_count(kill_index), chunks);
    }
}

TEST(KillRing, ExactlyOneChunkHolds250)
{
    start_editor();
    NEXT_KILL();
    for (int i = 0; i < KBLOCK; ++i) ASSERT_EQ(KINSERT('x'), TRUE);
    // At exactly 250 bytes the first chunk is still the last one and is full. The next chunk is
    // made when byte 251 comes, not before, so no empty chunk hangs at the end.
    EXPECT_EQ(kbufh[kill_index], kbufp[kill_index]);
    EXPECT_EQ(kused[kill_index], KBLOCK);
    ASSERT_EQ(KINSERT('y'), TRUE);
    EXPECT_NE(kbufh[kill_index], kbufp[kill_index]);
    EXPECT_EQ(kused[kill_index], 1);
    KDELETE();
    EXPECT_EQ(kbufh[kill_index], nullptr);
    EXPECT_EQ(kbufp[kill_index], nullptr);
    EXPECT_EQ(kskip[kill_index], 0);
    // An empty kill has the same kused as a full chunk, so the next byte asks for a new chunk in
    // both states.
    EXPECT_EQ(kused[kill_index], KBLOCK);
    EXPECT_EQ(current_kill(), "");
}

TEST(KillRing, MixedForwardAndBackwardDeletionsReadInTextOrder)
{
    start_editor();
    set_text({"0123456789"});
    NEXT_KILL();
    curwp->w_doto = 5;
    // Backward deletions go to the front of the kill and forward ones to its end: "34", then
    // "3456", "0123456" and "01234567". The dot moves back with the backward ones, from 5 to 3 and
    // then to 0.
    ASSERT_EQ(LDELETE(-2, TRUE), TRUE);  // "34"
    ASSERT_EQ(LDELETE(2, TRUE), TRUE);   // "56"
    ASSERT_EQ(LDELETE(-3, TRUE), TRUE);  // "012"
    ASSERT_EQ(LDELETE(1, TRUE), TRUE);   // "7"
    EXPECT_EQ(current_kill(), "01234567");
    EXPECT_EQ(buffer_lines(), Lines{"89"});
    EXPECT_STREQ(GETKILL(), "01234567");
}

TEST(KillRing, KillTextForVariablesIsCutAt127)
{
    start_editor();
    NEXT_KILL();
    EXPECT_STREQ(GETKILL(), "");
    // 300 bytes fill more than one chunk, and the returned text must still stop after 127 of them.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(KINSERT('a' + i % 26), TRUE);
    std::string want;
    for (int i = 0; i < 127; ++i) want += static_cast<char>('a' + i % 26);
    EXPECT_EQ(std::string(GETKILL()), want);
}

TEST(KillRing, SeventeenKillsReuseTheOldestBuffer)
{
    start_editor();
    for (int i = 0; i < 17; ++i) {
        NEXT_KILL();
        ASSERT_EQ(KINSERT('a' + i), TRUE);
    }
    // Goes back from the newest kill, "q", to older ones; "a" would be 16 steps back. Adding NRING
    // before the subtraction keeps the index from going below zero where the ring wraps.
    for (int back = 0; back < NRING; ++back)
        EXPECT_EQ(kill_contents((kill_index + NRING - back) % NRING),
                  std::string(1, static_cast<char>('a' + 16 - back)));
}

// Starts from the single line "text" and checks the line ring and all positions after each test,
// since a yank and a yank-pop insert and delete across line ends.
class YankTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        set_text({"text"});
    }
    void TearDown() override
    {
        check_line_ring(curbp);
        check_positions();
    }

    // Starts a new kill holding text.
    void kill(const std::string& text)
    {
        NEXT_KILL();
        // On failure ASSERT_EQ returns from this helper only, and the calling test goes on.
        for (char c : text) ASSERT_EQ(KINSERT(c), TRUE);
    }
};

TEST_F(YankTest, YankInsertsCopiesAndRecreatesLineBreaks)
{
    kill("a\rb");
    curwp->w_doto = 2;
    // Two copies of "a\rb" at offset 2 of "text" give "te" + "a", "b" + "a" and "b" + "xt". The
    // size kept is 3, that of one copy, because a yank-pop takes back just the last one.
    ASSERT_EQ(run_command(YANK, TRUE, 2), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"tea", "ba", "bxt"}));
    expect_pos("dot", curwp->w_dotp, curwp->w_doto, {2, 1});
    EXPECT_EQ(last_size, 3);
    EXPECT_TRUE(lastflag & CMD_YANK);
}

TEST_F(YankTest, YankFlagLeavesTheDotAtTheStart)
{
    kill("ab\rc");
    curwp->w_doto = 1;
    // With this flag set the yanked text lies after the dot, so the following yank-pop has to
    // delete forward instead of backward.
    yankflag = TRUE;
    ASSERT_EQ(run_command(YANK, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"tab", "cext"}));
    expect_pos("dot", curwp->w_dotp, curwp->w_doto, {0, 1});

    // yank-pop then removes the text after the dot.
    kill("Z");
    // The new kill "Z" became the current one. Cycling once makes the older text current again, so
    // the yank inserts "ab\rc" and the yank-pop after it changes to "Z".
    CYCLE_RING(TRUE, 1);
    ASSERT_EQ(run_command(YANK, FALSE, 1), TRUE);
    ASSERT_EQ(run_command(YANK_POP, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), (Lines{"tZab", "cext"}));
    // The flag is a global, so it is put back for the tests that follow.
    yankflag = FALSE;
}

TEST_F(YankTest, YankPopReplacesOnlyTheLastCopyWithTheOlderKill)
{
    kill("old");
    kill("new");
    curwp->w_doto = 4;
    ASSERT_EQ(run_command(YANK, TRUE, 3), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"textnewnewnew"});
    // Takes back three bytes, the last of the three copies, and puts in the older kill once. The
    // next yank-pop wraps past the empty kills and comes back to "new".
    ASSERT_EQ(run_command(YANK_POP, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"textnewnewold"});
    // Another yank-pop goes on round the ring: only two kills hold text.
    ASSERT_EQ(run_command(YANK_POP, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"textnewnewnew"});
}

TEST_F(YankTest, YankPopAfterAnotherCommandOnlyYanks)
{
    kill("old");
    kill("new");
    curwp->w_doto = 0;
    // With no yank before it, yank-pop has nothing to take back and acts as a plain yank. The
    // second call has an argument and cycles the ring once first, so it inserts "old" after "new".
    lastflag = 0;
    ASSERT_EQ(run_command(YANK_POP, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"newtext"});
    lastflag = 0;
    ASSERT_EQ(run_command(YANK_POP, TRUE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"newoldtext"});
}

TEST_F(YankTest, EmptyKillYanksNothingAndYankPopDeletesNothing)
{
    NEXT_KILL();
    curwp->w_doto = 2;
    ASSERT_EQ(run_command(YANK, FALSE, 1), TRUE);
    EXPECT_EQ(last_size, 0);
    // Without the flag the following yank-pop does not take the empty yank for one it could undo,
    // so "text" stays whole.
    EXPECT_FALSE(lastflag & CMD_YANK);
    ASSERT_EQ(run_command(YANK_POP, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"text"});
}

// A yank of no copies inserts nothing, so a following yank-pop has nothing to take back: the
// size of an earlier yank must not make it delete text that was never yanked.
TEST_F(YankTest, YankOfNoCopiesLeavesNothingForYankPopToDelete)
{
    kill("ab");
    curwp->w_doto = 4;
    ASSERT_EQ(run_command(YANK, FALSE, 1), TRUE);
    ASSERT_EQ(last_size, 2);
    // The size must go back to 0 here. If it stayed 2, the yank-pop would delete the "ab" of the
    // first yank and the line would end as "textab".
    ASSERT_EQ(run_command(YANK, TRUE, 0), TRUE);
    EXPECT_EQ(last_size, 0);
    ASSERT_EQ(run_command(YANK_POP, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"textabab"});
}

TEST_F(YankTest, YankIsRefusedInViewModeAndWithANegativeCount)
{
    kill("abc");
    EXPECT_EQ(run_command(YANK, TRUE, -1), FALSE);
    curbp->b_mode |= MODE_VIEW;
    EXPECT_EQ(run_command(YANK, FALSE, 1), FALSE);
    EXPECT_EQ(buffer_lines(), Lines{"text"});
}

TEST_F(YankTest, CycleRingSkipsEmptyKills)
{
    kill("one");
    // The calls without text leave empty kills between "one" and "two", so a single cycling step
    // has to pass over them to reach "one".
    NEXT_KILL();
    NEXT_KILL();
    kill("two");
    int newest = kill_index;
    EXPECT_EQ(CYCLE_RING(FALSE, 5), TRUE);
    EXPECT_EQ(kill_index, newest) << "no argument: no cycling";
    EXPECT_EQ(CYCLE_RING(TRUE, 1), TRUE);
    EXPECT_EQ(current_kill(), "one");
    EXPECT_EQ(CYCLE_RING(TRUE, 1), TRUE);
    EXPECT_EQ(current_kill(), "two");
    EXPECT_EQ(CYCLE_RING(TRUE, -3), TRUE);
    EXPECT_EQ(current_kill(), "two") << "a negative count cycles nothing";

    // With a single kill left, looking for an older one goes right round the ring. It must stop at
    // the kill it started from and not search on.
    ASSERT_EQ(CLEAR_RING(FALSE, 1), TRUE);
    kill("only");
    int only = kill_index;
    EXPECT_EQ(CYCLE_RING(TRUE, 1), TRUE);
    EXPECT_EQ(kill_index, only);
}

TEST_F(YankTest, DeleteKillRingEmptiesEveryKill)
{
    kill("one");
    kill("two");
    int index = kill_index;
    ASSERT_EQ(CLEAR_RING(FALSE, 1), TRUE);
    EXPECT_EQ(kill_index, index);
    for (int i = 0; i < NRING; ++i) EXPECT_EQ(kbufh[i], nullptr);
    // Yanking from the cleared ring still succeeds and inserts nothing.
    ASSERT_EQ(run_command(YANK, FALSE, 1), TRUE);
    EXPECT_EQ(buffer_lines(), Lines{"text"});
}

}  // namespace

namespace {

struct KeysCase
{
    const char* name;
    Lines text;
    int dot;  // offset on the first line
    // A hex escape in a literal takes in every hex digit after it, so the keys are split where a
    // digit is meant as a key: "\x1b" followed by "1".
    std::string keys;
    Lines want;
    std::string kill;
};

TEST(KillRingKeys, KillCommandsCollectIntoOneKillAndYankBack)
{
    // Kills that follow each other without another command between them collect in one kill. With
    // the dot at 3, ESC 0 ^K kills "abc" backward and the next ^K adds "def" behind it, so the
    // kill reads "abcdef".
    const KeysCase cases[] = {
        {"three killing deletions make one kill",
         {"abcdef"},
         1,
         "\x1b"
         "1\x04\x1b"
         "1\x04\x1b"
         "1\x04",
         {"aef"},
         "bcd"},
        {"backward then forward kill of a line read in text order",
         {"abcdef"},
         3,
         "\x1b"
         "0\x0b\x0b",
         {""},
         "abcdef"},
        {"a line end killed and yanked back is a line break again",
         {"ab", "cd"},
         2,
         "\x0b\x19",
         {"ab", "cd"},
         "\r"},
        // ^K ^K kills "one" and its line end; ^F ends the run, so the next ^K starts a new kill
        // ("wo"); ^Y yanks that back twice and M-Y replaces the second copy by the older kill.
        {"yank-pop after yank",
         {"one", "two"},
         0,
         "\x0b\x0b\x06\x0b\x19\x19\x1by",
         {"twoone", ""},
         "one\r"},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new start for each case keeps the kill ring and the flag of the last command from
        // carrying over into the next one.
        start_editor();
        set_text(c.text);
        curwp->w_doto = c.dot;
        run_keys(c.keys);
        EXPECT_EQ(buffer_lines(), c.want);
        // Checks the kill that is current at the end. After the yank-pop this is the older one,
        // "one\r", and not the newest, "wo".
        EXPECT_EQ(current_kill(), c.kill);
        check_line_ring(curbp);
        check_positions();
    }
}

}  // namespace
