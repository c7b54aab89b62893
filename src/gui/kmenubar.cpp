// Menu bar mirror. Items never get a Qt shortcut: every key goes to the editor, which may have
// rebound it; the key text after the tab is only shown.
#include "kmenubar.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "gui_internal.hpp"
#include "menu.hpp"
#include "menumodel.hpp"

namespace gui {

namespace {

QString qlabel(const std::string& label)
{
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// A slot must not let the fatal path's exception through Qt: it is parked for the command loop.
void choose(int id)
{
    guard([id] { MENUCOMMAND(id); });
}

}  // namespace

KMenuBar::KMenuBar(QMenuBar* bar) : QObject(bar), bar_(bar)
{
    rebuild();
}

void KMenuBar::sync()
{
    if (!built_ || built_generation_ != menu_generation)
        rebuild();
}

void KMenuBar::rebuild()
{
    // The old popups may be open or emitting right now: let them go once control returns.
    for (QAction* action : bar_->actions()) {
        bar_->removeAction(action);
        if (QMenu* menu = action->menu())
            menu->deleteLater();
        else
            action->deleteLater();
    }
    screen_menu_ = nullptr;
    for (auto& entry : menu_bar.items) {
        MenuEntry& e = *entry;
        if (e.separator) {
            bar_->addSeparator();
        } else if (e.popup) {
            QMenu* menu = build_popup(e, new QMenu(qlabel(e.label), bar_));
            bar_->addMenu(menu);
        } else {
            // An item straight on the bar (bind-to-menu ">&Where"): a plain action.
            QAction* action = bar_->addAction(qlabel(e.label));
            action->setData(e.id);
            int id = e.id;
            connect(action, &QAction::triggered, this, [id] { choose(id); });
        }
    }
    built_generation_ = menu_generation;
    built_ = true;
}

QMenu* KMenuBar::build_popup(MenuEntry& popup, QMenu* menu)
{
    if (&popup == screen_popup)
        screen_menu_ = menu;
    menu->menuAction()->setData(popup_id(popup));
    for (auto& entry : popup.items) {
        MenuEntry& e = *entry;
        if (e.separator) {
            menu->addSeparator();
        } else if (e.popup) {
            menu->addMenu(build_popup(e, new QMenu(qlabel(e.label), menu)));
        } else {
            QAction* action = menu->addAction(qlabel(e.label));
            action->setData(e.id);
            int id = e.id;
            connect(action, &QAction::triggered, this, [id] { choose(id); });
        }
    }
    // A menu built from an older tree (still open, or waiting for deletion) points at entries
    // that may be gone: it prepares nothing.
    MenuEntry* model = &popup;
    unsigned generation = menu_generation;
    connect(menu, &QMenu::aboutToShow, this, [this, menu, model, generation] {
        if (generation == menu_generation)
            prepare(menu, *model);
    });
    return menu;
}

// The model's entries and the menu's actions correspond one to one, in order, up to the
// window list the frame appends to "S&creen".
void KMenuBar::prepare(QMenu* menu, MenuEntry& popup)
{
    INITMENUPOPUP(popup);
    const QList<QAction*> actions = menu->actions();
    qsizetype count =
        std::min<qsizetype>(actions.size(), static_cast<qsizetype>(popup.items.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const MenuEntry& e = *popup.items[static_cast<std::size_t>(i)];
        QAction* action = actions[i];
        if (e.separator)
            continue;
        QString text = qlabel(e.label);
        if (action->text() != text)
            action->setText(text);
        action->setEnabled(e.enabled);
    }
    if (menu == screen_menu_ && window_list) {
        // Drop what the frame appended last time, then let it list the windows again.
        for (qsizetype i = static_cast<qsizetype>(popup.items.size()); i < actions.size(); ++i) {
            menu->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
        window_list(menu);
    }
}

}  // namespace gui
