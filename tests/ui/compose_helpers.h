#pragma once

#include "app/main_window.h"
#include "ui_helpers.h"
#include "widgets/qt_bitmap.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>

namespace cpx::test {

// Chooses `path` in the picture open dialog.
inline void answerFileDialog(const QString& name, const QString& path)
{
    whenDialogShows(name, [path](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept");
    });
}

// Opens a menu as the user does, so that its enabling runs, and closes it again.
inline void openMenu(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    QTRY_VERIFY(menu->isVisible());
    menu->close();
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
