// Character classes: the code page 437 case tables (C locale), the caseless high bytes of a UTF-8
// locale, run-time changes of the tables, and the word-character rule at the dot.
#include "char.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "editor_fixture.hpp"
#include "globals.hpp"

namespace {

// The fixture fills the case tables for a chosen locale, and the tests then ask the classification
// and conversion calls about single codes or about the text at the dot. The locale and the tables
// are shared by the whole process, so each test sets the locale first and calls INITCHARS after
// it. TearDown puts only the locale back to "C" and does not refill the tables, so a new test must
// do its own filling before it relies on them.
class CharTest : public ::testing::Test
{
   protected:
    // The locale has to be in force before INITCHARS, which fills the tables to suit it. If
    // setlocale answers null, the assertion returns from this helper before the tables are
    // touched.
    void init_tables(const char* locale)
    {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        INITCHARS();
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

struct CaseRow
{
    unsigned ch;
    int letter;
    int upper;  // UPPERC
    int lower;  // LOWERC
    // Expected CHCASE result: the partner in the other case, or the code itself when it has none.
    unsigned chcase;
};

TEST_F(CharTest, CodePage437TablesInTheCLocale)
{
    init_tables("C");
    // Pairs are listed in both directions, such as 0x82 and 0x90. A row like 0x83 is a letter
    // without a partner, so all three conversions give it back, while 0xE1 is no letter at all.
    const CaseRow rows[] = {
        {'a', TRUE, 'A', 'a', 'A'},
        {'z', TRUE, 'Z', 'z', 'Z'},
        {'A', TRUE, 'A', 'a', 'a'},
        {'Z', TRUE, 'Z', 'z', 'z'},
        {'1', FALSE, '1', '1', '1'},
        {'_', FALSE, '_', '_', '_'},
        {'@', FALSE, '@', '@', '@'},
        {'[', FALSE, '[', '[', '['},
        {0x82, TRUE, 0x90, 0x82, 0x90},
        {0x90, TRUE, 0x90, 0x82, 0x82},
        {0x83, TRUE, 0x83, 0x83, 0x83},
        {0x87, TRUE, 0x80, 0x87, 0x80},
        {0x80, TRUE, 0x80, 0x87, 0x87},
        {0xA4, TRUE, 0xA5, 0xA4, 0xA5},
        {0xA5, TRUE, 0xA5, 0xA4, 0xA4},
        {0x91, TRUE, 0x92, 0x91, 0x92},
        {0x98, TRUE, 0x98, 0x98, 0x98},
        {0xA3, TRUE, 0xA3, 0xA3, 0xA3},
        {0xE1, FALSE, 0xE1, 0xE1, 0xE1},
        {0x9B, FALSE, 0x9B, 0x9B, 0x9B},
        {0x8E, TRUE, 0x8E, 0x84, 0x84},
        {0xFF, FALSE, 0xFF, 0xFF, 0xFF},
        {0, FALSE, 0, 0, 0},
    };
    for (const CaseRow& r : rows) {
        SCOPED_TRACE(r.ch);
        EXPECT_EQ(ISLETTER(r.ch), r.letter);
        EXPECT_EQ(UPPERC(static_cast<unsigned char>(r.ch)), r.upper);
        EXPECT_EQ(LOWERC(static_cast<unsigned char>(r.ch)), r.lower);
        EXPECT_EQ(CHCASE(r.ch), r.chcase);
    }
}

TEST_F(CharTest, CodePage437HasExactlyItsLetters)
{
    init_tables("C");
    int lower = 0;
    int upper = 0;
    for (unsigned c = 0; c < 256; ++c) {
        // The answers are added as numbers, so the totals are counts only if each yes is exactly
        // 1.
        lower += IS_LOWER(c);
        upper += IS_UPPER(c);
    }
    // Beyond the 26 plain letters there are 25 lower-case but only 8 upper-case codes, so at least
    // 17 lower-case ones lack an upper-case code of their own.
    EXPECT_EQ(lower, 26 + 25);
    EXPECT_EQ(upper, 26 + 8);
    EXPECT_FALSE(ISLETTER(300)) << "codes past a byte are never letters";
    // Cut down to a byte, 300 would become 44; getting 300 back shows that the code is not
    // truncated.
    EXPECT_EQ(CHCASE(300), 300u);
}

TEST_F(CharTest, Utf8LocaleMakesHighBytesCaselessLetters)
{
    init_tables("C.UTF-8");
    // A high byte is only part of a character here, so changing it alone would corrupt the
    // sequence. Each one must therefore be its own upper and lower case.
    for (unsigned c = 0x80; c <= 0xFF; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(ISLETTER(c));
        EXPECT_EQ(UPPERC(static_cast<unsigned char>(c)), static_cast<int>(c));
        EXPECT_EQ(LOWERC(static_cast<unsigned char>(c)), static_cast<int>(c));
        EXPECT_EQ(CHCASE(c), c);
    }
    EXPECT_EQ(UPPERC('q'), 'Q');
    EXPECT_EQ(LOWERC('Q'), 'q');
    EXPECT_FALSE(ISLETTER('5'));

    // "ä" is C3 A4: case changes must leave both bytes alone.
    unsigned char text[] = {0xC3, 0xA4, 'x'};
    for (unsigned char& b : text) UPPERCASE(&b);
    EXPECT_EQ(text[0], 0xC3);
    EXPECT_EQ(text[1], 0xA4);
    EXPECT_EQ(text[2], 'X');
}

TEST_F(CharTest, InPlaceConversionTouchesOnlyLettersOfTheOtherCase)
{
    init_tables("C");
    const struct
    {
        unsigned char in;
        unsigned char upper;
        unsigned char lower;
    } rows[] = {{'a', 'A', 'a'},    {'A', 'A', 'a'},    {'7', '7', '7'},
                {0x81, 0x9A, 0x81}, {0x9A, 0x9A, 0x81}, {0xE1, 0xE1, 0xE1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        // Each conversion gets a fresh copy, so LOWERCASE starts from the original byte and not
        // from the result of UPPERCASE.
        unsigned char up = r.in;
        UPPERCASE(&up);
        EXPECT_EQ(up, r.upper);
        unsigned char down = r.in;
        LOWERCASE(&down);
        EXPECT_EQ(down, r.lower);
    }
}

TEST_F(CharTest, SetUpperAndSetLowerChangeOneTableOnly)
{
    init_tables("C");
    // This marks '#' as upper case with 'q' as its lower case, and nothing is entered for the way
    // back from 'q'.
    EXPECT_EQ(SETUPPER("#", "q"), 'q');
    EXPECT_TRUE(IS_UPPER('#'));
    EXPECT_EQ(LOWERC('#'), 'q');
    EXPECT_EQ(UPPERC('q'), 'Q') << "the other table is not made symmetric";

    // This takes 'a' out of the lower-case table, so UPPERC returns it unchanged. The entry for
    // 'A' is in the other table and still leads to 'a'.
    EXPECT_EQ(SETLOWER("a", ""), 0);
    EXPECT_FALSE(ISLETTER('a'));
    EXPECT_EQ(UPPERC('a'), 'a');
    EXPECT_TRUE(IS_UPPER('A'));
    EXPECT_EQ(LOWERC('A'), 'a');

    // Only the first character of each argument counts.
    EXPECT_EQ(SETLOWER("xyz", "QRS"), 'Q');
    EXPECT_EQ(UPPERC('x'), 'Q');

    // A code marked in both tables: the lower-case test comes first.
    EXPECT_EQ(SETLOWER("%", "1"), '1');
    EXPECT_EQ(SETUPPER("%", "2"), '2');
    // CHCASE finds '%' in the lower-case table and stops there with '1', while LOWERC consults the
    // upper-case table and gives '2'.
    EXPECT_EQ(CHCASE('%'), static_cast<unsigned>('1'));
    EXPECT_EQ(LOWERC('%'), '2');

    // Start-up refills the tables from scratch.
    INITCHARS();
    EXPECT_FALSE(ISLETTER('#'));
    EXPECT_EQ(UPPERC('a'), 'A');
}

struct WordRow
{
    int off;
    int in_word;
};

TEST_F(CharTest, WordCharactersAtTheDot)
{
    start_editor();
    // The locale is set again after the editor has started, because the expected answers need the
    // code page tables: 0xE1 at offset 7 would be a letter in a UTF-8 locale.
    std::setlocale(LC_ALL, "C");
    INITCHARS();
    set_text({"ab_9 -\x82\xE1"});
    // The text is 8 bytes long, so offset 8 is the line end. Underscore and digit count as word
    // characters although ISLETTER denies them.
    const WordRow rows[] = {{0, TRUE},  {1, TRUE}, {2, TRUE},  {3, TRUE}, {4, FALSE},
                            {5, FALSE}, {6, TRUE}, {7, FALSE}, {8, FALSE}};
    for (const WordRow& r : rows) {
        SCOPED_TRACE(r.off);
        curwp->w_doto = r.off;
        EXPECT_EQ(INWORD(), r.in_word);
    }
    // b_linep is the ring's header line, which holds no text; the line after it is the first one
    // of the buffer.
    curwp->w_dotp = curbp->b_linep;
    curwp->w_doto = 0;
    EXPECT_EQ(INWORD(), FALSE) << "the end of the buffer is never in a word";

    // A user list replaces the rule while it is in force.
    wlflag = TRUE;
    wordlist[static_cast<unsigned char>('-')] = 1;
    curwp->w_dotp = lforw(curbp->b_linep);
    curwp->w_doto = 5;
    EXPECT_EQ(INWORD(), TRUE);
    curwp->w_doto = 0;
    EXPECT_EQ(INWORD(), FALSE);
    curwp->w_doto = 8;
    EXPECT_EQ(INWORD(), FALSE) << "the line end stays outside words";
    wlflag = FALSE;
}

}  // namespace
