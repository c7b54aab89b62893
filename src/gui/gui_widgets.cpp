// The desktop windows: the frame with its menu bar, MDI area and message-line strip, and one
// screen view per editor screen, which paints the screen's physical rows and routes keys, mouse
// and drops to the input queue. Handlers run their bodies through guard(): no EditorExit ever
// unwinds through Qt.
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cwchar>

#include "cells.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "gui/kfontdlg.hpp"
#include "gui/kmenubar.hpp"
#include "gui/kservices.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "screen.hpp"
#include "term.hpp"
#include "utf8.hpp"
#include "window.hpp"

namespace gui {
namespace {

// Tests the C library's locale by converting a two-byte UTF-8 character. The answer is kept for
// the life of the process, so the locale has to be set before the first call.
bool utf8_locale()
{
    static const bool utf8 = [] {
        std::mbstate_t state{};
        wchar_t wc = 0;
        return std::mbrtowc(&wc, "\xc3\xa4", 2, &state) == 2 && wc == 0xE4;
    }();
    return utf8;
}

// The glyph of each cell of a row: 0 for a cell drawn blank (the tail of a multi-byte character).
void decode_cells(const char* text, int ncol, std::vector<char32_t>& cells)
{
    // The row must supply ncol bytes: there is no terminator, and the loop is bounded by the
    // column alone.
    cells.assign(static_cast<std::size_t>(ncol), U' ');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int col = 0;
    while (col < ncol) {
        unsigned char b = bytes[col];
        if (b >= 0x20 && b < 0x7F) {
            cells[static_cast<std::size_t>(col++)] = b;
            continue;
        }
        if (b < 0x80 || b == 0x7F) {
            cells[static_cast<std::size_t>(col++)] = U'?';
            continue;
        }
        // In a byte locale the bytes from 0xA0 up are taken as Latin-1, whose values equal the
        // code points; 0x80 to 0x9F show as a question mark.
        if (!utf8_locale()) {
            cells[static_cast<std::size_t>(col++)] = (b >= 0xA0) ? b : U'?';
            continue;
        }
        std::mbstate_t state{};
        wchar_t wc = 0;
        std::size_t len =
            std::mbrtowc(&wc, text + col, static_cast<std::size_t>(ncol - col), &state);
        // The error results of mbrtowc, (size_t)-1 and (size_t)-2, are huge and so are caught by
        // the test against 4. Only one byte is consumed, so decoding picks up again at the next
        // valid character.
        if (len == 0 || len > 4 || len > static_cast<std::size_t>(ncol - col)) {
            cells[static_cast<std::size_t>(col++)] = U'\uFFFD';
            continue;
        }
        // Here a character takes as many cells as it has bytes: a two-byte letter gives its code
        // and one 0, a three-byte wide one its code and two 0s. A width above the byte count would
        // not fit its cells.
        int width = wcwidth(wc);
        if (width < 1 || width > static_cast<int>(len)) {
            // Combining and zero-width characters keep their cells blank.
            for (std::size_t i = 0; i < len; ++i) cells[static_cast<std::size_t>(col) + i] = U' ';
            col += static_cast<int>(len);
            continue;
        }
        cells[static_cast<std::size_t>(col)] = static_cast<char32_t>(wc);
        for (std::size_t i = 1; i < len; ++i) cells[static_cast<std::size_t>(col) + i] = 0;
        col += static_cast<int>(len);
    }
}

// What the cells of a screen row show: each cell's character (0 for the rest of a wide one),
// and the whole text of each cell whose character has combining marks over it.
struct RowGlyphs
{
    std::vector<char32_t> cells;
    std::vector<std::pair<int, QString>> clusters;  // by column, ascending
};

// A cell's character and the marks after it as one text: the marks are drawn over it.
QString cluster_text(char32_t base, std::string_view bytes, int at)
{
    // Only zero-width characters are appended; others in the slot are decoded and stepped over.
    // The first undecodable byte ends the text.
    QString text = QString::fromUcs4(&base, 1);
    while (at < static_cast<int>(bytes.size())) {
        char32_t mark = 0;
        int len = utf8::decode(bytes.data() + at, static_cast<int>(bytes.size()) - at, &mark);
        if (len == 0)
            break;
        if (wcwidth(static_cast<wchar_t>(mark)) == 0)
            text += QString::fromUcs4(&mark, 1);
        at += len;
    }
    return text;
}

// The bytes in one cell's slot of a row's characters (cells.hpp): empty for CELL_REST.
std::string_view slot_bytes(const char* characters, int col)
{
    // A full slot has no terminator, so the scan is also bounded by CELL_BYTES. The result points
    // into the row and is valid only as long as the row's characters are.
    const char* slot = characters + static_cast<std::ptrdiff_t>(col) * CELL_BYTES;
    std::size_t n = 0;
    while (n < CELL_BYTES && slot[n] != '\0') ++n;
    return {slot, n};
}

// In a UTF-8 locale (characters set) a cell holds a whole character with its marks; in a byte
// locale a byte of text.
void decode_slots(const char* text, const char* characters, int ncol, RowGlyphs& row)
{
    // The same RowGlyphs is reused from row to row, so marks of the row before must go even when
    // the byte path is taken.
    row.clusters.clear();
    if (characters == nullptr) {
        decode_cells(text, ncol, row.cells);
        return;
    }
    row.cells.assign(static_cast<std::size_t>(ncol), U' ');
    for (int col = 0; col < ncol; ++col) {
        std::string_view bytes = slot_bytes(characters, col);
        char32_t& cell = row.cells[static_cast<std::size_t>(col)];
        if (bytes.empty()) {
            cell = 0;
            continue;
        }
        auto b = static_cast<unsigned char>(bytes[0]);
        char32_t cp = b;
        // ASCII skips the decoder; otherwise len is the length of the base character and whatever
        // follows it in the slot is treated as marks.
        int len = b < 0x80 ? 1 : utf8::decode(bytes.data(), static_cast<int>(bytes.size()), &cp);
        if (len == 0) {
            len = 1;  // a byte that starts no character
            cell = U'\uFFFD';
        } else if (b < 0x80) {
            cell = b >= 0x20 && b != 0x7F ? cp : U'?';
        } else if (int width = wcwidth(static_cast<wchar_t>(cp)); width < 0) {
            cell = U'?';
        } else if (width == 0) {
            // With len 0 the mark itself stays in the part handed to cluster_text(), which then
            // puts it over the blank.
            len = 0;  // a mark with nothing under it goes over a blank
            cell = U' ';
        } else {
            cell = cp;
        }
        if (len < static_cast<int>(bytes.size())) {
            // Columns are visited in rising order, which keeps clusters sorted for the binary
            // search in draw_cells().
            row.clusters.emplace_back(col, cluster_text(cell, bytes, len));
            if (cell == U' ')
                cell = U'\u00A0';  // drawn, not skipped as a blank
        }
    }
}

void decode_row(const VIDEO* pp, int ncol, RowGlyphs& row)
{
    decode_slots(pp->v_text, pp->v_cells, ncol, row);
}

// Draws cells first..last with their glyphs aligned to the cell grid: runs of ASCII as one text
// call when the font advances every glyph by one cell, anything else in its own cell.
void draw_cells(QPainter& p, const RowGlyphs& row, int first, int last, int baseline)
{
    QString run;
    int run_start = -1;
    // Draws the pending run at the column where it began and empties it. It has to be called
    // before a gap or a separately drawn cell, or later characters would join the run at the wrong
    // place.
    auto flush = [&] {
        if (run_start >= 0 && !run.isEmpty())
            p.drawText(CELLTOCLIENT(run_start, 0).x(), baseline, run);
        run.clear();
        run_start = -1;
    };
    // Finds the first marked cell at or after first. From there the iterator moves on only when a
    // cluster is drawn, which works because decode_slots() never leaves a marked cell as 0 or a
    // plain blank.
    auto cluster = std::lower_bound(row.clusters.begin(), row.clusters.end(), first,
                                    [](const auto& entry, int col) { return entry.first < col; });
    for (int col = first; col <= last; ++col) {
        char32_t c = row.cells[static_cast<std::size_t>(col)];
        // Blanks need no drawing, since the caller has already filled the background. "ab cd" is
        // therefore drawn as two runs, starting at columns 0 and 3.
        if (c == 0 || c == U' ') {
            flush();
            continue;
        }
        bool marked = cluster != row.clusters.end() && cluster->first == col;
        if (c < 128 && KavroCM.uniform && !marked) {
            if (run_start < 0)
                run_start = col;
            run += QChar(static_cast<char16_t>(c));
            continue;
        }
        flush();
        int x = CELLTOCLIENT(col, 0).x();
        if (marked)
            p.drawText(x, baseline, (cluster++)->second);
        else
            p.drawText(x, baseline, QString::fromUcs4(&c, 1));
    }
    flush();
}

// On a colour display the highlight swaps the row's two colours, as back_color() does in reverse;
// otherwise both come from the system palette. The mask keeps the index within 0 to 15.
QColor text_color(const VIDEO* pp, bool highlight)
{
    if (!ColorDisplay)
        return QApplication::palette().color(highlight ? QPalette::HighlightedText
                                                       : QPalette::Text);
    return KavroPalette[(highlight ? pp->v_bcolor : pp->v_fcolor) & 15];
}

QColor back_color(const VIDEO* pp, bool highlight)
{
    if (!ColorDisplay)
        return QApplication::palette().color(highlight ? QPalette::Highlight : QPalette::Base);
    return KavroPalette[(highlight ? pp->v_fcolor : pp->v_bcolor) & 15];
}

// CaretVisible is a count that SHOWKAVROCARET raises and lowers, so the caret shows only while it
// is above zero, in the lit half of the blink and in the active frame.
bool caret_shown()
{
    return CaretVisible > 0 && caret_blink_on && frame != nullptr && frame->isActiveWindow() &&
           !frame->isMinimized();
}

// One local file among the dragged URLs is enough to accept the drag.
bool local_files(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

}  // namespace

// ---- screen view ----

KScreenView::KScreenView(SCREEN* sp) : screen(sp)
{
    // Qt no longer clears the viewport before painting, so paintEvent() has to fill every pixel of
    // the region it is given, margins included.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input method events, and composed characters
    // would not arrive.
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    // Tracking delivers mouse moves with no button held as well.
    viewport()->setMouseTracking(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(vscrollbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(hscrollbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QSize min = MINIMUMCLIENTSIZE(term.t_margin, 2);
    viewport()->setMinimumSize(min);
    // The actions carry no position and pass -1; a dragged slider's position comes through
    // sliderMoved below. Each handler is guarded because scrolling runs editor commands, which may
    // throw EditorExit.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { guard([&] { scroll_message(this, true, action, -1); }); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { guard([&] { scroll_message(this, false, action, -1); }); });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        guard([&] { scroll_message(this, true, QAbstractSlider::SliderMove, value); });
    });
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        guard([&] { scroll_message(this, false, QAbstractSlider::SliderMove, value); });
    });
}

// The caret is a bar in the bottom quarter of the cell: with SizeY 16 it is 4 pixels high and
// starts 12 below the cell's top, plus the half leading. It is at least one pixel high.
QRect KScreenView::caret_rect(int row, int col) const
{
    QPoint at = CELLTOCLIENT(col, row);
    int height = std::max(1, KavroCM.SizeY / 4);
    return {at.x(), at.y() + KavroCM.SizeY - height + KavroCM.HalfLeadingY, KavroCM.SizeX, height};
}

// Both corners are inclusive. Cells at the screen's edge extend to the edge of the viewport, so
// that the margins are repainted with them.
void KScreenView::invalidate_cells(int leftcol, int toprow, int rightcol, int bottomrow)
{
    if (screen == nullptr)
        return;
    QSize client = viewport()->size();
    // Half a cell more on each side also covers glyphs that reach into the neighbouring cell.
    int half = KavroCM.SizeX / 2;
    int x1 = leftcol <= 0 ? 0 : CELLTOCLIENT(leftcol, 0).x() - half;
    int x2 =
        rightcol + 1 >= screen->s_ncol ? client.width() : CELLTOCLIENT(rightcol + 1, 0).x() + half;
    int y1 = toprow <= 0 ? 0 : CELLTOCLIENT(0, toprow).y();
    int y2 = bottomrow + 1 >= screen->s_nrow ? client.height() : CELLTOCLIENT(0, bottomrow + 1).y();
    if (x2 > x1 && y2 > y1)
        viewport()->update(QRect(x1, y1, x2 - x1, y2 - y1));
}

void KScreenView::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    // Before the screen has any physical rows there is nothing to decode, but the area must still
    // be filled.
    if (screen == nullptr || screen->s_physical == nullptr) {
        p.fillRect(e->rect(), ColorDisplay ? KavroPalette[gbcolor & 15]
                                           : QApplication::palette().color(QPalette::Base));
        return;
    }
    p.setFont(text_font);
    // Each rectangle of the region on its own: a changed cell in the first row and one in the
    // mode line must not repaint every row between them.
    for (const QRect& ur : e->region()) paint_cells(p, ur);
    // The caret goes on last, over the finished cells. The row is checked before it is used as an
    // index, since the screen may have fewer rows by now.
    CaretPlace caret = caret_place();
    if (caret.view == this && caret_shown() && caret.row < screen->s_nrow) {
        const VIDEO* pp = screen->s_physical[caret.row];
        QRect rect = caret_rect(caret.row, caret.col);
        if (e->region().intersects(rect))
            p.fillRect(rect, text_color(pp, false));
    }
}

