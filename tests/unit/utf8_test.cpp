// Character boundaries, cells and case partners of UTF-8 text, and the byte rules of any other
// locale; invalid sequences are single-byte characters.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <iterator>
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

// The ranges decided without asking the C library agree with it.
TEST_F(Utf8Test, QuickMarkAndWidthRangesAgreeWithTheLibrary)
{
    for (char32_t cp = 0x20; cp < 0xA000; ++cp) {
        if (cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        SCOPED_TRACE(static_cast<unsigned>(cp));
        if (cp >= 0x300) {
            ASSERT_EQ(utf8::is_mark_code(cp), utf8::mark_by_library(cp));
        }
        if (wcwidth(static_cast<wchar_t>(cp)) > 0) {
            ASSERT_EQ(utf8::width_of(cp), utf8::width_by_library(cp));
        }
    }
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

// The eight-at-a-time scan stops at the first byte that is not printable ASCII wherever it
// stands in a word, and never reads past n.
TEST(Utf8PrintableRun, StopsAtTheFirstOtherByte)
{
    // Printable edges and the bytes just outside them, control bytes, the tab and high bytes.
    const unsigned char others[] = {0x00, 0x01, 0x09, 0x1F, 0x7F, 0x80, 0xCC, 0xFE, 0xFF};
    std::string good;
    for (int i = 0; i < 24; ++i) good += " ~a0"[i % 4];
    for (int n = 0; n <= 24; ++n)
        EXPECT_EQ(utf8::printable_ascii_run(good.data(), n), n) << "length " << n;
    for (unsigned char other : others)
        for (int at = 0; at < 24; ++at) {
            std::string text = good;
            text[static_cast<std::size_t>(at)] = static_cast<char>(other);
            for (int n : {at, at + 1, 24}) {
                SCOPED_TRACE("byte " + std::to_string(other) + " at " + std::to_string(at) +
                             " of " + std::to_string(n));
                EXPECT_EQ(utf8::printable_ascii_run(text.data(), n), at < n ? at : n);
                // High bytes are one column in a byte locale: the run goes on over them.
                const bool control = other < 0x20 || other == 0x7F;
                EXPECT_EQ(utf8::printable_ascii_run(text.data(), n, true),
                          control && at < n ? at : n);
            }
        }
}

// Words with several bytes that end the run, next to the bytes a borrow or carry would turn
// (a control byte before a space, 0xFF before anything): the run ends at the first of them.
TEST(Utf8PrintableRun, EndsAtTheFirstOfSeveralOtherBytes)
{
    const unsigned char bytes[] = {0x00, 0x1F, 0x20, 0x21, 0x7E, 0x7F, 0x80, 0xA0, 0xFF, 'a'};
    auto reference = [](const std::string& text, bool high_too) {
        int i = 0;
        for (auto c : text) {
            auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F || (b > 0x7F && !high_too))
                break;
            ++i;
        }
        return i;
    };
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int n = static_cast<int>(seed % 20);
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly printable, so that runs reach into later words.
            const unsigned pick = seed >> 16;
            text += static_cast<char>(pick % 4 != 0 ? 'a' : bytes[pick / 4 % std::size(bytes)]);
        }
        seed = seed * 1103515245u + 12345u;
        for (bool high_too : {false, true})
            ASSERT_EQ(utf8::printable_ascii_run(text.data(), n, high_too),
                      reference(text, high_too))
                << "round " << round << " high_too " << high_too;
    }
}

}  // namespace
