#pragma once

#include <QCursor>

namespace cpx {

// The custom cursors, numbered as the tools refer to them.
enum class CursorId { Brush = 10, Ellipse = 11, Rect = 12, Line = 13, Fill = 14, Crop = 15, EyeDrop = 16 };

// A 32 x 32 two-colour cursor with its fixed hot spot.
QCursor toolCursor(CursorId id);

} // namespace cpx
