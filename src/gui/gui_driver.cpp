// The desktop TERM driver: the display code writes rows into the screens' physical rows through
// it, and it only records which cells changed, as repaint requests on the screen views; the
// message line goes to msgline's cells and is painted at once. Also the cell metrics and the
// palette that the painters use.
#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QScreen>
#include <algorithm>
#include <map>

#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "main.hpp"
#include "msgline.hpp"
#include "records.hpp"
#include "screen.hpp"
#include "term.hpp"
#include "window.hpp"

namespace gui {
namespace {

SCREEN* io_screen = nullptr;  // the screen receiving output
bool on_message_line = true;  // output goes to the message line
int out_row = 0;              // output cursor in the screen
int out_col = 0;              //
int fore_color = 7;           // colours set by t_setfor / t_setback
int back_color = 0;           //
std::map<const SCREEN*, KScreenView*> views;

// The cells written since the last move, waiting to be invalidated as one span.
int span_row = -1;
int span_left = 0;
int span_right = -1;

void flush_span()
{
    if (span_row >= 0 && span_right >= span_left)
        if (KScreenView* view = view_of(io_screen))
            view->invalidate_cells(span_left, span_row, span_right, span_row);
    span_row = -1;
    span_right = -1;
}

void add_to_span(int row, int left, int right)
{
    if (row != span_row) {
        flush_span();
        span_row = row;
        span_left = left;
        span_right = right;
        return;
    }
    span_left = std::min(span_left, left);
    span_right = std::max(span_right, right);
}

void color_row(int row)
{
    if (io_screen != nullptr && io_screen->s_physical != nullptr && row >= 0 &&
        row < io_screen->s_nrow) {
        VIDEO* pp = io_screen->s_physical[row];
        if (pp->v_fcolor != fore_color || pp->v_bcolor != back_color) {
            pp->v_fcolor = fore_color;
            pp->v_bcolor = back_color;
            add_to_span(row, 0, io_screen->s_ncol - 1);
        }
    }
}

void message_line_changed()
{
    if (frame != nullptr)
        frame->message_line->update();
}

int g_nop()
{
    return 0;
}

int g_open()
{
    revexist = TRUE;
    eolexist = TRUE;
    BYTECOPY(sres, "MSWIN", sizeof(sres) - 1);
    BYTECOPY(os, "LINUX", sizeof(os) - 1);
    ml_open();
    return 0;
}

int g_putchar(int c)
{
    if (on_message_line) {
        if (c != 0)
            ml_putc(c);
        message_line_changed();
        return 0;
    }
    color_row(out_row);
    add_to_span(out_row, out_col, out_col);
    if (c != 0)
        ++out_col;
    return 0;
}

int g_flush()
{
    flush_span();
    if (frame != nullptr && on_message_line)
        frame->message_line->repaint();
    return 0;
}

int g_move(int row, int col)
{
    flush_span();
    on_message_line = io_screen == nullptr || row >= io_screen->s_nrow;
    if (on_message_line) {
        ml_col = std::clamp(col, 0, ML_WIDTH - 1);
        message_line_changed();
    } else {
        out_row = row;
        out_col = col;
    }
    return 0;
}

int g_eeol()
{
    if (on_message_line) {
        ml_eeol();
        message_line_changed();
        return 0;
    }
    color_row(out_row);
    if (io_screen != nullptr)
        add_to_span(out_row, out_col, io_screen->s_ncol - 1);
    return 0;
}

int g_eeop()
{
    if (on_message_line)
        return g_eeol();
    g_eeol();
    flush_span();
    if (io_screen != nullptr && io_screen->s_physical != nullptr)
        for (int row = out_row + 1; row < io_screen->s_nrow; ++row) {
            color_row(row);
            add_to_span(row, 0, io_screen->s_ncol - 1);
            flush_span();
        }
    return 0;
}

int g_beep()
{
    QApplication::beep();
    return 0;
}

int g_rev(int)
{
    return 0;
}

int g_rez(const char*)
{
    return TRUE;
}

int g_setfor(int color)
{
    fore_color = color;
    return 0;
}

int g_setback(int color)
{
    back_color = color;
    return 0;
}

int g_sleep(int ms)
{
    return TAKEANAP(ms);
}

int g_getchar()
{
    return GETINPUT();
}

int g_newscr(SCREEN* sp)
{
    if (frame == nullptr)
        return FALSE;
    auto* view = new KScreenView(sp);
    auto* sub = new KScreenWindow(view);
    view->sub = sub;
    views[sp] = view;
    ++InternalRequest;
    KMdiArea* mdi = frame->mdi;
    QMdiSubWindow* active = mdi->activeSubWindow();
    mdi->addSubWindow(sub);
    sub->setWindowTitle(QString::fromLocal8Bit(sp->s_screen_name));
    sub->setWindowIcon(QIcon(QStringLiteral(":/ScreenIcon")));
    if (active == nullptr || active->isMaximized()) {
        if (active != nullptr)
            active->showNormal();
        sub->showMaximized();
    } else {
        QSize client = MINIMUMCLIENTSIZE(80, 24);
        QSize margins = sub->size() - view->viewport()->size();
        sub->resize((client + margins).boundedTo(mdi->viewport()->size()));
        sub->show();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->client_size = view->viewport()->size();
    int rows = std::clamp(DISPLAYABLEROWS(view->client_size.height()), 3, term.t_mrow);
    int cols = std::clamp(DISPLAYABLECOLUMNS(view->client_size.width()), 10, term.t_mcol);
    int status = VTINITSCR(sp, rows, cols);
    --InternalRequest;
    if (status != TRUE) {
        views.erase(sp);
        mdi->removeSubWindow(sub);
        sub->deleteLater();
    }
    return status;
}

int g_delscr(SCREEN* sp)
{
    flush_span();
    VTFREESCR(sp);
    if (io_screen == sp)
        io_screen = first_screen != sp ? first_screen : nullptr;
    auto it = views.find(sp);
    if (it == views.end())
        return 0;
    KScreenView* view = it->second;
    views.erase(it);
    view->screen = nullptr;
    ++InternalRequest;
    if (frame != nullptr)
        frame->mdi->removeSubWindow(view->sub);
    view->sub->deleteLater();
    --InternalRequest;
    return 0;
}

int g_selscr(SCREEN* sp)
{
    flush_span();
    io_screen = sp;
    return 0;
}

// Fits a screen's window to its rows and columns (a change-screen-size command).
int g_sizscr(SCREEN* sp)
{
    KScreenView* view = view_of(sp);
    if (view == nullptr || InternalRequest || view->sub->isMaximized() || view->sub->isMinimized())
        return 0;
    ++InternalRequest;
    QSize client = MINIMUMCLIENTSIZE(sp->s_ncol, sp->s_nrow);
    QSize margins = view->sub->size() - view->viewport()->size();
    QSize room = frame->mdi->viewport()->size();
    view->sub->resize((client + margins).boundedTo(room));
    view->client_size = view->viewport()->size();
    --InternalRequest;
    return 0;
}

int g_topscr(SCREEN* sp)
{
    KScreenView* view = view_of(sp);
    if (view == nullptr)
        return 0;
    // A selection the windows made themselves (activation, resize) leaves them as they are:
    // activating from inside Qt's own maximize or resize handling would start it over.
    if (InternalRequest) {
        view->viewport()->update();
        return 0;
    }
    ++InternalRequest;
    frame->mdi->setActiveSubWindow(view->sub);
    --InternalRequest;
    // A maximized window shows as many cells as fit.
    if (view->sub->isMaximized()) {
        QSize client = view->viewport()->size();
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
    view->viewport()->update();
    return 0;
}

}  // namespace

KScreenView* view_of(const SCREEN* sp)
{
    auto it = views.find(sp);
    return it == views.end() ? nullptr : it->second;
}

std::vector<KScreenView*> all_views()
{
    std::vector<KScreenView*> out;
    for (auto& [sp, view] : views) out.push_back(view);
    return out;
}

void flush_invalidations()
{
    flush_span();
}

CaretPlace caret_place()
{
    if (on_message_line || io_screen == nullptr)
        return CaretPlace{nullptr, 0, ml_col};
    return CaretPlace{view_of(io_screen), out_row, out_col};
}

void BUILDCELLMETRICS(CellMetrics& cm, const QFont& font)
{
    QFontMetrics fm(font);
    cm.SizeX = std::max(1, fm.averageCharWidth());
    cm.SizeY = std::max(1, fm.height());
    cm.HalfLeadingY = std::max(0, fm.leading()) / 2;
    cm.LeadingY = 2 * cm.HalfLeadingY;
    cm.OffsetX = cm.SizeX / 4;
    cm.OffsetY = std::max(0, cm.SizeY / 8 - cm.HalfLeadingY);
    cm.MLHeight = cm.SizeY + cm.LeadingY + 2 * cm.OffsetY + border_height;
    cm.ascent = fm.ascent();
    bool uniform = true;
    for (int c = 32; c < 127 && uniform; ++c) uniform = fm.horizontalAdvance(QChar(c)) == cm.SizeX;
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

// $palette: up to three characters per entry, red, green, blue; "0" to "7" give d x 32, any
// other character 255. A short string leaves the missing components 0 and later entries alone.
int SPAL(const char* palette)
{
    const char* p = palette;
    for (int entry = 0; entry < 16 && *p != '\0'; ++entry) {
        int rgb[3] = {0, 0, 0};
        for (int& component : rgb) {
            if (*p == '\0')
                break;
            component = (*p >= '0' && *p <= '7') ? (*p - '0') * 32 : 255;
            ++p;
        }
        KavroPalette[entry] = QColor(rgb[0], rgb[1], rgb[2]);
    }
    for (KScreenView* view : all_views()) view->viewport()->update();
    return TRUE;
}

QPoint CELLTOCLIENT(int col, int row)
{
    return {col * KavroCM.SizeX + KavroCM.OffsetX,
            row * (KavroCM.SizeY + KavroCM.LeadingY) + KavroCM.OffsetY};
}

QPoint CLIENTTOCELL(const KScreenView* view, QPoint point)
{
    int col = (point.x() - KavroCM.OffsetX) / KavroCM.SizeX;
    int row = (point.y() - KavroCM.OffsetY) / (KavroCM.SizeY + KavroCM.LeadingY);
    if (point.x() < KavroCM.OffsetX)
        col = 0;
    if (point.y() < KavroCM.OffsetY)
        row = 0;
    int last_col = 127;
    int last_row = 0;
    if (view != nullptr && view->screen != nullptr) {
        last_col = view->screen->s_ncol - 1;
        last_row = view->screen->s_nrow - 1;
    }
    return {std::clamp(col, 0, std::max(0, last_col)), std::clamp(row, 0, std::max(0, last_row))};
}

int DISPLAYABLEROWS(int height)
{
    return std::max(0, (height - 2 * KavroCM.OffsetY) / (KavroCM.SizeY + KavroCM.LeadingY));
}

int DISPLAYABLECOLUMNS(int width)
{
    return std::max(0, (width - 2 * KavroCM.OffsetX) / KavroCM.SizeX);
}

QSize MINIMUMCLIENTSIZE(int cols, int rows)
{
    return {2 * KavroCM.OffsetX + cols * KavroCM.SizeX,
            2 * KavroCM.OffsetY + rows * (KavroCM.SizeY + KavroCM.LeadingY)};
}

void install_driver()
{
    term = TERM{};
    term.t_mrow = 300;
    term.t_nrow = 24;
    term.t_mcol = 1000;
    term.t_ncol = 80;
    term.t_margin = 8;
    term.t_scrsiz = 20;
    term.t_pause = 1000;
    term.t_open = g_open;
    term.t_close = g_nop;
    term.t_kopen = g_nop;
    term.t_kclose = g_nop;
    term.t_getchar = g_getchar;
    term.t_putchar = g_putchar;
    term.t_flush = g_flush;
    term.t_move = g_move;
    term.t_eeol = g_eeol;
    term.t_eeop = g_eeop;
    term.t_clrdesk = g_nop;
    term.t_beep = g_beep;
    term.t_rev = g_rev;
    term.t_rez = g_rez;
    term.t_setfor = g_setfor;
    term.t_setback = g_setback;
    term.t_sleep = g_sleep;
    term.t_newscr = g_newscr;
    term.t_delscr = g_delscr;
    term.t_selscr = g_selscr;
    term.t_sizscr = g_sizscr;
    term.t_topscr = g_topscr;
}

}  // namespace gui
