#pragma once

namespace cpx {

// The window's fonts are named as on the desktop they were designed for; these map them to
// fonts of the same metrics that Linux desktops ship.
void installFontSubstitutes();

} // namespace cpx
