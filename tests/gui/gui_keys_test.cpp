// The desktop key table: which key presses the editor takes and the queue bytes they become.
#include "gui/gui_keys.hpp"

#include <gtest/gtest.h>

#include <clocale>

#include "records.hpp"

namespace {

int bound_key = 0;  // the one Alt key the probe reports as bound

// Takes the place of the editor's key bindings. It is a plain function without captures, so the
// bound key has to be passed to it through the variable above.
bool probe(int code)
{
    return code == bound_key;
}

// Builds a key press and translates it. An empty result means that the key is left to the window
// system, while a key that is taken gives its queue bytes.
std::optional<std::string> key(int k, Qt::KeyboardModifiers mods, const char* text = "")
{
    return gui::translate_key(gui::KeyPress{k, mods, QString::fromUtf8(text)}, probe);
}

// Needed because a string made from a literal would end at its first zero byte: bytes({0, 0x08,
// '<'}) keeps all three.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list) out += static_cast<char>(b);
    return out;
}

}  // namespace

// Special keys become a zero, a modifier byte and a key character. The modifiers add up: 0x08 for
// the plain key, 0x09 with Ctrl, and 0x08 + 0x40 + 0x20 = 0x68 with Alt and Shift.
TEST(GuiKeys, TakenKeysBecomeQueueBytes)
{
    // The umlaut is expected as its two UTF-8 bytes, which needs this locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    bound_key = KEY_ALT | 'X';
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        // Often empty for Ctrl keys, whose byte must then come from the key itself: Ctrl+Shift+Z
        // gives 0x5a & 0x1f = 0x1a.
        const char* text;
        std::string expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"Home", Qt::Key_Home, none, "", bytes({0, 0x08, '<'})},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "", bytes({0, 0x09, '<'})},
        {"Alt+Shift+Right", Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, "",
         bytes({0, 0x68, 'F'})},
        {"Page Down", Qt::Key_PageDown, none, "", bytes({0, 0x08, 'V'})},
        {"Delete", Qt::Key_Delete, none, "", bytes({0, 0x08, 'D'})},
        {"F1", Qt::Key_F1, none, "", bytes({0, 0x08, '1'})},
        {"F10", Qt::Key_F10, none, "", bytes({0, 0x08, '0'})},
        {"a", Qt::Key_A, none, "a", "a"},
        {"A", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", "\x01"},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "", "\x1a"},
        {"Ctrl+]", Qt::Key_BracketRight, Qt::ControlModifier, "", "\x1d"},
        {"Return", Qt::Key_Return, none, "\r", "\r"},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "", "\n"},
        {"Tab", Qt::Key_Tab, none, "\t", "\t"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", "\t"},
        {"Backspace", Qt::Key_Backspace, none, "\b", "\b"},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, "", "\x7f"},
        {"Escape", Qt::Key_Escape, none, "\x1b", "\x1b"},
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, " ", bytes({0, 0, 0})},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, "", bytes({0, 0, 0})},
        {"Alt+x bound", Qt::Key_X, Qt::AltModifier, "x", bytes({0, 0x40, 'X'})},
        {"umlaut", Qt::Key_Adiaeresis, none, "\xc3\xa4", "\xc3\xa4"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got = key(c.key, c.mods, c.text);
        // Fatal, since the next line reads the value.
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, c.expected) << c.name;
    }
}

TEST(GuiKeys, KeysLeftToTheWindowSystem)
{
    // Set again so that this test does not depend on the other having run; F is left unbound.
    bound_key = KEY_ALT | 'X';
    // Alt+F4 closes the frame; an unbound Alt letter is a menu mnemonic; F11 and F12 and lone
    // modifiers are not the editor's.
    EXPECT_FALSE(key(Qt::Key_F4, Qt::AltModifier));
    EXPECT_FALSE(key(Qt::Key_F, Qt::AltModifier, "f"));
    EXPECT_FALSE(key(Qt::Key_F11, Qt::NoModifier));
    EXPECT_FALSE(key(Qt::Key_Shift, Qt::ShiftModifier));
    EXPECT_FALSE(key(Qt::Key_Control, Qt::ControlModifier));
    // The same key without Alt is taken, so it is the modifier that leaves Alt+F4 to the window
    // system.
    EXPECT_TRUE(key(Qt::Key_F4, Qt::NoModifier));
}
