// The update pass and the message line: what reaches the terminal (only the changed part of a
// row, the same picture as a full redraw), how rows are built from lines (control and 8-bit
// characters, tabs, cut lines, both horizontal-scroll styles, reframing), mode lines, the
// message formatter, the pop-up display and the message history.
#include "display.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "fake_term.hpp"
#include "globals.hpp"
#include "msgline.hpp"
#include "term.hpp"
#include "window.hpp"

namespace {

// The rows of the current screen as the terminal shows them (message line left out).
std::vector<std::string> shown_rows()
{
    std::vector<std::string> rows;
    std::istringstream in(fake_term::picture());
    std::string line;
    while (std::getline(in, line)) rows.push_back(line);
    rows.pop_back();
    return rows;
}

std::string shown_row(int row)
{
    return shown_rows().at(static_cast<std::size_t>(row));
}

std::string physical_row(int row)
{
    const VIDEO* vp = first_screen->s_physical[row];
    std::string text(vp->v_text, static_cast<std::size_t>(term.t_ncol));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string message_line()
{
    return ml_text();
}

void draw()
{
    UPDATE(TRUE);
}

void redraw_all()
{
    sgarbf = TRUE;
    UPDATE(TRUE);
}

class Display : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor(24, 80);
        fake_term::install();
        cpending = FALSE;
    }
};