// Paints the rows touched by one rectangle. Each row is decoded once, then its background and
// glyphs are drawn in up to three segments of differing colour.
void KScreenView::paint_cells(QPainter& p, const QRect& ur)
{
    QPoint first = CLIENTTOCELL(this, ur.topLeft());
    QPoint last = CLIENTTOCELL(this, ur.bottomRight());
    const int ncol = std::min(screen->s_ncol, term.t_mcol);
    // The rectangle may reach past the last column into the margin, so the columns are limited to
    // the cells the row has.
    const int first_col = std::min(first.x(), ncol - 1);
    const int last_col = std::min(last.x(), ncol - 1);
    RowGlyphs glyphs;
    for (int row = first.y(); row <= last.y(); ++row) {
        const VIDEO* pp = screen->s_physical[row];
        // The first screen row starts at the rectangle's top and the last touched row runs to its
        // bottom, so no strip is left unfilled. QRect::bottom() is the last pixel inside, hence
        // the 1.
        int top = row == 0 ? ur.top() : CELLTOCLIENT(0, row).y();
        int bottom = row == last.y() ? ur.bottom() + 1 : CELLTOCLIENT(0, row + 1).y();
        QRect rr(ur.left(), top, ur.width(), bottom - top);
        if (pp->v_flag & VID_NEW) {
            // Never sent: blank in the window colour rather than whatever was there.
            p.fillRect(rr, back_color(pp, false));
            continue;
        }
        decode_row(pp, ncol, glyphs);
        int baseline = CELLTOCLIENT(0, row).y() + KavroCM.HalfLeadingY + KavroCM.ascent;
        // Segments: before the highlight, the highlight, after it.
        int s1 = rr.left(), s2 = rr.left(), s3 = rr.left();
        // v_right is the column after the highlight, and 0 means there is none: the first two
        // segments are then empty and the third takes the whole row. With cells 10 pixels wide, no
        // offset and an 800 pixel row, v_left 5 and v_right 9 give widths of 50, 40 and 710.
        if (pp->v_right != 0) {
            s2 = pp->v_left <= 0 ? 0 : std::max(rr.left(), CELLTOCLIENT(pp->v_left, 0).x());
            s2 = std::max(s2, rr.left());
            s3 = std::min(rr.right() + 1, CELLTOCLIENT(pp->v_right, 0).x());
            // Keeps the three edges in order when the highlight lies wholly outside the rectangle,
            // so that no segment overlaps another.
            s3 = std::max(s3, s2);
        }
        const QRect segments[3] = {QRect(s1, top, s2 - s1, rr.height()),
                                   QRect(s2, top, s3 - s2, rr.height()),
                                   QRect(s3, top, rr.right() + 1 - s3, rr.height())};
        for (int i = 0; i < 3; ++i) {
            const QRect& seg = segments[i];
            if (seg.width() <= 0)
                continue;
            bool highlight = i == 1;
            // Every segment draws the full range of cells and the clip cuts it down. A glyph that
            // crosses the highlight's edge thus shows each part in its own colour.
            p.setClipRect(seg);
            p.fillRect(seg, back_color(pp, highlight));
            p.setPen(text_color(pp, highlight));
            if (first_col <= last_col)
                draw_cells(p, glyphs, first_col, last_col, baseline);
        }
        // The clip must be gone before the next row, whose plain fill for VID_NEW would otherwise
        // be cut to this segment, and before the caret is drawn.
        p.setClipping(false);
        // Counted once per decoded row, however many segments it had; blank VID_NEW rows are not
        // counted.
        cells_painted += std::max(0, last_col - first_col + 1);
    }
}

