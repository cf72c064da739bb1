#pragma once

#include "app/main_window.h"
#include "app/qt_bitmap.h"
#include "ui_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>

namespace cpx::test {

// Answers the modal dialog of the given object name once it is the active one; other modal
// dialogs underneath (the one whose button opened it) are left alone.
inline void whenDialogNamedShows(const QString& name, std::function<void(QWidget*)> answer, int timeoutMs = 5000)
{
    auto timer = std::make_shared<QTimer>();
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer, elapsed, name, answer, timeoutMs] {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == name) {
            timer->stop();
            answer(modal);
            if (modal->isVisible())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
        } else if (*elapsed > timeoutMs) {
            timer->stop();
        }
    });
    timer->start();
}

// Chooses `path` in the picture open dialog.
inline void answerFileDialog(const QString& name, const QString& path)
{
    whenDialogNamedShows(name, [path](QWidget* dialog) {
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
