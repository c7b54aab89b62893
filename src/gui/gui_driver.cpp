// The desktop surface of the cell-grid driver: screen windows made and fitted as the editor's
// screens come and go, changed rows turned into repaint requests for exactly the cells that
// differ from what was shown, the message line painted at once. Also the cell metrics and the
// palette that the painters use.
#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QScreen>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "cells.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "grid.hpp"
#include "gui/gui_internal.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "screen.hpp"
#include "shell.hpp"
#include "term.hpp"
#include "window.hpp"

namespace gui {
namespace {

// Holds one entry per attached screen: screen_created adds it and screen_deleted takes it out. A
// window still held in pending_view is not in here.
std::map<const SCREEN*, KScreenView*> views;
KScreenView* pending_view = nullptr;  // made for the screen being created, not yet attached

// What each view last showed of a row, to find the cells that really changed.
struct ShownRow
{
    // Laid out as save_cells gives it: one byte per column, then, when the row has whole
    // characters, CELL_BYTES for each column. Empty means nothing is known of the row, so its next
    // change repaints all of it.
    std::string text;
    int fcolor = -1;
    int bcolor = -1;
    int left = 0;
    int right = 0;
};
// Keyed by the view's address, so an entry must go when its view does. Erasing an entry is also
// how a resize or a raise makes rows_changed start again from blank rows.
std::map<const KScreenView*, std::vector<ShownRow>> shown;

// Puts the window among the others and gives it its first size. If no window is active, or the
// active one is maximized, the new one is maximized too; otherwise it gets room for 80 by 24
// cells, cut to what the area can hold.
void fit_new_window(KScreenWindow* sub, KScreenView* view)
{
    KMdiArea* mdi = frame->mdi;
    QMdiSubWindow* active = mdi->activeSubWindow();
    mdi->addSubWindow(sub);
    sub->setWindowIcon(QIcon(QStringLiteral(":/ScreenIcon")));
    if (active == nullptr || active->isMaximized()) {
        if (active != nullptr)
            active->showNormal();
        sub->showMaximized();
    } else {
        QSize client = MINIMUMCLIENTSIZE(80, 24);
        // What the window needs around its cells: title bar, borders and the like.
        QSize margins = sub->size() - view->viewport()->size();
        sub->resize((client + margins).boundedTo(mdi->viewport()->size()));
        sub->show();
    }
    // Delivers the waiting layout requests now, because screen_size reads the viewport's size as
    // soon as this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Rows and columns for a new screen: its window is made first and the counts are what fits.
void screen_size(int* rows, int* cols)
{
    // Without a frame the caller's counts stay as they were and no view is left pending, which
    // screen_created allows for.
    if (frame == nullptr)
        return;
    auto* view = new KScreenView(nullptr);
    auto* sub = new KScreenWindow(view);
    view->sub = sub;
    // While this count is above zero, screen_raised and screen_resized only refresh the view and
    // leave the windows alone. It is a count, not a flag, so that such stretches can nest.
    ++InternalRequest;
    fit_new_window(sub, view);
    --InternalRequest;
    view->client_size = view->viewport()->size();
    *rows = std::clamp(DISPLAYABLEROWS(view->client_size.height()), 3, term.t_mrow);
    *cols = std::clamp(DISPLAYABLECOLUMNS(view->client_size.width()), 10, term.t_mcol);
    // A window made for a screen that then failed to get its rows goes now.
    if (pending_view != nullptr) {
        frame->mdi->removeSubWindow(pending_view->sub);
        pending_view->sub->deleteLater();
    }
    // Kept until screen_created ties it to its screen, which does not exist yet.
    pending_view = view;
}

void screen_created(SCREEN* sp)
{
    KScreenView* view = pending_view;
    pending_view = nullptr;
    if (view == nullptr)
        return;
    view->screen = sp;
    view->sub->setWindowTitle(QString::fromLocal8Bit(sp->s_screen_name));
    views[sp] = view;
    view->viewport()->update();
}

// Takes the screen out of both maps and clears the view's pointer before the window is touched, so
// whatever runs during the removal no longer finds the dying screen through view_of.
void screen_deleted(SCREEN* sp)
{
    auto it = views.find(sp);
    if (it == views.end())
        return;
    KScreenView* view = it->second;
    views.erase(it);
    shown.erase(view);
    view->screen = nullptr;
    ++InternalRequest;
    if (frame != nullptr)
        frame->mdi->removeSubWindow(view->sub);
    // Deleted later from the event loop, since one of the window's own handlers may still be
    // running.
    view->sub->deleteLater();
    --InternalRequest;
}

// Fits a screen's window to its rows and columns (a change-screen-size command).
void screen_resized(SCREEN* sp)
{
    KScreenView* view = view_of(sp);
    if (view == nullptr)
        return;
    // The remembered rows had the old width and no longer compare cell by cell.
    shown.erase(view);
    view->viewport()->update();
    if (!InternalRequest)
        fit_window(sp);
}

void screen_raised(SCREEN* sp)
{
    KScreenView* view = view_of(sp);
    if (view == nullptr)
        return;
    shown.erase(view);
    view->viewport()->update();
    // A selection the windows made themselves (activation, resize) leaves them as they are:
    // activating from inside Qt's own maximize or resize handling would start it over.
    if (InternalRequest)
        return;
    ++InternalRequest;
    frame->mdi->setActiveSubWindow(view->sub);
    --InternalRequest;
    // A maximized window shows as many cells as fit.
    if (view->sub->isMaximized()) {
        QSize client = view->viewport()->size();
        // The same limits as in screen_size: at least 3 rows and 10 columns, at most what the
        // terminal record allows.
        int rows = std::clamp(DISPLAYABLEROWS(client.height()), 3, term.t_mrow);
        int cols = std::clamp(DISPLAYABLECOLUMNS(client.width()), 10, term.t_mcol);
        ++InternalRequest;
        if (cols != sp->s_ncol)
            NEWWIDTH(TRUE, cols);
        if (rows != sp->s_nrow)
            NEWSIZE(TRUE, rows);
        --InternalRequest;
        view->client_size = client;
    }
}

// Repaint requests for the cells of sp's changed rows that differ from what was shown.
void rows_changed(SCREEN* sp)
{
    KScreenView* view = view_of(sp);
    if (view == nullptr || sp->s_physical == nullptr)
        return;
    std::vector<ShownRow>& rows = shown[view];
    // A view seen for the first time, or one whose row count changed, starts with blank rows.
    if (rows.size() != static_cast<std::size_t>(sp->s_nrow))
        rows.assign(static_cast<std::size_t>(sp->s_nrow), ShownRow{});
    const int ncol = std::min(sp->s_ncol, term.t_mcol);
    for (int row = 0; row < sp->s_nrow; ++row) {
        if (!grid_row_changed(sp, row))
            continue;
        const VIDEO* pp = sp->s_physical[row];
        ShownRow& was = rows[static_cast<std::size_t>(row)];
        // The whole row is repainted and its record blanked, so the next change to it repaints the
        // full width as well.
        if (pp->v_flag & VID_NEW) {
            view->invalidate_cells(0, row, ncol - 1, row);
            was = ShownRow{};
            continue;
        }
        // The cells' first bytes, then (UTF-8 locale) their whole characters.
        std::string now = save_cells(pp, ncol);
        // Compares the column's first byte, then its CELL_BYTES slice, which starts at ncol + col
        // * CELL_BYTES. Call it only once same_look has shown both strings to be equally long, or
        // the indexing could run past the old text.
        auto same = [&](int col) {
            auto at = static_cast<std::size_t>(col);
            return was.text[at] == now[at] &&
                   (pp->v_cells == nullptr ||
                    was.text.compare(ncol + at * CELL_BYTES, CELL_BYTES, now,
                                     ncol + at * CELL_BYTES, CELL_BYTES) == 0);
        };
        bool same_look = was.fcolor == pp->v_fcolor && was.bcolor == pp->v_bcolor &&
                         was.left == pp->v_left && was.right == pp->v_right &&
                         was.text.size() == now.size();
        if (!same_look) {
            view->invalidate_cells(0, row, ncol - 1, row);
        } else {
            // Narrows from both ends to one span. In an 80-column row that differs at columns 10
            // and 14, left stops at 10 and right at 14, and the equal cells between are repainted
            // too. With no difference left reaches 80, right stays at 79 and nothing is asked for.
            int left = 0;
            int right = ncol - 1;
            while (left < ncol && same(left)) ++left;
            while (right >= left && same(right)) --right;
            if (pp->v_cells != nullptr && left <= right) {
                // A wide character's cells go together.
                left = std::max(left - 1, 0);
                // With the step on the left, a span of 10 to 14 becomes 9 to 15.
                right = std::min(right + 1, ncol - 1);
            }
            if (left <= right)
                view->invalidate_cells(left, row, right, row);
        }
        was.text.assign(now);
        was.fcolor = pp->v_fcolor;
        was.bcolor = pp->v_bcolor;
        was.left = pp->v_left;
        was.right = pp->v_right;
    }
    // Comes after the loop, which still relies on grid_row_changed for each row.
    grid_rows_painted(sp);
}

void message_changed()
{
    // Unlike update(), repaint() draws before it returns, so the message shows even if the event
    // loop does not turn for a while.
    if (frame != nullptr)
        frame->message_line->repaint();
}

void beep()
{
    QApplication::beep();
}

}  // namespace

KScreenView* view_of(const SCREEN* sp)
{
    // Uses find, not the index operator, which would add a null view for an unknown screen and
    // hand it out through all_views.
    auto it = views.find(sp);
    return it == views.end() ? nullptr : it->second;
}

std::vector<KScreenView*> all_views()
{
    // A copy, so a caller can keep walking it while screens come and go.
    std::vector<KScreenView*> out;
    for (auto& [sp, view] : views) out.push_back(view);
    return out;
}

CaretPlace caret_place()
{
    GridCaret caret = grid_caret();
    // A null view stands for the message line, where only the column counts.
    if (caret.message_line || caret.screen == nullptr)
        return CaretPlace{nullptr, 0, ml_cell_col()};
    return CaretPlace{view_of(caret.screen), caret.row, caret.col};
}

void BUILDCELLMETRICS(CellMetrics& cm, const QFont& font)
{
    QFontMetrics fm(font);
    // At least 1, because the pixel-to-cell conversions divide by these sizes.
    cm.SizeX = std::max(1, fm.averageCharWidth());
    cm.SizeY = std::max(1, fm.height());
    // Halved first and doubled again below, so the leading splits evenly above and below the text:
    // a font leading of 3 gives 1 and 2.
    cm.HalfLeadingY = std::max(0, fm.leading()) / 2;
    cm.LeadingY = 2 * cm.HalfLeadingY;
    cm.OffsetX = cm.SizeX / 4;
    // An eighth of the height less the half leading: height 16 gives 2 with no leading, and 1 with
    // a half leading of 1.
    cm.OffsetY = std::max(0, cm.SizeY / 8 - cm.HalfLeadingY);
    cm.MLHeight = cm.SizeY + cm.LeadingY + 2 * cm.OffsetY + border_height;
    cm.ascent = fm.ascent();
    bool uniform = true;
    for (int c = 32; c < 127 && uniform; ++c) uniform = fm.horizontalAdvance(QChar(c)) == cm.SizeX;
    // A long run shows up fractions that rounding hides in single characters: a true advance of
    // 8.4 measures 8 alone, but 64 of them take about 538 pixels, not 512.
    cm.uniform = uniform && fm.horizontalAdvance(QString(64, QChar('M'))) == 64 * cm.SizeX;
}

void reset_palette()
{
    static constexpr int initial[16][3] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {255, 255, 0},
        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 128},
        {0, 0, 255},     {128, 0, 128}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i)
        KavroPalette[i] = QColor(initial[i][0], initial[i][1], initial[i][2]);
}