void KScreenView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The editor's resize commands may throw EditorExit; guard() parks it, and dispatch() throws
    // it again once Qt has returned.
    guard([this] { scr_resize(this); });
}

bool KScreenView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // Every key the editor takes reaches it: no shortcut may steal it.
        if (takes_key(static_cast<QKeyEvent*>(e))) {
            // Accepting the override makes Qt send the key as an ordinary key press, which then
            // reaches keyPressEvent() and eat_key().
            e->accept();
            return true;
        }
        return QAbstractScrollArea::event(e);
    }
    return QAbstractScrollArea::event(e);
}

void KScreenView::keyPressEvent(QKeyEvent* e)
{
    if (!eat_key(e))
        QAbstractScrollArea::keyPressEvent(e);
}

void KScreenView::mousePressEvent(QMouseEvent* e)
{
    mouse_message(this, e, 'p');
}
void KScreenView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends a double click in place of the second press, so it is passed on as a press to keep
    // presses and releases paired.
    mouse_message(this, e, 'p');
}
void KScreenView::mouseReleaseEvent(QMouseEvent* e)
{
    mouse_message(this, e, 'r');
}
void KScreenView::mouseMoveEvent(QMouseEvent* e)
{
    mouse_message(this, e, 'm');
}

void KScreenView::wheelEvent(QWheelEvent* e)
{
    // The vertical delta is preferred and the horizontal one used when there is none. Shift turns
    // vertical motion into sideways scrolling.
    int steps = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    bool vertical = !(e->modifiers() & Qt::ShiftModifier) && e->angleDelta().y() != 0;
    int action =
        steps > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    guard([&] {
        // Each wheel event makes three single steps whatever the size of its delta, so a delta of
        // -120 scrolls three lines down. One guard covers all three, so an exit in the first skips
        // the others.
        for (int i = 0; i < 3 && steps != 0; ++i) scroll_message(this, vertical, action, -1);
    });
    e->accept();
}

