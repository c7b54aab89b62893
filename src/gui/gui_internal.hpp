// What the parts of the desktop front end share: the widgets (frame, MDI area, screen views,
// message line), the cell metrics and palette, the caret, and the cooperative message loop that
// the editor core calls while it waits. Everything runs on the one thread.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell.hpp"

struct SCREEN;
class QKeyEvent;
class QMouseEvent;
class QDropEvent;
class QPainter;

namespace gui {

// Metrics of one character cell of the text font, in pixels.
struct CellMetrics
{
    int OffsetX = 0;       // left and right margin of the text area
    int OffsetY = 0;       // top and bottom margin
    int LeadingY = 0;      // extra space between rows
    int HalfLeadingY = 0;  //
    int SizeX = 1;         // cell width
    int SizeY = 1;         // cell height
    int MLHeight = 1;      // height of the message-line strip
    int ascent = 0;        // baseline below the cell top
    bool uniform = true;   // every ASCII glyph advances exactly SizeX: a run is one text call
};

constexpr int border_height = 1;

class KScreenView;
class KScreenWindow;
class KMessageLine;
class KMdiArea;
class KFrame;
class KMenuBar;
struct KFontChoice;

// State owned by the desktop front end
inline CellMetrics KavroCM{};
inline QFont text_font;
inline QColor KavroPalette[16];
inline int ColorDisplay = 1;
inline int InternalRequest = 0;  // the editor itself is changing windows
inline int CaretVisible = 0;     // show requests outstanding
inline bool caret_blink_on = true;
inline int TimeSlice = 100;  // ms between yields of a long operation
inline int TakingANap = 0;
inline int Sleeping = 0;
inline bool quit_pending = false;  // the frame was closed: leave at the next dispatch
inline KFrame* frame = nullptr;
inline long long cells_painted = 0;  // cells drawn by the screen painter (benchmarks)

void BUILDCELLMETRICS(CellMetrics& cm, const QFont& font);
void reset_palette();
int SPAL(const char* palette);

// Cell geometry of a screen view (client = its viewport).
QPoint CELLTOCLIENT(int col, int row);
QPoint CLIENTTOCELL(const KScreenView* view, QPoint point);
int DISPLAYABLEROWS(int height);
int DISPLAYABLECOLUMNS(int width);
QSize MINIMUMCLIENTSIZE(int cols, int rows);

// The view of a screen (null when it has none).
KScreenView* view_of(const SCREEN* sp);
std::vector<KScreenView*> all_views();

// Runs a handler body so that an EditorExit never crosses Qt code: it is parked and thrown again
// by the message loop once the event has been dispatched. rethrow_parked, after a modal dialog
// returns, throws an exit parked meanwhile, or leaves for a termination signal that came.
void guard(const std::function<void()>& body);
void rethrow_parked();

// The dispatch the cell-grid driver runs while it waits (gui_loop.cpp).
bool wait_input(int timeout_ms);
void busy(int running);
int CloseKavro(bool shutdown);
void SHOWKAVROCARET(bool show);
void caret_changed();  // repaint the caret's old and new cells

// Queues the bytes of one whole event, or parks them when the queue is too full.
void queue_event(const std::string& bytes);
std::size_t overflow_size();
void move_overflow();

// Keys, mouse and drops from any window.
bool eat_key(QKeyEvent* event);
bool takes_key(QKeyEvent* event);
void mouse_message(KScreenView* view, QMouseEvent* event, char kind);
void drop_message(KScreenView* view, QDropEvent* event);

// Window events that reach the editor (gui_screens.cpp).
void scr_resize(KScreenView* view);
void scroll_message(KScreenView* view, bool vertical, int action, int position);
void screen_activated(KScreenWindow* sub);
void close_screen_window(KScreenWindow* sub);
void frame_destroyed();
void SCROLLBARS();
void updscrollbars(SCREEN* sp, int flags);
void queue_text(const QString& text);

// Pointer cursors (gui_loop.cpp).
void ModifyCursor();

// The cell-grid driver on the desktop surface (gui_driver.cpp).
void install_driver(int time_slice_ms);
void fit_window(SCREEN* sp);  // the screen's window sized to its rows and columns
// Where the caret goes: a screen view and cell, or the message line (view null).
struct CaretPlace
{
    KScreenView* view = nullptr;
    int row = 0;
    int col = 0;
};
CaretPlace caret_place();

// Test hooks: a step runs each time the editor waits with nothing queued (idle) or yields in a
// long operation (busy).
inline std::deque<std::function<void()>> idle_steps;
inline std::deque<std::function<void()>> busy_steps;

class KScreenView : public QAbstractScrollArea
{
   public:
    explicit KScreenView(SCREEN* sp);
    SCREEN* screen = nullptr;  // null once the screen is freed
    KScreenWindow* sub = nullptr;
    QSize client_size;  // last size counted by SCRRESIZE
    void invalidate_cells(int leftcol, int toprow, int rightcol, int bottomrow);
    QRect caret_rect(int row, int col) const;

   protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void paint_cells(QPainter& p, const QRect& rect);
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};

class KScreenWindow : public QMdiSubWindow
{
   public:
    explicit KScreenWindow(KScreenView* view);
    KScreenView* view;

   protected:
    void closeEvent(QCloseEvent* e) override;
};

class KMessageLine : public QWidget
{
   public:
    KMessageLine();
    void reset_height();

   protected:
    void paintEvent(QPaintEvent* e) override;
};

class KMdiArea : public QMdiArea
{
   public:
    KMdiArea();

   protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
};

class KFrame : public QMainWindow
{
   public:
    KFrame();
    KMdiArea* mdi;
    KMessageLine* message_line;
    KMenuBar* menus = nullptr;  // the menu bar, mirrored from the editor's menu model
    int instance = 0;           // number in the caption, 0 when alone
    void set_caption();
    void change_font(const KFontChoice& choice);
    void set_busy_layout(bool busy);  // freeze sizes while a command runs

   protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

}  // namespace gui