TEST_F(Display, ChangingOneCharacterSendsOnlyThatCharacter)
{
    struct Case
    {
        const char* name;
        int offset;  // byte of line 3 changed
        char to;
    };
    const Case cases[] = {
        {"middle", 20, 'X'},
        {"first", 0, '#'},
        {"last", 38, '!'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text({"alpha", "beta", "the quick brown fox jumps over the dog.", "omega"});
        redraw_all();
        LINE* lp = nth_line(2);
        curwp->w_dotp = lp;
        curwp->w_doto = c.offset;
        draw();
        fake_term::clear_calls();

        lputc(lp, c.offset, c.to);
        curwp->w_flag |= WIN_EDIT;
        draw();

        EXPECT_EQ(fake_term::sent_text(), std::string(1, c.to));
        EXPECT_EQ(fake_term::count("eeol"), 0);
        EXPECT_EQ(fake_term::count("eeop"), 0);
        ASSERT_FALSE(fake_term::calls().empty());
        bool moved_there = false;
        for (const fake_term::Call& call : fake_term::calls())
            moved_there = moved_there || (call.op == "move" && call.a == 2 && call.b == c.offset);
        EXPECT_TRUE(moved_there);
        EXPECT_EQ(shown_row(2), std::string(lp->l_text, static_cast<std::size_t>(llength(lp))));
    }
}

TEST_F(Display, NothingChangedSendsNoCharacter)
{
    set_text({"one", "two", "three"});
    redraw_all();
    fake_term::clear_calls();
    curwp->w_dotp = nth_line(1);
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(fake_term::sent_text(), "");
    // Only the cursor moved, to the dot's new row.
    ASSERT_GE(fake_term::count("move"), 1);
    EXPECT_EQ(fake_term::calls().back().op, "flush");
}

TEST_F(Display, ShorteningALineErasesOrWritesBlanks)
{
    struct Case
    {
        const char* name;
        int keep;     // characters left of "abcdefghijkl"
        bool erases;  // a run of more than three blanks is erased to the end of the line
    };
    const Case cases[] = {{"many gone", 2, true}, {"three gone", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text({"abcdefghijkl"});
        redraw_all();
        fake_term::clear_calls();
        LINE* lp = nth_line(0);
        set_llength(lp, c.keep);
        curwp->w_dotp = lp;
        curwp->w_doto = 0;
        curwp->w_flag |= WIN_EDIT;
        draw();
        EXPECT_EQ(fake_term::count("eeol") > 0, c.erases);
        EXPECT_EQ(shown_row(0),
                  std::string("abcdefghijkl").substr(0, static_cast<std::size_t>(c.keep)));
    }
}

// Whatever the keys did, the terminal shows what a redraw from scratch shows.
TEST_F(Display, IncrementalUpdatesEqualAFullRedraw)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back("line " + std::to_string(i) +
                        std::string(static_cast<std::size_t>(i % 7) * 9, '-') + "|");
    set_text(lines);
    redraw_all();
    struct Case
    {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"typing", "abc def"},
        {"down and type",
         "\x0e\x0e\x0e"
         "xyz"},
        {"page down", "\x16"},
        {"delete", "\x04\x04\x04"},
        {"long line", std::string(100, 'w')},
        {"back to start", "\x01"},
        {"split and move",
         "\x18"
         "2\x0e\x0e"
         "k\x18o"},
        {"new lines", "\r\r\r"},
        {"scroll back", "\x1bv"},
        {"tab", "\tq\t"},
        {"control character", "\x11\x01"},
        {"only window",
         "\x18"
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_keys(c.keys);
        draw();
        std::vector<std::string> incremental = shown_rows();
        for (int row = 0; row < term.t_nrow; ++row)
            EXPECT_EQ(incremental[static_cast<std::size_t>(row)], physical_row(row))
                << "row " << row;
        redraw_all();
        EXPECT_EQ(shown_rows(), incremental);
    }
    check_positions();
}

TEST_F(Display, ControlTabAndEightBitCharactersTakeTheirCells)
{
    struct Case
    {
        const char* name;
        std::string text;
        int disphigh;
        std::string shown;
    };
    const Case cases[] = {
        {"control", "a\x01z", FALSE, "a^Az"},
        {"delete", "a\x7fz", FALSE, "a^?z"},
        {"escape", "\x1b", FALSE, "^["},
        {"tab", "a\tb", FALSE, "a       b"},
        {"tab at stop", "12345678\tb", FALSE, "12345678        b"},
        {"high byte kept", "caf\xc3\xa9", FALSE, "caf\xc3\xa9"},
        {"high byte shown", "\x81", TRUE, "^!^A"},
        {"high tab", "\x89", TRUE, "^!^I"},
        {"high letter", "\xe1", TRUE, "^!a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disphigh = c.disphigh;
        set_text({c.text});
        redraw_all();
        EXPECT_EQ(shown_row(0), c.shown);
    }
}

// A pane scrolled sideways shows the same cells as the unscrolled line, from its first column on,
// with tabs and control characters cut where the column falls.
TEST_F(Display, ScrolledRowsShowTheCellsFromTheFirstColumn)
{
    const std::string text = std::string(
                                 "\tab\x01"
                                 "cd\tef\x7fgh\t") +
                             std::string(100, 'x');
    std::string cells;  // the line as an unscrolled row would show it, without a right edge
    std::vector<int> start_col;
    for (char ch : text) {
        start_col.push_back(static_cast<int>(cells.size()));
        auto c = static_cast<unsigned char>(ch);
        if (c == '\t') {
            do cells += ' ';
            while (cells.size() % 8 != 0);
        } else if (c < 0x20 || c == 0x7f) {
            cells += '^';
            cells += static_cast<char>(c ^ 0x40);
        } else {
            cells += static_cast<char>(c);
        }
    }
    hscroll = TRUE;
    for (int fcol : {1, 3, 7, 8, 9, 10, 11, 12, 15, 16, 17, 19, 20}) {
        SCOPED_TRACE(fcol);
        set_text({text});
        curwp->w_fcol = fcol;
        int off = 0;
        while (start_col[static_cast<std::size_t>(off)] < fcol + 4) ++off;
        curwp->w_doto = off;
        redraw_all();
        ASSERT_EQ(curwp->w_fcol, fcol);
        std::string expected = cells.substr(static_cast<std::size_t>(fcol), 79) + "$";
        EXPECT_EQ(shown_row(0), expected);
    }
}

TEST_F(Display, ALineWiderThanTheScreenEndsInADollar)
{
    set_text({std::string(80, 'a'), std::string(81, 'b'), std::string(1000000, 'c')});
    redraw_all();
    EXPECT_EQ(shown_row(0), std::string(80, 'a'));
    EXPECT_EQ(shown_row(1), std::string(79, 'b') + "$");
    EXPECT_EQ(shown_row(2), std::string(79, 'c') + "$");
}

TEST_F(Display, HorizontalScrollOfTheWholePane)
{
    hscroll = TRUE;
    hjump = 1;
    set_text({std::string(200, 'x'), "short"});
    redraw_all();
    curwp->w_doto = 100;
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(curwp->w_fcol, 22);
    EXPECT_EQ(curcol, 78);
    EXPECT_NE(shown_row(22).find("[<22]"), std::string::npos) << shown_row(22);
    EXPECT_EQ(shown_row(1), "");  // "short" is left of the view
    EXPECT_EQ(shown_row(0), std::string(79, 'x') + "$");
}

TEST_F(Display, HorizontalScrollOfTheDotLineOnly)
{
    hscroll = FALSE;
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += static_cast<char>('a' + i % 26);
    set_text({wide, "short"});
    redraw_all();
    curwp->w_doto = 100;
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(curwp->w_fcol, 0);
    std::string row0 = shown_row(0);
    ASSERT_FALSE(row0.empty());
    EXPECT_EQ(row0[0], '$');
    // The dot's character is under the cursor.
    EXPECT_EQ(row0[static_cast<std::size_t>(curcol - lbound)], wide[100]);
    EXPECT_EQ(shown_row(1), "short");
    EXPECT_EQ(shown_row(22).find("[<"), std::string::npos);

    // Back at the start the line is drawn unshifted again.
    curwp->w_doto = 0;
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(shown_row(0), wide.substr(0, 79) + "$");
    redraw_all();
    EXPECT_EQ(shown_row(0), wide.substr(0, 79) + "$");
}

TEST_F(Display, RedrawDisplayPutsTheDotOnTheAskedRow)
{
    struct Case
    {
        const char* name;
        int f;
        int n;
        int row;  // of the dot's line within the 22-row pane
    };
    const Case cases[] = {
        {"top", TRUE, 1, 0},      {"third", TRUE, 3, 2},
        {"bottom", TRUE, -1, 21}, {"above bottom", TRUE, -2, 20},
        {"centre", FALSE, 1, 11}, {"beyond bottom", TRUE, 40, 21},
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("L" + std::to_string(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(lines);
        redraw_all();
        curwp->w_dotp = nth_line(50);
        REPOSITION(c.f, c.n);
        draw();
        EXPECT_EQ(shown_row(c.row), "L50");
        EXPECT_EQ(currow, c.row);
    }
}

TEST_F(Display, SmoothScrollingMovesByTheFewestLines)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("L" + std::to_string(i));
    set_text(lines);
    sscroll = TRUE;
    redraw_all();
    // One line below the last row: the text moves up by one line.
    curwp->w_dotp = nth_line(22);
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(shown_row(0), "L1");
    EXPECT_EQ(shown_row(21), "L22");
    // Far below: the dot's line goes to the last row.
    curwp->w_dotp = nth_line(70);
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(shown_row(21), "L70");
    // Above the top: it goes to the first row.
    curwp->w_dotp = nth_line(40);
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(shown_row(0), "L40");
    // The end of the buffer counts as below.
    curwp->w_dotp = curbp->b_linep;
    curwp->w_flag |= WIN_MOVE;
    draw();
    EXPECT_EQ(shown_row(20), "L99");
    EXPECT_EQ(currow, 21);
}

TEST_F(Display, ModeLineOfAChangedBufferWithAFile)
{
    set_text({"text"});
    curbp->b_flag |= BUF_CHANGED;
    curbp->b_mode = MODE_WRAP | MODE_EXACT;
    std::strcpy(curbp->b_fname, "/tmp/notes.txt");
    curwp->w_flag |= WIN_MODE;
    redraw_all();
    std::string expected = "=*== KavroWrite 3.12 (WRAP EXACT) == main == File: /tmp/notes.txt ";
    expected += std::string(80 - expected.size(), '=');
    EXPECT_EQ(shown_row(22), expected);
    // The mode line is one highlighted row.
    const VIDEO* pp = first_screen->s_physical[22];
    EXPECT_EQ(pp->v_left, 0);
    EXPECT_EQ(pp->v_right, 80);
}

TEST_F(Display, ModeLinesOfOtherPanesAndTheirMarks)
{
    set_text({"text"});
    WINDOW* lower = split_pane();
    curbp->b_flag |= BUF_TRUNCATED | BUF_NARROWED;
    posflag = TRUE;
    redraw_all();
    std::string upper_line = shown_row(curwp->w_toprow + curwp->w_ntrows);
    std::string lower_line = shown_row(lower->w_toprow + lower->w_ntrows);
    EXPECT_EQ(upper_line.rfind("#=<> KavroWrite 3.12 L:1 C:0 () == main ==", 0), 0u) << upper_line;
    EXPECT_EQ(lower_line.rfind("# <> KavroWrite 3.12 ()    main", 0), 0u) << lower_line;
}

// The time comes from the clock, so the check uses the time the mode line says it showed.
TEST_F(Display, OnlyTheLowestPaneShowsTheTime)
{
    set_text({"a", "b", "c"});
    split_pane();
    split_pane();
    timeflag = TRUE;
    lasttime[0] = '\0';
    UPMODE();
    redraw_all();
    ASSERT_TRUE(std::regex_match(std::string(lasttime), std::regex("[0-9][0-9]:[0-9][0-9]")))
        << lasttime;
    const std::string stamp = std::string("[") + lasttime + "] ";
    int shown = 0;
    int pane = 0;
    for (WINDOW* wp = wheadp; wp != nullptr; wp = wp->w_wndp, ++pane) {
        std::string mode = shown_row(wp->w_toprow + wp->w_ntrows);
        bool has_time = mode.find(stamp) != std::string::npos;
        EXPECT_EQ(has_time, wp->w_wndp == nullptr) << "pane " << pane << ": " << mode;
        shown += has_time ? 1 : 0;
    }
    EXPECT_EQ(pane, 3);
    EXPECT_EQ(shown, 1);
}

TEST_F(Display, RegionIsHighlighted)
{
    set_text({"first line", "second line", "third line"});
    hilite = 10;
    curwp->w_markp[10] = nth_line(0);
    curwp->w_marko[10] = 6;
    curwp->w_markp[11] = nth_line(2);
    curwp->w_marko[11] = 5;
    redraw_all();
    const VIDEO* const* pp = first_screen->s_physical;
    EXPECT_EQ(pp[0]->v_left, 6);
    EXPECT_EQ(pp[0]->v_right, 10);
    EXPECT_EQ(pp[1]->v_left, 0);
    EXPECT_EQ(pp[1]->v_right, 11);
    EXPECT_EQ(pp[2]->v_left, 0);
    EXPECT_EQ(pp[2]->v_right, 5);
    EXPECT_EQ(pp[3]->v_left, 999);
    EXPECT_GT(fake_term::count("rev"), 0);

    // Without the marks the highlight goes at the next update.
    curwp->w_markp[11] = nullptr;
    draw();
    draw();
    EXPECT_EQ(pp[0]->v_left, 999);
    EXPECT_EQ(pp[2]->v_right, 0);
}

TEST_F(Display, MessageDirectives)
{
    struct Case
    {
        const char* name;
        std::string shown;
    };
    mlwrite("%d", -5);
    EXPECT_EQ(message_line(), "-5");
    mlwrite("%x and %o", 255, 8);
    EXPECT_EQ(message_line(), "FF and 10");
    mlwrite("%f", 1234);
    EXPECT_EQ(message_line(), "12.34");
    mlwrite("%f", 5);
    EXPECT_EQ(message_line(), "0.05");
    mlwrite("%%Out of memory");
    EXPECT_EQ(message_line(), "%Out of memory");
    mlwrite("[%s: %D lines]", "file", 123456789L);
    EXPECT_EQ(message_line(), "[file: 123456789 lines]");
    mlwrite("%d", -32768);
    EXPECT_EQ(message_line(), "-32768");
    mlwrite("100%");
    EXPECT_EQ(message_line(), "100");
    EXPECT_STREQ(lastmesg, "100");
    EXPECT_EQ(take_messages().back(), "100");
}

TEST_F(Display, MessagesAreCutAtTheLineEnd)
{
    std::string long_text(200, 'm');
    long_text[126] = 'A';
    long_text[127] = 'B';
    mlwrite("%s", long_text.c_str());
    EXPECT_EQ(std::strlen(lastmesg), 127u);
    EXPECT_EQ(lastmesg[126], 'A');
    EXPECT_EQ(message_line(), long_text.substr(0, 127));
}

TEST_F(Display, HiddenMessagesAndForcedOnes)
{
    mlwrite("before");
    discmd = FALSE;
    mlwrite("hidden");
    EXPECT_STREQ(lastmesg, "before");
    EXPECT_EQ(message_line(), "before");
    MLFORCE("%%forced %d");
    EXPECT_EQ(message_line(), "%forced d");  // a forced text reads no arguments
    EXPECT_EQ(discmd, FALSE);
    MLERASE();
    EXPECT_EQ(message_line(), "%forced d");
    MLFERASE();
    EXPECT_EQ(message_line(), "");
    discmd = TRUE;
    std::vector<std::string> seen = take_messages();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], "before");
    EXPECT_EQ(seen.back(), "%forced d");
}

TEST_F(Display, PopUpWaitsAndKeepsTheKey)
{
    set_text({"pane text"});
    draw();
    BUFFER* bp = BFIND("[list]", TRUE, BUF_INVISIBLE);
    ASSERT_NE(bp, nullptr);
    fill_buffer(bp, {"row one", "row two"});
    batch_set_input("q");
    EXPECT_EQ(POP(bp), TRUE);
    EXPECT_EQ(shown_row(0), "row one");
    EXPECT_EQ(shown_row(1), "row two");
    EXPECT_EQ(shown_row(2), std::string(42, '-'));
    EXPECT_EQ(cpending, TRUE);
    EXPECT_EQ(charpending, 'q');
    cpending = FALSE;
    // The panes come back at the next update.
    draw();
    EXPECT_EQ(shown_row(0), "pane text");
    // A second pop-up adds a second line of dashes.
    batch_set_input(" ");
    POP(bp);
    EXPECT_EQ(shown_row(3), std::string(42, '-'));
    EXPECT_EQ(cpending, FALSE);
}

TEST_F(Display, PopUpPagesWithMore)
{
    BUFFER* bp = BFIND("[long]", TRUE, BUF_INVISIBLE);
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) lines.push_back("item " + std::to_string(i));
    fill_buffer(bp, lines);
    batch_set_input(" x");
    POP(bp);
    // The second page starts with the line after the first page's last one.
    EXPECT_EQ(shown_row(0), "item 22");
    EXPECT_EQ(shown_row(7), "item 29");
    EXPECT_EQ(shown_row(8), std::string(42, '-'));
    EXPECT_EQ(charpending, 'x');
}