void KScreenView::dragEnterEvent(QDragEnterEvent* e)
{
    if (local_files(e->mimeData()))
        e->acceptProposedAction();
}

void KScreenView::dropEvent(QDropEvent* e)
{
    drop_message(this, e);
}

void KScreenView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The old caret place is repainted and the current one worked out afresh.
    caret_changed();
}

void KScreenView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    caret_changed();
}

void KScreenView::inputMethodEvent(QInputMethodEvent* e)
{
    // Only committed text is queued; the text still being composed is not shown in the view.
    if (!e->commitString().isEmpty())
        guard([&] { queue_text(e->commitString()); });
    e->accept();
}

QVariant KScreenView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Tells the input method where the caret is, so that it can place its candidate window there.
    // The rectangle is empty while the caret is in another view or on the message line.
    if (query == Qt::ImCursorRectangle) {
        CaretPlace caret = caret_place();
        if (caret.view == this)
            return caret_rect(caret.row, caret.col);
        return QRect();
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

// ---- screen sub-window ----

KScreenWindow::KScreenWindow(KScreenView* v) : view(v)
{
    setWidget(v);
    // Closing must not destroy the object, because the view and its screen still refer to it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The system menu's Close carries Ctrl+W and Ctrl+F4, which are editor keys.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions()) action->setShortcuts({});
}

void KScreenWindow::closeEvent(QCloseEvent* e)
{
    // When the editor is ending or closes the window itself, Qt may go ahead. Otherwise the
    // request is refused here and close_screen_window() decides, as a running command or a last
    // remaining screen keeps the window open.
    if (eexitflag || InternalRequest) {
        e->accept();
        return;
    }
    e->ignore();
    guard([this] { close_screen_window(this); });
}

// ---- message line ----

KMessageLine::KMessageLine()
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    // The height comes from KavroCM, so the cell metrics have to be built before the frame is
    // created, as gui_main() does.
    reset_height();
}

