/*
 * Gathers the menu bar's shortcut items once, at construction, and then watches every event the
 * application delivers; items added to the menus later are not seen. When a widget in the menu
 * bar's own window asks to keep a key for itself (ShortcutOverride) and that key matches an
 * enabled item's shortcut, the filter declines the request so the menu shortcut fires instead.
 */
#include "app/menu_shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace cpx {

namespace {

void collectShortcutActions(const QList<QAction*>& items, QList<QAction*>& found)
{
    for (QAction* item : items) {
        // An item that opens a submenu is only descended into; its own shortcut, if any, is not
        // collected.
        if (QMenu* submenu = item->menu())
            collectShortcutActions(submenu->actions(), found);
        else if (!item->shortcut().isEmpty())
            found.append(item);
    }
}

} // namespace

MenuShortcuts::MenuShortcuts(QMenuBar* menuBar) : QObject(menuBar), m_menuBar(menuBar)
{
    collectShortcutActions(menuBar->actions(), m_actions);
    qApp->installEventFilter(this);
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Widgets in other windows, such as dialogs, keep every key for themselves.
    if (widget->window() != m_menuBar->window())
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QAction* item : m_actions)
        if (item->isEnabled() && item->shortcuts().contains(pressed)) {
            // Left unaccepted, the key goes to the shortcut instead of the widget.
            event->ignore();
            return true;
        }
    return false;
}

} // namespace cpx