// Twenty lines and the dashes fill the page exactly: the page must still be shown and waited for.
TEST_F(Display, PopUpOfAnExactlyFullPageWaits)
{
    BUFFER* bp = BFIND("[full]", TRUE, BUF_INVISIBLE);
    std::vector<std::string> lines;
    for (int i = 0; i < term.t_nrow - 3; ++i) lines.push_back("entry " + std::to_string(i));
    fill_buffer(bp, lines);
    batch_set_input("z");
    POP(bp);
    EXPECT_EQ(cpending, TRUE);
    EXPECT_EQ(charpending, 'z');
    EXPECT_EQ(shown_row(0), "entry 0");
    EXPECT_EQ(shown_row(term.t_nrow - 3), std::string(42, '-'));
}

// A pop-up row is built like any other row: a line wider than the screen ends in "$", and the
// pause text leaves the last message as it was.
TEST_F(Display, PopUpRowsAreCutAndKeepTheLastMessage)
{
    mlwrite("a longer message than the one after it");
    mlwrite("short");
    BUFFER* bp = BFIND("[wide]", TRUE, BUF_INVISIBLE);
    std::vector<std::string> lines(30, "narrow");
    lines[0] = std::string(100, 'w');
    lines[1] = std::string(80, 'e');
    fill_buffer(bp, lines);
    batch_set_input("q");
    POP(bp);
    EXPECT_EQ(shown_row(0), std::string(79, 'w') + "$");
    EXPECT_EQ(shown_row(1), std::string(80, 'e'));
    EXPECT_STREQ(lastmesg, "short");
}

