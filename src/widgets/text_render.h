#pragma once

#include "catalogue/host.h"

#include <QFont>

namespace cpx {

// The font of a designed text. Sizes are points at 96 dots per inch, so the text has the same
// pixels on every screen and in the picture.
QFont textFont(const TextStyle& style);

// The extent of one line of text: its advance width and the font's line height.
Size textExtentOf(const TextStyle& style, const std::string& text);

// The installed family the style's font resolves to, which draws the same letters when named.
std::string textFamilyOf(const TextStyle& style);

// Writes the line with its top-left corner at (x, y) straight into the bitmap's rows, without a
// background; what falls outside is dropped.
void drawTextOn(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text);

} // namespace cpx
