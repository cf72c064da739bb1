#pragma once

#include <QIcon>

namespace cpx {

// The window icon at every size the icon theme has, from the program's own resources, so that
// window managers that read the window's own icon (XFCE, plain X11 ones) show it whatever the
// menu entry says.
QIcon applicationIcon();

} // namespace cpx
