// Translation of desktop key presses into input-queue bytes: special keys become 0, flags, letter;
// characters become their bytes; Alt + character is taken only when the editor binds it, so that
// menu mnemonics keep working. Pure: no widget, no queue.
#pragma once

#include <QString>
#include <Qt>
#include <optional>
#include <string>

namespace gui {

struct KeyPress
{
    int key = 0;                           // Qt::Key
    Qt::KeyboardModifiers modifiers = {};  //
    QString text;                          // what the key types (may be empty)
};

// Whether the editor has a binding for key code c (KEY_ALT | letter, ...).
using BindingProbe = bool (*)(int code);

// The bytes to queue for a key press, or nothing when the key is left to the window system.
std::optional<std::string> translate_key(const KeyPress& press, BindingProbe bound);

// Bytes of text typed through an input method (UTF-8 in a UTF-8 locale, else Latin-1 with "?"
// for what it cannot hold).
std::string text_bytes(const QString& text);

}  // namespace gui
