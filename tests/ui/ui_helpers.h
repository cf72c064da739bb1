#pragma once

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

namespace cpx::test {

// How long a wait for an event may last before the test fails rather than hangs: far longer
// than any step takes on a slow, busy machine, and shorter than Qt Test's limit for a test
// function.
constexpr int patienceMs = 120000;

// Runs the event loop until `done` holds; it is checked each time the loop has handled what
// came in. False if it still does not hold after patienceMs.
inline bool waitFor(const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(patienceMs);
    // Inside the handler of a posted event (an answer to a dialog, say), the loop delivers the
    // events posted before it only once something new is posted.
    QMetaObject::invokeMethod(&loop, [] {}, Qt::QueuedConnection);
    loop.exec();
    return done();
}

inline bool waitExposed(QWidget* widget)
{
    return waitFor([widget] { return widget->window()->windowHandle() && widget->window()->windowHandle()->isExposed(); });
}

inline bool waitActive(QWidget* widget)
{
    return waitFor([widget] {
        QWindow* window = widget->window()->windowHandle();
        return window && window->isActive() && QApplication::activeWindow() == widget->window();
    });
}

// Runs the event loop until everything posted to `receiver` before now has been handled.
inline bool waitForPosted(QObject* receiver)
{
    bool reached = false;
    QMetaObject::invokeMethod(receiver, [&reached] { reached = true; }, Qt::QueuedConnection);
    return waitFor([&reached] { return reached; });
}

namespace detail {

// Answers modal dialogs as they show: the answer waiting for a dialog runs from the event
// loop of its exec(), never from inside show(). A modal dialog nobody answers fails the test
// and is closed, so that the test cannot hang on it.
class DialogAnswers : public QObject {
public:
    // The property that marks a modal dialog the test shows and looks at itself.
    static constexpr const char* shownByTest = "cpxShownByTest";
    // While above 0, a modal dialog with no answer waiting is closed without failing.
    int closingEvery = 0;

    static DialogAnswers& instance()
    {
        static QPointer<DialogAnswers> answers;
        if (!answers) {
            answers = new DialogAnswers(qApp);
            qApp->installEventFilter(answers);
        }
        return *answers;
    }

    void add(const QString& name, std::function<void(QWidget*)> answer) { m_waiting.push_back({name, std::move(answer)}); }
    // The names of the answers no dialog took; they are forgotten.
    QStringList takeWaiting()
    {
        QStringList names;
        for (const Answer& waiting : m_waiting)
            names << (waiting.name.isEmpty() ? QString("any dialog") : waiting.name);
        m_waiting.clear();
        return names;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (!dialog->isWindow() || !dialog->isModal() || dialog->property(shownByTest).toBool())
            return false;
        std::function<void(QWidget*)> answer = take(dialog->objectName());
        QMetaObject::invokeMethod(
            dialog, [this, dialog, answer = std::move(answer)] { respond(dialog, answer); }, Qt::QueuedConnection);
        return false;
    }

private:
    struct Answer {
        QString name;
        std::function<void(QWidget*)> answer;
    };

    using QObject::QObject;

    // The answer waiting for that name, else the first one waiting for any dialog.
    std::function<void(QWidget*)> take(const QString& name)
    {
        auto found = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Answer& a) { return !a.name.isEmpty() && a.name == name; });
        if (found == m_waiting.end())
            found = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Answer& a) { return a.name.isEmpty(); });
        if (found == m_waiting.end())
            return {};
        std::function<void(QWidget*)> answer = std::move(found->answer);
        m_waiting.erase(found);
        return answer;
    }

    void respond(QWidget* dialog, const std::function<void(QWidget*)>& answer)
    {
        const QString which = describe(dialog);
        if (!dialog->isVisible()) {
            if (answer)
                QTest::qFail(qPrintable(which + " closed before its answer ran"), __FILE__, __LINE__);
            return;
        }
        if (!answer) {
            if (!closingEvery)
                QTest::qFail(qPrintable(which + " showed with no answer waiting"), __FILE__, __LINE__);
        } else {
            answer(dialog);
            // A failed check returns early from the answer; an answer that leaves its dialog
            // open is a failure too.
            if (dialog->isVisible() && !QTest::currentTestFailed())
                QTest::qFail(qPrintable(which + " was left open by its answer"), __FILE__, __LINE__);
        }
        if (dialog->isVisible()) {
            if (auto* modal = qobject_cast<QDialog*>(dialog))
                modal->reject();
            else
                dialog->close();
        }
    }

    static QString describe(QWidget* dialog)
    {
        QString text = QString("the dialog '%1' (%2)").arg(dialog->windowTitle(), dialog->objectName());
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            text += ": " + box->text();
        return text;
    }

    std::vector<Answer> m_waiting;
};

} // namespace detail

// From now on a modal dialog that shows with no answer waiting fails the test and is closed.
inline void watchDialogs()
{
    detail::DialogAnswers::instance();
}

// Answers the next modal dialog that shows: `answer` gets the dialog once its exec() runs,
// and must close it. With a name, only a dialog of that object name is answered, so that one
// opened from inside another answer gets its own. An answer waits for its dialog however long
// it takes; checkEveryDialogAnswered() fails the test if it never came.
inline void whenDialogShows(const QString& name, std::function<void(QWidget*)> answer)
{
    detail::DialogAnswers::instance().add(name, std::move(answer));
}

inline void whenDialogShows(std::function<void(QWidget*)> answer)
{
    whenDialogShows(QString(), std::move(answer));
}

// Fails the test if an answer is still waiting for its dialog, and forgets it, so that it
// cannot answer a later test's dialog.
inline void checkEveryDialogAnswered()
{
    const QStringList waiting = detail::DialogAnswers::instance().takeWaiting();
    if (!waiting.isEmpty())
        QTest::qFail(qPrintable("no dialog came for the answer to " + waiting.join(", ")), __FILE__, __LINE__);
}

// Forgets the answers no dialog took: for a command that shows its box only sometimes.
inline void forgetDialogAnswers()
{
    detail::DialogAnswers::instance().takeWaiting();
}

// While it lives, a modal dialog with no answer waiting is closed at once, without failing.
class ClosingEveryDialog {
public:
    ClosingEveryDialog() { ++detail::DialogAnswers::instance().closingEvery; }
    ~ClosingEveryDialog() { --detail::DialogAnswers::instance().closingEvery; }
    ClosingEveryDialog(const ClosingEveryDialog&) = delete;
    ClosingEveryDialog& operator=(const ClosingEveryDialog&) = delete;
};

// Shows a modal dialog that the test looks at itself, with no answer.
inline void showDialog(QWidget* dialog)
{
    dialog->setProperty(detail::DialogAnswers::shownByTest, true);
    dialog->show();
}

// Chooses `path` in a file dialog and accepts it. The path is also typed into the file name
// box, as selectFile() leaves the box alone once the dialog is active and the box has the focus.
inline void chooseFileIn(QWidget* dialog, const QString& path)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    QVERIFY(files);
    files->selectFile(path);
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(path);
    QCOMPARE(files->selectedFiles(), QStringList{path});
    QMetaObject::invokeMethod(files, "accept");
}

// Chooses `path` in the next file dialog of that name.
inline void answerFileDialog(const QString& name, const QString& path)
{
    whenDialogShows(name, [path](QWidget* dialog) { chooseFileIn(dialog, path); });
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