int SPAL(const char* palette)
{
    palette_entries(palette, [](int entry, int red, int green, int blue) {
        KavroPalette[entry] = QColor(red, green, blue);
    });
    // A new palette leaves the cells' text and colour numbers as they were, so rows_changed would
    // find nothing to repaint; every view is redrawn whole.
    for (KScreenView* view : all_views()) view->viewport()->update();
    return TRUE;
}

// The cell's top left corner. With cells 8 by 16, no leading and offsets of 2, column 10 of row 3
// lies at (82, 50).
QPoint CELLTOCLIENT(int col, int row)
{
    return {col * KavroCM.SizeX + KavroCM.OffsetX,
            row * (KavroCM.SizeY + KavroCM.LeadingY) + KavroCM.OffsetY};
}

// The reverse of CELLTOCLIENT, for any point of the cell: with the same sizes x = 85 gives (85 -
// 2) / 8 = 10. Points outside the grid go to the nearest edge cell.
QPoint CLIENTTOCELL(const KScreenView* view, QPoint point)
{
    int col = (point.x() - KavroCM.OffsetX) / KavroCM.SizeX;
    int row = (point.y() - KavroCM.OffsetY) / (KavroCM.SizeY + KavroCM.LeadingY);
    if (point.x() < KavroCM.OffsetX)
        col = 0;
    if (point.y() < KavroCM.OffsetY)
        row = 0;
    // Used when there is no screen to ask: the row is then 0 and the column 0 to 127.
    int last_col = 127;
    int last_row = 0;
    if (view != nullptr && view->screen != nullptr) {
        last_col = view->screen->s_ncol - 1;
        last_row = view->screen->s_nrow - 1;
    }
    // std::clamp needs its upper bound not to be below the lower, hence the inner max.
    return {std::clamp(col, 0, std::max(0, last_col)), std::clamp(row, 0, std::max(0, last_row))};
}

