// The desktop's mirror of the menu model in a QMenuBar: one QMenu per popup, one QAction per item
// (its data the item identifier). Rebuilt whenever the model's generation moves; each popup asks
// the model for its items' states and key texts just before it opens.
#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QMenuBar;
struct MenuEntry;

namespace gui {

class KMenuBar : public QObject
{
   public:
    explicit KMenuBar(QMenuBar* bar);

    // Rebuilds the widgets when the model changed since the last build. Cheap otherwise: the
    // frame calls it after each display update.
    void sync();
    void rebuild();

    QMenu* screen_menu() const { return screen_menu_; }  // "S&creen", null before a build
    QMenuBar* bar() const { return bar_; }

    // Called each time "S&creen" is about to open, after its model items are brought up to
    // date: the frame appends its window list there (actions with ids 0xE000 and up).
    std::function<void(QMenu* screen)> window_list;

   private:
    QMenu* build_popup(MenuEntry& popup, QMenu* menu);
    void prepare(QMenu* menu, MenuEntry& popup);

    QMenuBar* bar_;
    QMenu* screen_menu_ = nullptr;
    unsigned built_generation_ = 0;
    bool built_ = false;
};

}  // namespace gui
