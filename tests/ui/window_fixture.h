#pragma once

#include "app/main_window.h"
#include "ui_helpers.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QObject>

#include <memory>

namespace cpx::test {

// The base of the tests that drive the main window: every test function gets a window of its
// own, shown as after the editor starts, with the clipboard emptied first; the tests reach its
// widgets by object name.
class WindowFixture : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<MainWindow> window;

    // The named widget or action of the window, or of `parent`.
    template <typename T>
    T* child(const char* name, const QObject* parent = nullptr) const
    {
        return childNamed<T>(parent ? parent : window.get(), name);
    }
    QAction* action(const char* name) const { return child<QAction>(name); }
    // A label's text.
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    const Document& doc() const { return window->editor().doc(); }
    // A picture put there by an edit that took no snapshot, and shown.
    void setPicture(const Bitmap& picture);
    // A fresh window in place of the current one, shown and exposed.
    void openWindow();
    // The effect of that label pressed in the tree, as a user picks it.
    void pressInTree(const QString& label);
    // The box's text replaced by typing, as a user does it.
    void typeInto(QLineEdit* line, const QString& typed);
    void typeInto(const char* edit, const QString& typed) { typeInto(child<QLineEdit>(edit), typed); }
    void execute();

private slots:
    void init();
    void cleanup();
};

} // namespace cpx::test
