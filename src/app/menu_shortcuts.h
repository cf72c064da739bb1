#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenuBar;

namespace cpx {

// Keeps the menu bar's shortcuts working wherever the focus is in its window. Edit boxes
// claim the standard keys (Ctrl+Z, Ctrl+A, Ctrl+C, ...) for their own text before any
// shortcut sees them; this turns that claim down for every key a menu item of the bar
// answers to, while the item is enabled, and leaves the boxes every other key.
class MenuShortcuts : public QObject {
public:
    explicit MenuShortcuts(QMenuBar* menuBar);

    // The menu items that have a shortcut, every submenu included.
    const QList<QAction*>& actions() const { return m_actions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_menuBar;
    QList<QAction*> m_actions;
};

} // namespace cpx
