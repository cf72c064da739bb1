#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace cpx::test {

void WindowFixture::setPicture(const Bitmap& picture)
{
    window->editor().doc().work = picture;
    window->editor().doc().showWork();
    window->refresh();
}

void WindowFixture::openWindow()
{
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void WindowFixture::init()
{
    QApplication::clipboard()->clear();
    openWindow();
}

void WindowFixture::cleanup()
{
    window.reset();
}

} // namespace cpx::test
