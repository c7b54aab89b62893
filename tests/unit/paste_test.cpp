// Pasted text: waiting pastes come out in order with every kind of line break as one CR; the paste
// key inserts its text at the dot untouched by bindings, wrapping or C-mode hooks, and with no
// paste waiting it is an ordinary key.
#include "paste.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.hpp"
#include "globals.hpp"

namespace {

const std::string paste_key =
    std::string(1, '\0') + static_cast<char>(PASTE_KEY >> 8) + static_cast<char>(PASTE_KEY & 0xFF);

class PasteTest : public ::testing::Test
{
   protected:
    void SetUp() override
    {
        start_editor();
        while (paste_waiting()) paste_take();
        take_messages();
    }
};

TEST_F(PasteTest, PastesComeOutInOrderWithLineBreaksAsCarriageReturns)
{
    EXPECT_FALSE(paste_waiting());
    EXPECT_EQ(paste_take(), "");
    paste_add("a\r\nb\nc\rd\n\n");
    paste_add("second");
    EXPECT_TRUE(paste_waiting());
    EXPECT_EQ(paste_take(), "a\rb\rc\rd\r\r");
    EXPECT_EQ(paste_take(), "second");
    EXPECT_FALSE(paste_waiting());
}

TEST_F(PasteTest, PasteKeyInsertsTextWithoutHooks)
{
    set_text({"x"});
    curbp->b_mode |= MODE_CMODE | MODE_WRAP;
    fillcol = 5;
    paste_add("if (a) {\n  b = (c);\n}\x18 one two three");
    run_keys(paste_key + "!");
    EXPECT_EQ(buffer_lines(),
              (std::vector<std::string>{"if (a) {", "  b = (c);", "}\x18 one two three!x"}));
    check_line_ring();
    check_positions();
}

TEST_F(PasteTest, ViewModeRefusesThePaste)
{
    set_text({"x"});
    curbp->b_mode |= MODE_VIEW;
    paste_add("text");
    run_keys(paste_key);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"x"}));
    EXPECT_FALSE(paste_waiting());
}

TEST_F(PasteTest, WithoutAPasteTheKeyIsAnUnboundKey)
{
    set_text({"x"});
    run_keys(paste_key);
    EXPECT_EQ(buffer_lines(), (std::vector<std::string>{"x"}));
    std::vector<std::string> messages = take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "[Key not bound]");
}

}  // namespace
