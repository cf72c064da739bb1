/*
 * Holds the tool bar's table: one entry per drawing tool, giving its button's object name, hint,
 * theme icon name, fallback drawing and cursor. Compile-time checks make sure each tool appears
 * exactly once and that the free hand comes first. icon() paints a fallback drawing on a 16 x 16
 * pixmap with a shared pen, and cursor() returns either a Qt shape or a custom cursor from
 * toolCursor(). toolTable() hands the array out as a span.
 */
#include "tools/tool_table.h"

#include "widgets/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <iterator>

namespace cpx {

namespace {

void drawFree(QPainter& p)
{
    // A single cubic curve from (2, 12) to (14, 4) stands for a free stroke.
    QPainterPath path(QPointF(2, 12));
    path.cubicTo(5, 2, 8, 16, 14, 4);
    p.drawPath(path);
}

void drawEllipse(QPainter& p) { p.drawEllipse(QRectF(1.5, 3.5, 13, 9)); }

void drawRect(QPainter& p) { p.drawRect(QRectF(1.5, 3.5, 13, 9)); }

void drawLine(QPainter& p) { p.drawLine(QPointF(2, 14), QPointF(14, 2)); }

void drawFill(QPainter& p)
{
    // The brush is set only here, so the pen from icon() outlines a filled shape.
    p.setBrush(QColor(40, 110, 220));
    p.drawPolygon(QPolygonF({QPointF(7, 2), QPointF(13, 8), QPointF(8, 13), QPointF(2, 7)}));
    p.drawLine(QPointF(3, 11), QPointF(3, 15));
}

void drawText(QPainter& p)
{
    // The painter's current font is adjusted, so only its size and weight change.
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "A");
}

void drawSelect(QPainter& p)
{
    // This replaces the solid pen from icon() with a thin dashed one, so that it looks like a
    // selection frame.
    p.setPen(QPen(QColor(20, 20, 20), 1, Qt::DashLine));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

void drawEyeDrop(QPainter& p)
{
    p.drawLine(QPointF(2, 14), QPointF(10, 6));
    // This brush fills the dropper's bulb; the line before it was drawn without fill.
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QRectF(9, 2, 5, 5));
}

constexpr ToolEntry entries[] = {
    {DrawTool::FreeHand, "bFree", "Draw using Pen Color and Mode", "draw-freehand", drawFree, CursorId::Brush},
    {DrawTool::Ellipse, "bEllip", "Draw Ellipse with Pen Color", "draw-ellipse", drawEllipse, CursorId::Ellipse},
    {DrawTool::Rectangle, "bRect", "Draw Rectangle with Pen Color", "draw-rectangle", drawRect, CursorId::Rect},
    {DrawTool::Line, "bLine", "Draw a Line using Pen Color and Mode", "draw-line", drawLine, CursorId::Line},
    {DrawTool::FloodFill, "bFill", "Flood Fill with Brush Color", "fill-color", drawFill, Qt::CrossCursor},
    {DrawTool::Text, "bText", "Draw Text", "draw-text", drawText, Qt::IBeamCursor},
    {DrawTool::Selection, "bSelect", "Selection Tool for Copy/Crop", "edit-select", drawSelect, CursorId::Crop},
    {DrawTool::EyeDropper, "bEyeDrop", "Click Image to set Pen Color", "color-picker", drawEyeDrop, CursorId::EyeDrop},
};

// For each tool code from 0 up to drawToolCount - 1, this counts the entries that carry it, and
// any count other than 1 fails. Together with the final size check, no entry can hold a code
// outside that range either.
constexpr bool everyToolOnce()
{
    for (std::size_t code = 0; code < drawToolCount; ++code) {
        int buttons = 0;
        for (const ToolEntry& entry : entries)
            buttons += static_cast<std::size_t>(entry.tool) == code ? 1 : 0;
        if (buttons != 1)
            return false;
    }
    return std::size(entries) == drawToolCount;
}
static_assert(everyToolOnce(), "one button per tool");
// The editor starts with the free hand, and the tool bar with its button down.
static_assert(entries[0].tool == DrawTool::FreeHand);

} // namespace

QIcon ToolEntry::icon() const
{
    QPixmap pixmap(16, 16);
    // The transparent background shows through wherever the drawing leaves pixels unpainted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(20, 20, 20), 1.4));
    drawIcon(painter);
    painter.end();
    // When the desktop theme has no icon of that name, the drawn pixmap is used instead.
    return QIcon::fromTheme(themeIcon, QIcon(pixmap));
}

QCursor ToolEntry::cursor() const
{
    // The variant holds either a Qt shape, used directly, or a CursorId, which is built by
    // toolCursor().
    if (const auto* shape = std::get_if<Qt::CursorShape>(&shownCursor))
        return QCursor(*shape);
    return toolCursor(std::get<CursorId>(shownCursor));
}

std::span<const ToolEntry> toolTable()
{
    return entries;
}

} // namespace cpx
