#pragma once

#include "editor/tools.h"

#include <QCursor>
#include <QIcon>

#include <span>

namespace cpx {

// A button of the tool bar and the editor's tool it chooses.
struct ToolEntry {
    const char* objectName;
    const char* hint;
    QIcon (*icon)();
    // Shown over the picture while the tool is chosen.
    QCursor (*cursor)();
    DrawTool tool;
};

// The tool bar's buttons in their order; the first is chosen at start.
std::span<const ToolEntry> toolTable();

} // namespace cpx