void KMessageLine::reset_height()
{
    setFixedHeight(KavroCM.MLHeight);
}

void KMessageLine::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(e->rect(), pal.color(QPalette::Window));
    p.setFont(text_font);
    p.setPen(pal.color(QPalette::WindowText));
    // Laid out in display cells, as the text rows are: a wide character takes two.
    MessageCells shown = ml_cells(0, ML_WIDTH);
    RowGlyphs glyphs;
    // An empty characters array means a byte locale; the null pointer sends decode_slots() down
    // its byte path.
    decode_slots(shown.text.data(), shown.characters.empty() ? nullptr : shown.characters.data(),
                 ML_WIDTH, glyphs);
    int baseline = KavroCM.OffsetY + border_height + KavroCM.HalfLeadingY + KavroCM.ascent;
    // Turns the damaged pixels into cells: with an offset of 4 and cells 10 wide, pixel 57 lies in
    // cell 5. The clamp keeps positions in either margin within the decoded row.
    int first = std::clamp((e->rect().left() - KavroCM.OffsetX) / KavroCM.SizeX, 0, ML_WIDTH - 1);
    int last = std::clamp((e->rect().right() - KavroCM.OffsetX) / KavroCM.SizeX, 0, ML_WIDTH - 1);
    draw_cells(p, glyphs, first, last, baseline);
    // The rule along the strip's top edge.
    p.fillRect(QRect(0, 0, width(), border_height), Qt::black);
    CaretPlace caret = caret_place();
    // A place without a view means the message line. The caret here is an upright bar as wide as
    // the rule, not the flat one of the screen views.
    if (caret.view == nullptr && caret_shown()) {
        int x = CELLTOCLIENT(caret.col, 0).x();
        p.fillRect(QRect(x, KavroCM.OffsetY + border_height + KavroCM.HalfLeadingY, border_height,
                         KavroCM.SizeY),
                   pal.color(QPalette::WindowText));
    }
}