int DISPLAYABLEROWS(int height)
{
    // Counts whole rows only. With rows of 16 and an offset of 2, a height of 388 holds 24 and 387
    // holds 23.
    return std::max(0, (height - 2 * KavroCM.OffsetY) / (KavroCM.SizeY + KavroCM.LeadingY));
}

int DISPLAYABLECOLUMNS(int width)
{
    return std::max(0, (width - 2 * KavroCM.OffsetX) / KavroCM.SizeX);
}

// The smallest size for which DISPLAYABLEROWS and DISPLAYABLECOLUMNS give these counts back.
QSize MINIMUMCLIENTSIZE(int cols, int rows)
{
    return {2 * KavroCM.OffsetX + cols * KavroCM.SizeX,
            2 * KavroCM.OffsetY + rows * (KavroCM.SizeY + KavroCM.LeadingY)};
}

void install_driver(int time_slice_ms)
{
    // Static because grid_install is handed its address, which must stay valid after this returns.
    static GridSurface surface;
    surface.wait_input = wait_input;
    surface.rows_changed = rows_changed;
    surface.message_changed = message_changed;
    surface.caret_moved = caret_changed;
    surface.beep = beep;
    surface.busy = busy;
    surface.screen_size = screen_size;
    surface.screen_created = screen_created;
    surface.screen_deleted = screen_deleted;
    surface.screen_resized = screen_resized;
    surface.screen_raised = screen_raised;
    GridConfig config;
    config.sres = "MSWIN";
    config.max_rows = 300;
    config.rows = 24;
    config.cols = 80;
    config.real_time = true;
    config.time_slice_ms = time_slice_ms;
    grid_install(&surface, config);
}

void fit_window(SCREEN* sp)
{
    KScreenView* view = view_of(sp);
    // A maximized or minimized window has its size set by that state, not by its screen.
    if (view == nullptr || view->sub->isMaximized() || view->sub->isMinimized())
        return;
    ++InternalRequest;
    QSize client = MINIMUMCLIENTSIZE(sp->s_ncol, sp->s_nrow);
    QSize margins = view->sub->size() - view->viewport()->size();
    QSize room = frame->mdi->viewport()->size();
    view->sub->resize((client + margins).boundedTo(room));
    // Read back rather than taken from client, since the area may have been too small for the full
    // size.
    view->client_size = view->viewport()->size();
    --InternalRequest;
}

}  // namespace gui
