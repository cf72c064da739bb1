#include "app/application.h"

#include "widgets/error_box.h"
#include "widgets/fonts.h"

#include <QApplication>

namespace cpx {

void setUpApplication()
{
    installFontSubstitutes();
    QApplication::setApplicationName(applicationTitle);
    // Wayland compositors find the menu entry and its icon by this id.
    QApplication::setDesktopFileName("io.github.chromaplex.Chromaplex");
}

} // namespace cpx