// ---- MDI area ----

KMdiArea::KMdiArea()
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Qt signals a null window when none is active, which screen_activated() accepts. The cast
        // is unchecked, so every sub-window added to this area must be a KScreenWindow.
        guard([&] { screen_activated(static_cast<KScreenWindow*>(sub)); });
    });
}

bool KMdiArea::event(QEvent* e)
{
    // Keys take the same two steps here as in a screen view: claimed as an override first, then
    // eaten as a press. This serves the time when the area itself has the focus.
    if (e->type() == QEvent::ShortcutOverride && takes_key(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress && eat_key(static_cast<QKeyEvent*>(e)))
        return true;
    return QMdiArea::event(e);
}

bool KMdiArea::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(e);
        if (local_files(drag->mimeData()))
            drag->acceptProposedAction();
        // The event counts as handled even when the drag is refused, so QMdiArea does not get to
        // decide on it.
        return true;
    }
    if (e->type() == QEvent::Drop) {
        // No view is named, since the drop landed on the area outside the screen windows.
        drop_message(nullptr, static_cast<QDropEvent*>(e));
        return true;
    }
    return QMdiArea::viewportEvent(e);
}

// ---- frame ----

KFrame::KFrame()
{
    setObjectName(QStringLiteral("KavroWrite:frame"));
    setWindowIcon(QIcon(QStringLiteral(":/AppIcon")));
    setAcceptDrops(true);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdi = new KMdiArea;
    message_line = new KMessageLine;
    // The stretch of 1 gives all spare height to the screens; the message line keeps its fixed
    // height. Both widgets become children of the central widget and are deleted with the frame.
    layout->addWidget(mdi, 1);
    layout->addWidget(message_line, 0);
    setCentralWidget(central);

    menus = install_desktop_services(this, mdi);
    // The screen is looked up when the action runs, not when it is installed, because no screen
    // need exist yet.
    frame_actions.normalize = [] {
        if (first_screen != nullptr)
            fit_window(first_screen);
    };
    // Holds a pointer to the frame, so the action must not be run once the frame has been deleted.
    frame_actions.font_changed = [this](const KFontChoice& choice) { change_font(choice); };
    set_caption();
}