TEST_F(Display, MessageHistoryKeepsTheLastSeven)
{
    for (int i = 1; i <= 9; ++i) {
        mlwrite("message %d", i);
        mlwrite("\n");  // a line feed files the line in the history
    }
    mlwrite("   ");
    batch_set_input(" ");
    MLHISTORY();
    std::vector<std::string> rows = shown_rows();
    EXPECT_EQ(rows[0], "KavroWrite - Message history");
    std::vector<std::string> expected;
    for (int i = 3; i <= 9; ++i) expected.push_back("message " + std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 8), expected);
    EXPECT_EQ(rows[8], std::string(42, '-'));
    EXPECT_TRUE(ml_take_history().empty());
}

TEST_F(Display, KeyboardMacroPlaybackDefersNothing)
{
    set_text({"abc"});
    draw();
    defferupdate = FALSE;
    kbdmode = KBD_PLAY;
    UPDATE(FALSE);
    EXPECT_EQ(defferupdate, FALSE);
    kbdmode = KBD_STOP;
    UPDATE(FALSE);
    EXPECT_EQ(defferupdate, TRUE);
    fake_term::clear_calls();
    MOVECURSOR(0, 0);  // a pending update runs before the cursor moves
    EXPECT_EQ(defferupdate, FALSE);
    EXPECT_GT(fake_term::count("flush"), 0);
}

}  // namespace
