#pragma once

#include "editor/tools.h"
#include "widgets/cursors.h"

#include <QCursor>
#include <QIcon>

#include <span>
#include <variant>

class QPainter;

namespace cpx {

// The Qt side of a tool: its button on the tool bar and its cursor over the picture. The rest
// of the tool is its engine row, toolKind(tool).
struct ToolEntry {
    DrawTool tool;
    const char* objectName;
    const char* hint;
    // The desktop theme's icon, and the drawing on a 16 x 16 pixmap where the theme has none.
    const char* themeIcon;
    void (*drawIcon)(QPainter&);
    // Shown over the picture while the tool is chosen.
    std::variant<CursorId, Qt::CursorShape> shownCursor;

    QIcon icon() const;
    QCursor cursor() const;
};

// The tool bar's buttons in their order, one per tool; the first is chosen at start.
std::span<const ToolEntry> toolTable();

} // namespace cpx
