#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace cpx::test {

// Answers a modal dialog once it is the active one: `answer` gets the dialog and must close
// it. With a name, only the dialog of that object name is answered, and other modal dialogs
// underneath (the one whose button opened it) are left alone. Polls, because the dialog opens
// inside the event loop of the call that shows it.
inline void whenDialogShows(const QString& name, std::function<void(QWidget*)> answer, int timeoutMs = 5000)
{
    auto timer = std::make_shared<QTimer>();
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, elapsed, name, answer, timeoutMs] {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && (name.isEmpty() || modal->objectName() == name)) {
            timer->stop();
            answer(modal);
            // A failed check returns early from the answer; never leave the test waiting on it.
            if (modal->isVisible())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
        } else if (*elapsed > timeoutMs) {
            timer->stop();
        }
    });
    timer->start();
}

inline void whenDialogShows(std::function<void(QWidget*)> answer, int timeoutMs = 5000)
{
    whenDialogShows(QString(), std::move(answer), timeoutMs);
}

// The named child widget (or action); a missing one ends the test program with its name.
template <typename T>
T* childNamed(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(name);
    if (!child)
        qFatal("no widget named %s", name);
    return child;
}

// Clicks the message box button with the given role.
inline void clickMessageBoxButton(QWidget* dialog, QMessageBox::StandardButton which)
{
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box && box->button(which))
        box->button(which)->click();
    else if (auto* any = qobject_cast<QDialog*>(dialog))
        any->reject();
}

} // namespace cpx::test