// ChangeFont: every screen keeps its window and gets the rows and columns the new cells allow.
void KFrame::change_font(const KFontChoice& choice)
{
    // The order matters: the metrics are built from the font, and the heights, rows and columns
    // below are computed from the metrics.
    text_font = choice.font;
    BUILDCELLMETRICS(KavroCM, text_font);
    message_line->reset_height();
    for (KScreenView* view : all_views()) {
        // An empty QSize is -1 by -1, so width and height both differ. If scr_resize() returns
        // early, for a minimized window say, the value stays and the next resize applies both.
        view->client_size = QSize();  // every dimension counts as changed
        scr_resize(view);
        // The glyphs change even where the row and column counts come out the same, so the view is
        // repainted in any case.
        view->viewport()->update();
    }
    message_line->update();
}

void KFrame::set_caption()
{
    QString caption = QStringLiteral("KavroWrite");
    // Instance 2 shows as "KavroWrite #2"; 0 adds no number.
    if (instance != 0)
        caption += QStringLiteral(" #%1").arg(instance);
    setWindowTitle(caption);
}

void KFrame::set_busy_layout(bool busy)
{
    // A fixed size sets minimum and maximum to the present size, so the user cannot drag the
    // borders. Thawing has to reset both limits, or the window would stay locked.
    auto freeze = [busy](QWidget* w, QSize min) {
        if (busy) {
            w->setFixedSize(w->size());
        } else {
            w->setMinimumSize(min);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    };
    for (QMdiSubWindow* sub : mdi->subWindowList()) freeze(sub, QSize(0, 0));
    freeze(this, QSize(0, 0));
}

void KFrame::closeEvent(QCloseEvent* e)
{
    // Stays false if CloseKavro() throws: guard() parks the exit, the close is refused for now,
    // and the exit goes on once the dispatch has returned.
    bool may_close = false;
    guard([&] { may_close = CloseKavro(false) == TRUE; });
    if (!may_close) {
        e->ignore();
        return;
    }
    e->accept();
    // Sets quit_pending, which makes dispatch() throw EditorExit after this event. The frame
    // object itself lives on until gui_main() deletes it.
    frame_destroyed();
}

void KFrame::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // The caret is drawn only in the active window, so gaining or losing activation needs a
    // repaint at its place.
    if (e->type() == QEvent::ActivationChange)
        caret_changed();
}

bool KFrame::event(QEvent* e)
{
    return QMainWindow::event(e);
}

void KFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (local_files(e->mimeData()))
        e->acceptProposedAction();
}

void KFrame::dropEvent(QDropEvent* e)
{
    // Files dropped on the frame outside the screen area come here and, as in KMdiArea, name no
    // view.
    drop_message(nullptr, e);
}

}  // namespace gui
