// Producers of the input queue on the desktop: keys, mouse events and dropped files become the
// queue's byte formats. An event that finds too little room waits whole in an overflow FIFO (and
// then in Qt's own queue), so that a burst of typing during a long command is never lost.
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <climits>

#include "bind.hpp"
#include "buffer.hpp"
#include "display.hpp"
#include "eval.hpp"
#include "globals.hpp"
#include "gui/gui_internal.hpp"
#include "gui/gui_keys.hpp"
#include "inqueue.hpp"
#include "line.hpp"
#include "records.hpp"

namespace gui {
namespace {

std::deque<std::string> overflow;  // whole events waiting for room in the queue
bool mouse_tracking = false;       // a press was queued and its release is awaited
QPoint old_position{-1, -1};       // cell of the last mouse move

bool alt_bound(int code)
{
    return getbind(code) != nullptr;
}

std::optional<std::string> key_bytes(QKeyEvent* event)
{
    if (frame != nullptr && frame->isMinimized())
        return std::nullopt;
    KeyPress press{event->key(), event->modifiers(), event->text()};
    return translate_key(press, alt_bound);
}

void put_now(const std::string& bytes)
{
    for (char b : bytes) in_put(static_cast<unsigned char>(b));
}

}  // namespace

void queue_event(const std::string& bytes)
{
    if (overflow.empty() && in_free >= static_cast<int>(bytes.size())) {
        put_now(bytes);
        return;
    }
    overflow.push_back(bytes);
}

// Moves whole waiting events into the queue as far as room allows (the message loop calls it).
void move_overflow()
{
    while (!overflow.empty() && in_free >= static_cast<int>(overflow.front().size())) {
        put_now(overflow.front());
        overflow.pop_front();
    }
}

std::size_t overflow_size()
{
    return overflow.size();
}

bool takes_key(QKeyEvent* event)
{
    // Ctrl+F4 and Ctrl+F6 are the frame's (close and next screen window).
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_F4 || event->key() == Qt::Key_F6))
        return false;
    return key_bytes(event).has_value();
}

bool eat_key(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && frame != nullptr) {
        if (event->key() == Qt::Key_F4 || event->key() == Qt::Key_F6) {
            if (notquiescent > 0)
                return true;
            if (event->key() == Qt::Key_F6)
                frame->mdi->activateNextSubWindow();
            else if (QMdiSubWindow* sub = frame->mdi->activeSubWindow())
                sub->close();
            return true;
        }
    }
    std::optional<std::string> bytes = key_bytes(event);
    if (!bytes)
        return false;
    queue_event(*bytes);
    return true;
}

void queue_text(const QString& text)
{
    for (char b : text_bytes(text)) queue_event(std::string(1, b));
}

void mouse_message(KScreenView* view, QMouseEvent* event, char kind)
{
    event->accept();
    guard([&] {
        QPoint cell = CLIENTTOCELL(view, event->position().toPoint());
        char letter = 0;
        if (kind == 'm') {
            if (cell == old_position)
                return;
            old_position = cell;
            if (mouse_move == 0 || (mouse_move == 1 && !(mouse_tracking && mmove_flag)))
                return;
            letter = 'm';
        } else {
            bool press = kind == 'p';
            switch (event->button()) {
                case Qt::LeftButton:
                    letter = press ? 'a' : 'b';
                    break;
                case Qt::MiddleButton:
                    letter = press ? 'c' : 'd';
                    break;
                case Qt::RightButton:
                    letter = press ? 'e' : 'f';
                    break;
                default:
                    return;
            }
            if (!press && !mouse_tracking)
                return;
        }
        if (!mouseflag)
            return;
        // A mouse event without room is dropped with a beep; a press then starts no tracking.
        if (!overflow.empty() || !in_room(5))
            return;
        int flags = (KEY_MOUSE >> 8);
        if (event->modifiers() & Qt::ShiftModifier)
            flags |= KEY_SHIFT >> 8;
        if (event->modifiers() & Qt::ControlModifier)
            flags |= KEY_CTRL >> 8;
        put_now(std::string{'\0', static_cast<char>(flags), static_cast<char>(cell.x()),
                            static_cast<char>(cell.y()), letter});
        if (letter == 'a' || letter == 'c' || letter == 'e')
            mouse_tracking = true;
        else if (letter != 'm')
            mouse_tracking = false;
    });
}

void drop_message(KScreenView* view, QDropEvent* event)
{
    event->acceptProposedAction();
    guard([&] {
        BUFFER* bp = BFIND("Dropped files", TRUE, BUF_INVISIBLE);
        if (bp == nullptr || BCLEAR(bp) != TRUE)
            return;
        QPoint cell{-1, -1};
        std::string target;
        if (view != nullptr && view->screen != nullptr) {
            target = view->screen->s_screen_name;
            QPoint at = event->position().toPoint();
            if (view->viewport()->rect().contains(at))
                cell = CLIENTTOCELL(view, at);
        }
        ADDLINE(bp, target.c_str());
        for (const QUrl& url : event->mimeData()->urls()) {
            if (!url.isLocalFile())
                continue;
            QByteArray name = QFileInfo(url.toLocalFile()).absoluteFilePath().toLocal8Bit();
            if (name.size() >= PATH_MAX)
                name.truncate(PATH_MAX - 1);
            ADDLINE(bp, name.constData());
        }
        bp->b_dotp = lforw(bp->b_linep);
        bp->b_doto = 0;
        if (!overflow.empty() || !in_room(5))
            return;
        put_now(std::string{'\0', static_cast<char>(KEY_MOUSE >> 8), static_cast<char>(cell.x()),
                            static_cast<char>(cell.y()), '!'});
    });
}

}  // namespace gui
