// Desktop keys to queue bytes, as the key table says: the navigation and function keys carry
// KEY_FN with Ctrl, Shift and Alt bits; control characters come from the key itself, never from
// the layout's text, so that Ctrl+letter is the same on every keyboard.
#include "gui/gui_keys.hpp"

#include <langinfo.h>

#include <cstring>

#include "records.hpp"

namespace gui {
namespace {

// The letter of a navigation or function key (KEY_FN keys), or 0.
char special_letter(int key)
{
    switch (key) {
        case Qt::Key_PageUp:
            return 'Z';
        case Qt::Key_PageDown:
            return 'V';
        case Qt::Key_End:
            return '>';
        case Qt::Key_Home:
            return '<';
        case Qt::Key_Left:
            return 'B';
        case Qt::Key_Up:
            return 'P';
        case Qt::Key_Right:
            return 'F';
        case Qt::Key_Down:
            return 'N';
        case Qt::Key_Insert:
            return 'C';
        case Qt::Key_Delete:
            return 'D';
        case Qt::Key_F10:
            return '0';
        default:
            break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F9)
        return static_cast<char>('1' + (key - Qt::Key_F1));
    return 0;
}

std::string flagged(int flags, int c)
{
    return std::string{'\0', static_cast<char>(flags >> 8), static_cast<char>(c)};
}

bool utf8_locale()
{
    static const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return utf8;
}

}  // namespace

std::string text_bytes(const QString& text)
{
    if (utf8_locale()) {
        QByteArray bytes = text.toUtf8();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    std::string out;
    for (QChar ch : text) out += ch.unicode() < 256 ? static_cast<char>(ch.unicode()) : '?';
    return out;
}

std::optional<std::string> translate_key(const KeyPress& press, BindingProbe bound)
{
    const bool ctrl = press.modifiers & Qt::ControlModifier;
    const bool shift = press.modifiers & Qt::ShiftModifier;
    const bool alt = press.modifiers & Qt::AltModifier;
    const int key = press.key;

    // Alt+F4 closes the frame, as everywhere on the desktop.
    if (alt && key == Qt::Key_F4)
        return std::nullopt;
    if (char c = special_letter(key)) {
        int flags = KEY_FN | (ctrl ? KEY_CTRL : 0) | (shift ? KEY_SHIFT : 0) | (alt ? KEY_ALT : 0);
        return flagged(flags, c);
    }

    // Ctrl with the at-sign key (Ctrl+2, Ctrl+Space) is the NUL character.
    if (ctrl && !shift && (key == Qt::Key_2 || key == Qt::Key_Space || key == Qt::Key_At))
        return flagged(alt ? KEY_ALT : 0, 0);

    if (alt) {
        // Alt + character only when bound; otherwise the menu bar's mnemonics get it.
        if (ctrl || press.text.size() != 1 || press.text[0].unicode() >= 128 ||
            press.text[0].unicode() < 32) {
            if (key >= Qt::Key_A && key <= Qt::Key_Z && !ctrl) {
                int c = 'A' + (key - Qt::Key_A);
                if (bound(KEY_ALT | c))
                    return flagged(KEY_ALT, c);
            }
            return std::nullopt;
        }
        int c = press.text[0].toUpper().unicode();
        if (bound(KEY_ALT | c))
            return flagged(KEY_ALT, c);
        return std::nullopt;
    }

    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return std::string(1, ctrl ? '\n' : '\r');
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return std::string(1, '\t');
        case Qt::Key_Backspace:
            return std::string(1, ctrl ? '\x7f' : '\b');
        case Qt::Key_Escape:
            return std::string(1, '\x1b');
        default:
            break;
    }
    if (ctrl) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return std::string(1, static_cast<char>(1 + (key - Qt::Key_A)));
        switch (key) {
            case Qt::Key_BracketLeft:
                return std::string(1, '\x1b');
            case Qt::Key_Backslash:
                return std::string(1, '\x1c');
            case Qt::Key_BracketRight:
                return std::string(1, '\x1d');
            case Qt::Key_AsciiCircum:
            case Qt::Key_6:
                return std::string(1, '\x1e');
            case Qt::Key_Underscore:
            case Qt::Key_Minus:
                return std::string(1, '\x1f');
            default:
                return std::nullopt;
        }
    }
    if (press.text.isEmpty())
        return std::nullopt;
    // Text that is only control characters (a dead key's leftovers) is not typed.
    for (QChar ch : press.text)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return std::nullopt;
    std::string bytes = text_bytes(press.text);
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

}  // namespace gui
