/*
 * Sets up the main-window UI tests: QtTest calls init before each test function and cleanup after
 * it. init starts dialog watching, empties the clipboard and opens a fresh window, and cleanup
 * checks the dialogs and then destroys that window. The helpers between them drive widgets through
 * their object names.
 */
#include "window_fixture.h"

#include "app/effect_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cpx::test {

void WindowFixture::setPicture(const Bitmap& picture)
{
    // The picture is assigned straight to the document without going through an editor action,
    // then shown and the window refreshed.
    window->editor().doc().work = picture;
    window->editor().doc().showWork();
    window->refresh();
}

void WindowFixture::openWindow()
{
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(waitExposed(window.get()));
}

void WindowFixture::pressInTree(const QString& label)
{
    auto* tree = child<EffectTree>("TreeView1");
    // Items in collapsed branches have an empty visual rect, so everything is expanded before the
    // item is looked up.
    tree->expandAll();
    QList<QTreeWidgetItem*> items = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!items.isEmpty());
    QRect rect = tree->visualItemRect(items.first());
    // The click lands 4 px in from the row's left edge, at half its height: a row at (0, 20) that
    // is 18 px high is clicked at (4, 29).
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(4, rect.height() / 2));
}

void WindowFixture::typeInto(QLineEdit* line, const QString& typed)
{
    line->setFocus();
    // Selecting everything and pressing Delete empties the box by keys, as a user would, before
    // the new text is typed.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, typed);
}

void WindowFixture::execute()
{
    QTest::mouseClick(child<QPushButton>("btnExecute"), Qt::LeftButton);
}

void WindowFixture::init()
{
    watchDialogs();
    QApplication::clipboard()->clear();
    openWindow();
}

void WindowFixture::cleanup()
{
    // Dialogs are checked while the window that made them still exists.
    checkEveryDialogAnswered();
    window.reset();
}

} // namespace cpx::test
