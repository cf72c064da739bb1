#pragma once

class QFont;

namespace cpx {

// The window's fonts are named as on the desktop they were designed for; these map them to
// fonts of the same metrics that Linux desktops ship.
void installFontSubstitutes();

// The 8-point "MS Sans Serif" every window of the editor is laid out for. Dialogs are windows
// of their own and do not take the main window's font by themselves, so each sets it.
QFont standardFont();

} // namespace cpx
