// Everything that touches ncurses: terminal modes, cells with colours and UTF-8 characters, the
// cursor, and keys translated into the input queue's byte forms. Bytes 128-255 show as the
// character their UTF-8 sequence encodes (in a UTF-8 locale); no control or C1 byte is ever sent.
#include "tty/tty_curses.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "tty/tty_mouse.hpp"
#include "utf8.hpp"

namespace tty::curses_io {
namespace {

bool curses_open = false;  // between newterm and endwin
bool utf8_locale = false;  // the locale's character set is UTF-8
bool use_colors = false;   // the terminal shows colours
int move_mode = 0;         // mouse-move reporting asked of the terminal

// Flag bytes of the queued key form (high byte of the editor's key code).
constexpr int fn_flags = 0x08;
constexpr int ctrl_flags = 0x01;
constexpr int shift_flags = 0x20;
constexpr int alt_flags = 0x40;
// The character of the key an unknown escape sequence becomes (FN? has no binding).
constexpr int unknown_key_char = '?';

// Code page 1252 for 0x80-0x9F; the undefined codes show as the replacement character.
constexpr wchar_t cp1252_high[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Attributes and colour pair for a palette pair.
void color_attrs(int fg, int bg, attr_t& attrs, int& pair)
{
    attrs = A_NORMAL;
    pair = 0;
    if (!use_colors || (fg == 7 && bg == 0))
        return;  // grey on black is the terminal's own colours
    fg &= 15;
    bg &= 15;
    if (COLORS < 16) {
        if (fg >= 8)
            attrs |= A_BOLD;
        fg &= 7;
        bg &= 7;
    }
    int found = alloc_pair(fg, bg);
    if (found > 0)
        pair = found;
}

// text: a spacing character followed by the combining characters drawn over it.
void put_cell(int row, int col, const wchar_t* text, attr_t attrs, int pair)
{
    cchar_t cell;
    setcchar(&cell, text, attrs, static_cast<short>(pair), &pair);
    mvadd_wch(row, col, &cell);
}

void put_cell(int row, int col, wchar_t wc, attr_t attrs, int pair)
{
    wchar_t text[2] = {wc, L'\0'};
    put_cell(row, col, text, attrs, pair);
}

// Length of the valid UTF-8 sequence of two or more bytes at bytes[0..avail) (0 when there is
// none) and its character.
int utf8_sequence(const unsigned char* bytes, int avail, wchar_t& wc)
{
    if (bytes[0] < 0x80)
        return 0;
    char32_t cp = 0;
    int len = utf8::decode(reinterpret_cast<const char*>(bytes), avail, &cp);
    if (len > 0)
        wc = static_cast<wchar_t>(cp);
    return len;
}

// Bytes of a UTF-8 character at bytes[0..avail) that the end of the row cuts short: its lead and
// continuation bytes reach the row's end, or the "$" in its last cell. 0 when that is not so.
int cut_sequence(const unsigned char* bytes, int avail)
{
    unsigned char lead = bytes[0];
    int len = lead >= 0xC2 && lead <= 0xDF   ? 2
              : lead >= 0xE0 && lead <= 0xEF ? 3
              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                             : 0;
    int have = 1;
    while (have < len && have < avail && (bytes[have] & 0xC0) == 0x80) ++have;
    if (len == 0 || have >= len)
        return 0;
    if (have == avail || (have == avail - 1 && bytes[have] == '$'))
        return have;
    return 0;
}

// Paints the character of one whole-character cell with its marks over it; covered_to: the
// cells up to it are taken by the wide character painted before.
void paint_slot(int row,
                int col,
                const unsigned char* slot,
                int slot_bytes,
                attr_t attrs,
                int pair,
                int& covered_to)
{
    int n = 0;
    while (n < slot_bytes && slot[n] != 0) ++n;
    if (n == 0) {
        if (col >= covered_to)
            put_cell(row, col, L' ', attrs, pair);  // its wide character was not drawn wide
        return;
    }
    wchar_t text[CCHARW_MAX + 1] = {L'\0'};
    int used = 0;
    int at = 1;
    wchar_t wc = 0;
    unsigned char b = slot[0];
    if (b < 0x80) {
        wc = b >= 0x20 && b != 0x7F ? static_cast<wchar_t>(b) : L'?';
    } else if (int len = utf8_sequence(slot, n, wc); len > 0) {
        at = len;
        if (wcwidth(wc) < 0)
            wc = L'?';  // a C1 control or other unprintable character is never sent
    } else {
        wc = b < 0xA0 ? cp1252_high[b - 0x80] : static_cast<wchar_t>(b);
    }
    int width = wcwidth(wc);
    if (width == 0)
        text[used++] = L' ';  // a mark with nothing under it goes over a blank
    text[used++] = wc;
    while (at < n) {
        int len = utf8_sequence(slot + at, n - at, wc);
        if (len == 0)
            break;
        if (used < CCHARW_MAX && wcwidth(wc) == 0)
            text[used++] = wc;
        at += len;
    }
    put_cell(row, col, text, attrs, pair);
    covered_to = col + std::max(width, 1);
}

// The character of a cursor or editing key from curses' extended names ("kUP5" ...).
int extended_key_char(const char* name, int& flags)
{
    struct Named
    {
        const char* prefix;
        int c;
    };
    static constexpr Named table[] = {
        {"kUP", 'P'},  {"kDN", 'N'},  {"kLFT", 'B'}, {"kRIT", 'F'}, {"kHOM", '<'},
        {"kEND", '>'}, {"kPRV", 'Z'}, {"kNXT", 'V'}, {"kIC", 'C'},  {"kDC", 'D'},
    };
    for (const Named& entry : table) {
        std::size_t len = std::strlen(entry.prefix);
        if (std::strncmp(name, entry.prefix, len) != 0)
            continue;
        char digit = name[len];
        if (digit < '2' || digit > '8' || name[len + 1] != '\0')
            return 0;
        int modifiers = digit - '1';  // bit 0 Shift, bit 1 Alt, bit 2 Ctrl
        flags = fn_flags;
        if (modifiers & 1)
            flags |= shift_flags;
        if (modifiers & 2)
            flags |= alt_flags;
        if (modifiers & 4)
            flags |= ctrl_flags;
        return entry.c;
    }
    return 0;
}

// A mouse report as the queue's mouse event: press a/c/e, release b/d/f, move m.
Key mouse_event()
{
    MEVENT event{};
    if (getmouse(&event) != OK)
        return {KeyKind::ignored, 0, 0};
    struct Button
    {
        mmask_t mask;
        int c;
    };
    static constexpr Button buttons[] = {
        {BUTTON1_PRESSED, 'a'},       {BUTTON1_RELEASED, 'b'},     {BUTTON2_PRESSED, 'c'},
        {BUTTON2_RELEASED, 'd'},      {BUTTON3_PRESSED, 'e'},      {BUTTON3_RELEASED, 'f'},
        {REPORT_MOUSE_POSITION, 'm'}, {BUTTON4_PRESSED, wheel_up}, {BUTTON5_PRESSED, wheel_down},
    };
    int c = 0;
    for (const Button& button : buttons)
        if (event.bstate & button.mask) {
            c = button.c;
            break;
        }
    if (c == 0)
        return {KeyKind::ignored, 0, 0};
    int flags = 0x10;
    if (event.bstate & BUTTON_SHIFT)
        flags |= shift_flags;
    if (event.bstate & BUTTON_CTRL)
        flags |= ctrl_flags;
    return {KeyKind::mouse, flags, c, event.x, event.y};
}

// SGR mouse reports are asked for on top of what curses asks, so that cells beyond column 223
// arrive and a terminal description that expects another form does not matter.
constexpr const char* sgr_on = "\033[?1000h\033[?1006h";
constexpr const char* sgr_off = "\033[?1006l\033[?1000l";
// Bracketed paste: the terminal marks pasted text, so that it is never run as keys.
constexpr const char* paste_on = "\033[?2004h";
constexpr const char* paste_off = "\033[?2004l";

void send(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// After an Esc: an SGR mouse report that curses left undecoded, or none (the bytes read stay
// unread).
Key sgr_report()
{
    std::string text;
    int waited = 0;
    while (text.size() < 32) {
        int c = getch();
        if (c == ERR) {
            // The start of a report came: the rest is on its way.
            if (text.size() < 2 || ++waited > 50)
                break;
            napms(1);
            continue;
        }
        if (c > 0xFF) {  // a key curses decoded: no report, and the key stays unread
            ungetch(c);
            break;
        }
        text += static_cast<char>(c);
        if (text.size() <= 2 && text != std::string("[<").substr(0, text.size()))
            break;
        if (text.size() > 2 && !(c >= '0' && c <= '9') && c != ';' && c != 'M' && c != 'm')
            break;
        if (text.size() > 2 && (c == 'M' || c == 'm')) {
            Key key = decode_sgr_mouse(std::string_view(text).substr(2, text.size() - 3),
                                       static_cast<char>(c));
            if (key.kind != KeyKind::none)
                return key;
            break;
        }
    }
    for (auto it = text.rbegin(); it != text.rend(); ++it) ungetch(static_cast<unsigned char>(*it));
    return {KeyKind::none, 0, 0};
}

// The next key from curses, waiting at most wait_ms for it (ERR when none came).
int next_key(int wait_ms)
{
    timeout(wait_ms);
    int key = getch();
    nodelay(stdscr, TRUE);
    return key;
}

// A flagged key from a "~" number or a final letter of a sequence curses did not know; the
// modifier parameter m means m - 1 = bit 0 Shift, bit 1 Alt, bit 2 Ctrl. 0 when unknown.
int alternate_key_char(int number, int final, int modifier, int& flags)
{
    int c = 0;
    if (final == '~') {
        static constexpr char by_number[9] = {0, '<', 'C', 'D', '>', 'Z', 'V', '<', '>'};
        if (number >= 1 && number <= 8)
            c = by_number[number];
    } else {
        switch (final) {
            case 'A':
                c = 'P';
                break;
            case 'B':
                c = 'N';
                break;
            case 'C':
                c = 'F';
                break;
            case 'D':
                c = 'B';
                break;
            case 'H':
                c = '<';
                break;
            case 'F':
                c = '>';
                break;
            default:
                break;
        }
    }
    if (c == 0)
        return 0;
    flags = fn_flags;
    int modifiers = modifier >= 2 && modifier <= 8 ? modifier - 1 : 0;
    if (modifiers & 1)
        flags |= shift_flags;
    if (modifiers & 2)
        flags |= alt_flags;
    if (modifiers & 4)
        flags |= ctrl_flags;
    return c;
}

// The text of a bracketed paste, up to the end marker (or a pause no paste makes). Keys curses
// decodes inside it are no text and are left out.
Key pasted_text()
{
    constexpr int paste_gap_ms = 500;
    static constexpr std::string_view end_marker = "\033[201~";
    Key paste{KeyKind::paste, 0, 0};
    for (;;) {
        int key = next_key(paste_gap_ms);
        if (key == ERR)
            break;
        if (key > 0xFF)
            continue;
        paste.text += static_cast<char>(key);
        if (paste.text.ends_with(end_marker)) {
            paste.text.resize(paste.text.size() - end_marker.size());
            break;
        }
    }
    return paste;
}

// After an Escape that curses did not match with a key: a CSI (Escape "[") or SS3 (Escape "O")
// sequence is read whole, so that no part of it is ever typed into the text. The usual
// alternates of the cursor and editing keys are decoded; any other sequence becomes a key no
// binding uses ("[Key not bound]" at command level, ignored in a prompt). An Escape followed by
// nothing, or by any other key, is the Escape key itself.
Key escape_sequence()
{
    constexpr int sequence_gap_ms = 25;  // the bytes of one key arrive together
    int intro = next_key(0);
    if (intro == ERR)
        return {KeyKind::byte, 0, 27};
    if (intro != '[' && intro != 'O') {
        ungetch(intro);
        return {KeyKind::byte, 0, 27};
    }
    int params[2] = {0, 0};
    int nparam = 0;
    bool any = false;
    for (;;) {
        int key = next_key(sequence_gap_ms);
        if (key == ERR && !any) {
            ungetch(intro);  // Alt+[ or Alt+O
            return {KeyKind::byte, 0, 27};
        }
        if (key == ERR)
            return {KeyKind::flagged, fn_flags, unknown_key_char};  // cut short: dropped
        if (key > 0xFF) {
            ungetch(key);  // a key of its own: what came before it is dropped
            return {KeyKind::flagged, fn_flags, unknown_key_char};
        }
        any = true;
        if (key >= '0' && key <= '9') {
            if (nparam == 0)
                nparam = 1;
            if (nparam <= 2)
                params[nparam - 1] = std::min(params[nparam - 1] * 10 + (key - '0'), 999);
            continue;
        }
        if (key == ';') {
            nparam = nparam == 0 ? 2 : nparam + 1;
            continue;
        }
        if (key >= 0x20 && key <= 0x3F)
            continue;  // other parameter and intermediate bytes
        if (key < 0x40 || key > 0x7E)
            return {KeyKind::flagged, fn_flags, unknown_key_char};  // not a sequence after all
        int flags = 0;
        int number = intro == 'O' ? 0 : params[0];
        if (number == 200 && key == '~')
            return pasted_text();
        int c = alternate_key_char(number, key, params[1] != 0 ? params[1] : 1, flags);
        if (c == 0 || (key != '~' && number > 1))
            return {KeyKind::flagged, fn_flags, unknown_key_char};
        return {KeyKind::flagged, flags, c};
    }
}

Key translate(int key)
{
    if (key >= 0 && key <= 0xFF) {
        if (key == 0x7F)
            return {KeyKind::byte, 0, 8};
        if (key == 0)
            return {KeyKind::flagged, 0, 0};  // Ctrl with the at-sign key
        return {KeyKind::byte, 0, key};
    }
    int flags = fn_flags;
    int c = 0;
    switch (key) {
        case KEY_BACKSPACE:
            return {KeyKind::byte, 0, 8};
        case KEY_ENTER:
            return {KeyKind::byte, 0, 13};
        case KEY_BTAB:
            return {KeyKind::byte, 0, 9};  // Shift+Tab is a tab, as in the desktop front end
        case KEY_RESIZE:
            return {KeyKind::resize, 0, 0};
        case KEY_MOUSE:
            return mouse_event();
        case KEY_PPAGE:
            c = 'Z';
            break;
        case KEY_NPAGE:
            c = 'V';
            break;
        case KEY_END:
            c = '>';
            break;
        case KEY_HOME:
            c = '<';
            break;
        case KEY_LEFT:
            c = 'B';
            break;
        case KEY_UP:
            c = 'P';
            break;
        case KEY_RIGHT:
            c = 'F';
            break;
        case KEY_DOWN:
            c = 'N';
            break;
        case KEY_IC:
            c = 'C';
            break;
        case KEY_DC:
            c = 'D';
            break;
        case KEY_SLEFT:
            c = 'B';
            flags |= shift_flags;
            break;
        case KEY_SRIGHT:
            c = 'F';
            flags |= shift_flags;
            break;
        case KEY_SHOME:
            c = '<';
            flags |= shift_flags;
            break;
        case KEY_SEND:
            c = '>';
            flags |= shift_flags;
            break;
        case KEY_SIC:
            c = 'C';
            flags |= shift_flags;
            break;
        case KEY_SDC:
            c = 'D';
            flags |= shift_flags;
            break;
        case KEY_SPREVIOUS:
            c = 'Z';
            flags |= shift_flags;
            break;
        case KEY_SNEXT:
            c = 'V';
            flags |= shift_flags;
            break;
        case KEY_SR:
            c = 'P';
            flags |= shift_flags;
            break;
        case KEY_SF:
            c = 'N';
            flags |= shift_flags;
            break;
        default:
            if (key >= KEY_F(1) && key <= KEY_F(58)) {
                // F1..F10, then again with Shift (13-22), Ctrl (25-34), Ctrl+Shift (37-46), Alt
                // (49-58).
                int number = key - KEY_F(0);
                int group = (number - 1) / 12;
                int index = (number - 1) % 12;  // F11 and F12 are not taken
                if (index > 9)
                    return {KeyKind::ignored, 0, 0};
                static constexpr int group_flags[5] = {0, shift_flags, ctrl_flags,
                                                       ctrl_flags | shift_flags, alt_flags};
                flags |= group_flags[group];
                c = index == 9 ? '0' : '1' + index;
                break;
            }
            if (const char* name = keyname(key))
                c = extended_key_char(name, flags);
            if (c == 0)
                return {KeyKind::ignored, 0, 0};
            break;
    }
    return {KeyKind::flagged, flags, c};
}

}  // namespace

bool open()
{
    if (curses_open)
        return true;
    if (newterm(nullptr, stdout, stdin) == nullptr)
        return false;
    curses_open = true;
    utf8_locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    mouseinterval(0);  // no clicks made up from presses and releases
    send(sgr_on);
    if (has_colors()) {
        start_color();
        use_default_colors();
        use_colors = true;
    }
    send(paste_on);
    return true;
}

void close()
{
    if (!curses_open)
        return;
    mouse_moves(0);
    send(sgr_off);
    send(paste_off);
    curs_set(1);
    endwin();
    curses_open = false;
}

bool active()
{
    return curses_open;
}
int lines()
{
    return LINES;
}
int cols()
{
    return COLS;
}

void beep()
{
    if (curses_open)
        ::beep();
}

void cursor_visible(bool visible)
{
    if (curses_open)
        curs_set(visible ? 1 : 0);
}

void erase_all()
{
    erase();
}

void clear_row(int row)
{
    move(row, 0);
    clrtoeol();
}

void paint_cells(int row,
                 const char* text,
                 int ncol,
                 int fg,
                 int bg,
                 int left,
                 int right,
                 const char* slots,
                 int slot_bytes)
{
    attr_t base;
    int pair;
    color_attrs(fg, bg, base, pair);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The last spacing character of the row with the combining characters drawn over it.
    wchar_t last[CCHARW_MAX + 1] = {L'\0'};
    int last_col = -1;
    attr_t last_attrs = A_NORMAL;
    auto remember = [&](int at, wchar_t wc, attr_t attrs) {
        last_col = at;
        last_attrs = attrs;
        last[0] = wc;
        last[1] = L'\0';
    };
    int col = 0;
    int covered_to = 0;
    while (col < ncol) {
        attr_t attrs = base | ((col >= left && col < right) ? A_REVERSE : A_NORMAL);
        if (slots != nullptr) {
            paint_slot(row, col,
                       reinterpret_cast<const unsigned char*>(slots) +
                           static_cast<std::ptrdiff_t>(col) * slot_bytes,
                       slot_bytes, attrs, pair, covered_to);
            ++col;
            continue;
        }
        unsigned char b = bytes[col];
        if (b >= 0x20 && b < 0x7F) {
            remember(col, b, attrs);
            put_cell(row, col++, b, attrs, pair);
            continue;
        }
        if (b < 0x80) {
            remember(col, L'?', attrs);
            put_cell(row, col++, L'?', attrs, pair);  // a control byte is never sent
            continue;
        }
        if (!utf8_locale) {
            // A byte the locale's character set cannot show (in the C locale none above 0x7F)
            // is a question mark, so that every byte keeps its cell.
            wint_t wc = btowc(b);
            last_col = -1;
            bool shown = wc != WEOF && iswprint(wc);
            put_cell(row, col++, shown ? static_cast<wchar_t>(wc) : L'?', attrs, pair);
            continue;
        }
        wchar_t wc = 0;
        int len = utf8_sequence(bytes + col, ncol - col, wc);
        int width = len > 0 ? wcwidth(wc) : -1;
        if (len > 0 && width >= 1 && width <= len) {
            put_cell(row, col, wc, attrs, pair);
            for (int i = width; i < len; ++i) put_cell(row, col + i, L' ', attrs, pair);
            remember(col, wc, attrs);
            col += len;
            continue;
        }
        if (len > 0 && width == 0) {
            // A combining or zero-width character goes over the character before it (a blank
            // at the start of the row); its own cells stay blank.
            std::size_t used = std::wcslen(last);
            if (last_col < 0 || used + 1 > CCHARW_MAX) {
                remember(col, L' ', attrs);
                used = 1;
            }
            last[used] = wc;
            last[used + 1] = L'\0';
            for (int i = 0; i < len; ++i) put_cell(row, col + i, L' ', attrs, pair);
            put_cell(row, last_col, last, last_attrs, pair);
            col += len;
            continue;
        }
        if (int cut = cut_sequence(bytes + col, ncol - col); cut > 0) {
            // The start of a character cut by the right edge: blank cells up to the edge's "$".
            last_col = -1;
            for (int i = 0; i < cut; ++i) put_cell(row, col++, L' ', attrs, pair);
            continue;
        }
        last_col = -1;
        put_cell(row, col++, b < 0xA0 ? cp1252_high[b - 0x80] : static_cast<wchar_t>(b), attrs,
                 pair);
    }
}

void place_cursor(int row, int col)
{
    row = std::clamp(row, 0, std::max(LINES - 1, 0));
    col = std::clamp(col, 0, std::max(COLS - 1, 0));
    move(row, col);
}

void set_palette_entry(int i, int red, int green, int blue)
{
    if (!curses_open || !use_colors || !can_change_color() || i >= COLORS)
        return;
    init_color(static_cast<short>(i), static_cast<short>(red * 1000 / 255),
               static_cast<short>(green * 1000 / 255), static_cast<short>(blue * 1000 / 255));
}

namespace {
WINDOW* box_window = nullptr;  // the box over the screen, while shown

// What of text fits in width cells: whole characters, a control byte (or, outside a UTF-8
// locale, any byte above 0x7F) as "?".
std::string box_text(const char* text, int width)
{
    std::string shown;
    for (const char* p = text; *p != '\0'; ++p) {
        auto b = static_cast<unsigned char>(*p);
        shown += (b < 0x20 || b == 0x7F || (b >= 0x80 && !utf8_locale)) ? '?' : *p;
    }
    // A UTF-8 character never takes more cells than bytes, so cutting bytes is enough.
    std::size_t cut = std::min<std::size_t>(shown.size(), static_cast<std::size_t>(width));
    while (cut > 0 && cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
        --cut;
    shown.resize(cut);
    return shown;
}
}  // namespace

void show_box(const char* caption, const char* const* texts, int count)
{
    hide_box();
    int longest = static_cast<int>(std::strlen(caption)) + 2;
    for (int i = 0; i < count; ++i) longest = std::max<int>(longest, std::strlen(texts[i]));
    int width = std::min(longest + 4, COLS);
    int shown = std::clamp(count, 0, std::max(LINES - 2, 0));
    int height = std::min(shown + 2, LINES);
    if (width < 3 || height < 2)
        return;
    // Drawn into the screen's own cells, so that no later refresh can paint over it.
    box_window = derwin(stdscr, height, width, (LINES - height) / 2, (COLS - width) / 2);
    if (box_window == nullptr)
        return;
    werase(box_window);
    box(box_window, 0, 0);
    std::string title = box_text(caption, width - 4);
    if (!title.empty())
        mvwaddstr(box_window, 0, 1, (" " + title + " ").c_str());
    for (int i = 0; i < shown; ++i)
        mvwaddstr(box_window, 1 + i, 2, box_text(texts[count - shown + i], width - 4).c_str());
    curs_set(0);
    touchwin(stdscr);
    refresh();
}

void hide_box()
{
    if (box_window == nullptr)
        return;
    delwin(box_window);
    box_window = nullptr;
    curs_set(1);
    touchwin(stdscr);
}

void show()
{
    refresh();
}

void suspend()
{
    if (!curses_open)
        return;
    mouse_moves(0);
    send(sgr_off);
    send(paste_off);
    def_prog_mode();
    endwin();
}

void resume()
{
    if (!curses_open)
        return;
    reset_prog_mode();
    send(sgr_on);
    send(paste_on);
    clearok(curscr, TRUE);
    refresh();
}

void redraw_later()
{
    if (curses_open)
        clearok(curscr, TRUE);
}

void mouse_moves(int mode)
{
    mode = mode == 0 ? 0 : (mode == 1 ? 1 : 2);
    if (!curses_open || mode == move_mode)
        return;
    // Terminals report moves only when asked: with a button held (1002) or always (1003).
    static constexpr const char* off = "\033[?1003l\033[?1002l";
    static constexpr const char* on[3] = {"", "\033[?1002h", "\033[?1003h"};
    std::fputs(off, stdout);
    std::fputs(on[mode], stdout);
    std::fflush(stdout);
    move_mode = mode;
}

Key read_key()
{
    if (!curses_open)
        return {KeyKind::none, 0, 0};
    int key = getch();
    if (key == ERR)
        return {KeyKind::none, 0, 0};
    if (key == 27) {
        Key report = sgr_report();
        if (report.kind != KeyKind::none)
            return report;
        return escape_sequence();
    }
    return translate(key);
}

}  // namespace tty::curses_io
