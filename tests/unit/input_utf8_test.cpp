// Answers in a UTF-8 locale: Backspace takes back a whole character, and completion never stops
// inside one when the candidates part between two letters that share their first byte.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "batch/batch.hpp"
#include "buffer.hpp"
#include "editor_fixture.hpp"
#include "globals.hpp"
#include "input.hpp"
#include "utf8.hpp"

namespace {

class InputUtf8Test : public Utf8EditorTest
{
};

TEST_F(InputUtf8Test, BackspaceTakesBackWholeCharacters)
{
    struct Case
    {
        const char* name;
        std::string keys;
        const char* answer;
    } cases[] = {
        {"two-byte letter", "ab\xC3\xA9\x08\r", "ab"},
        {"wide character", "x\xE6\x97\xA5\x7F\r", "x"},
        {"four-byte emoji then a letter", "\xF0\x9F\x98\x80y\x08\x08z\r", "z"},
        {"a stray byte is one", "a\xA9\x08\r", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[NSTRING];
        batch_set_input(c.keys);
        ASSERT_EQ(GETSTRING(buf, NSTRING, KEY_CTRL | 'M'), TRUE);
        EXPECT_STREQ(buf, c.answer);
    }
}

TEST_F(InputUtf8Test, CompletionStopsBeforeACharacterTheCandidatesPartIn)
{
    // e-acute is C3 A9, e-grave C3 A8: the common prefix in bytes ends inside the letter.
    for (const char* name : {"caf\xC3\xA9-1", "caf\xC3\xA8-2"})
        ASSERT_NE(BFIND(name, TRUE, 0), nullptr);
    struct Case
    {
        const char* name;
        std::string keys;
        const char* answer;
    } cases[] = {
        {"stops at the shared letters", "c\t\r", "caf"},
        {"then takes the typed letter", "c\t\xC3\xA8\t", "caf\xC3\xA8-2"},
        {"backspace after completion", "c\t\xC3\xA9\x08\xC3\xA8\t", "caf\xC3\xA8-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch_set_input(c.keys);
        char* answer = COMPLETE("Use buffer", nullptr, CompleteKind::buffer, NBUFN);
        ASSERT_NE(answer, nullptr);
        EXPECT_STREQ(answer, c.answer);
    }
}

}  // namespace
