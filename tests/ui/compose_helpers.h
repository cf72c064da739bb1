#pragma once

#include "app/main_window.h"
#include "ui_helpers.h"
#include "widgets/qt_bitmap.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

namespace cpx::test {

// Opens a menu as the user does, so that its enabling runs, and closes it again.
inline void openMenu(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    QVERIFY(menu->isVisible());
    menu->close();
}

// Waits for the next tick of the floating paste's timer, which shows its place in the window's
// title.
inline bool waitForPasteTick(QWidget* overlay)
{
    auto* timer = childNamed<QTimer>(overlay, "Timer1");
    QSignalSpy ticks(timer, &QTimer::timeout);
    return timer->isActive() && ticks.wait(patienceMs);
}

inline void putPictureOnClipboard(const Bitmap& picture)
{
    QApplication::clipboard()->setImage(imageView(picture).copy());
}

inline void putTextOnClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

inline Bitmap clipboardBitmap()
{
    return bitmapFromImage(QApplication::clipboard()->image());
}

inline Bitmap testPattern(int width, int height, int seed = 0)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 7 + seed, y * 11 + 3 * seed, (x * 3 + y * 5 + seed) & 0xFF));
    return picture;
}

} // namespace cpx::test
