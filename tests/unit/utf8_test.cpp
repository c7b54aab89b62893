// Character boundaries, cells and case partners of UTF-8 text, and the byte rules of any other
// locale; invalid sequences are single-byte characters.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

class Utf8Test : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
        utf8::set_from_locale();
        ASSERT_TRUE(utf8::active);
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        utf8::set_from_locale();
    }
};

// The offsets at which the characters of text start, walking forward and backward.
std::vector<int> starts_forward(const std::string& text)
{
    std::vector<int> starts;
    int len = static_cast<int>(text.size());
    for (int off = 0; off < len; off = utf8::next(text.data(), len, off)) starts.push_back(off);
    return starts;
}

std::vector<int> starts_backward(const std::string& text)
{
    std::vector<int> starts;
    int len = static_cast<int>(text.size());
    for (int off = len; off > 0;) {
        off = utf8::prev(text.data(), len, off);
        starts.insert(starts.begin(), off);
    }
    return starts;
}

struct BoundaryRow
{
    const char* what;
    std::string text;
    std::vector<int> starts;
};

TEST_F(Utf8Test, CharactersAreValidSequencesOrSingleBytes)
{
    const BoundaryRow rows[] = {
        {"ascii", "ab", {0, 1}},
        {"two-byte", "a\xC3\xA9z", {0, 1, 3}},
        {"wide", "\xE6\x97\xA5\xE6\x9C\xAC", {0, 3}},
        {"emoji", "\xF0\x9F\x98\x80!", {0, 4}},
        {"combining acute", "e\xCC\x81x", {0, 3}},
        {"two marks", "e\xCC\x81\xCC\xA3x", {0, 5}},
        {"mark at start",
         "\xCC\x81"
         "a",
         {0, 2}},
        {"mark after tab", "\t\xCC\x81", {0, 1}},
        {"lone continuation",
         "a\x80\xBF"
         "b",
         {0, 1, 2, 3}},
        {"truncated",
         "\xC3"
         "a\xE6\x97",
         {0, 1, 2, 3}},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", {0, 1, 2, 3, 4}},
        {"surrogate", "\xED\xA0\x80", {0, 1, 2}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0, 1, 2, 3}},
        {"bytes F5 to FF", "\xF5\xFF\xFE", {0, 1, 2}},
        {"stray lead before sequence", "\xC3\xC3\xA9", {0, 1}},
    };
    for (const BoundaryRow& row : rows) {
        EXPECT_EQ(starts_forward(row.text), row.starts) << row.what;
        EXPECT_EQ(starts_backward(row.text), row.starts) << row.what;
        int len = static_cast<int>(row.text.size());
        for (int off = 0; off < len; ++off) {
            int expected = 0;
            for (int s : row.starts)
                if (s <= off)
                    expected = s;
            EXPECT_EQ(utf8::start(row.text.data(), len, off), expected) << row.what << " " << off;
        }
    }
}

TEST_F(Utf8Test, CellsCountDisplayColumns)
{
    struct Row
    {
        std::string text;
        int col;
        int cells;
    } rows[] = {
        {"a", 0, 1},  {"\xC3\xA9", 0, 1}, {"\xE6\x97\xA5", 0, 2}, {"\xF0\x9F\x98\x80", 0, 2},
        {"\t", 3, 5}, {"\x01", 0, 2},     {"\x80", 0, 1},         {"\xCC\x81", 0, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(utf8::cells(row.text.data(), static_cast<int>(row.text.size()), 0, row.col, 8),
                  row.cells)
            << row.text;
}

TEST_F(Utf8Test, CasePartnersKeepTheirLength)
{
    EXPECT_EQ(utf8::to_upper(U'\u00E9'), U'\u00C9');
    EXPECT_EQ(utf8::to_lower(U'\u0391'), U'\u03B1');
    EXPECT_EQ(utf8::to_upper(U'\u0430'), U'\u0410');
    EXPECT_EQ(utf8::to_upper(U'\u0131'), U'\u0131');  // dotless i's capital is one byte long
    EXPECT_EQ(utf8::to_upper(U'\u65E5'), U'\u65E5');
    EXPECT_TRUE(utf8::is_alnum(U'\u65E5'));
    EXPECT_FALSE(utf8::is_alnum(U'\u2014'));
    char out[4];
    EXPECT_EQ(utf8::encode(U'\U0001F600', out), 4);
    EXPECT_EQ(std::string(out, 4), "\xF0\x9F\x98\x80");
}

TEST_F(Utf8Test, TypedBytesContinueAStartedSequence)
{
    std::string text = "a\xE6\x97";
    EXPECT_TRUE(utf8::continues(text.data(), 2, 0x97));
    EXPECT_TRUE(utf8::continues(text.data(), 3, 0xA5));
    EXPECT_FALSE(utf8::continues(text.data(), 1, 0xA5));
    std::string done = "\xC3\xA9";
    EXPECT_FALSE(utf8::continues(done.data(), 2, 0xA9));
}

TEST(Utf8ByteLocale, EveryByteIsACharacter)
{
    std::setlocale(LC_ALL, "C");
    utf8::set_from_locale();
    ASSERT_FALSE(utf8::active);
    std::string text = "\xC3\xA9";
    EXPECT_EQ(utf8::next(text.data(), 2, 0), 1);
    EXPECT_EQ(utf8::prev(text.data(), 2, 2), 1);
    EXPECT_EQ(utf8::start(text.data(), 2, 1), 1);
    EXPECT_FALSE(utf8::continues(text.data(), 1, 0xA9));
}

}  // namespace
