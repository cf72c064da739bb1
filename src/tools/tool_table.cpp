#include "tools/tool_table.h"

#include "widgets/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace cpx {

namespace {

// The desktop theme's icon where it has one, else the drawing on a 16 x 16 pixmap.
template <void (*draw)(QPainter&)>
QIcon themed(const char* name)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(20, 20, 20), 1.4));
    draw(painter);
    painter.end();
    return QIcon::fromTheme(name, QIcon(pixmap));
}

void drawFree(QPainter& p)
{
    QPainterPath path(QPointF(2, 12));
    path.cubicTo(5, 2, 8, 16, 14, 4);
    p.drawPath(path);
}

void drawEllipse(QPainter& p) { p.drawEllipse(QRectF(1.5, 3.5, 13, 9)); }

void drawRect(QPainter& p) { p.drawRect(QRectF(1.5, 3.5, 13, 9)); }

void drawLine(QPainter& p) { p.drawLine(QPointF(2, 14), QPointF(14, 2)); }

void drawFill(QPainter& p)
{
    p.setBrush(QColor(40, 110, 220));
    p.drawPolygon(QPolygonF({QPointF(7, 2), QPointF(13, 8), QPointF(8, 13), QPointF(2, 7)}));
    p.drawLine(QPointF(3, 11), QPointF(3, 15));
}

void drawText(QPainter& p)
{
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "A");
}

void drawSelect(QPainter& p)
{
    p.setPen(QPen(QColor(20, 20, 20), 1, Qt::DashLine));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

void drawEyeDrop(QPainter& p)
{
    p.drawLine(QPointF(2, 14), QPointF(10, 6));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QRectF(9, 2, 5, 5));
}

} // namespace

std::span<const ToolEntry> toolTable()
{
    static const ToolEntry tools[] = {
        {"bFree", "Draw using Pen Color and Mode", [] { return themed<drawFree>("draw-freehand"); },
         [] { return toolCursor(CursorId::Brush); }, DrawTool::FreeHand},
        {"bEllip", "Draw Ellipse with Pen Color", [] { return themed<drawEllipse>("draw-ellipse"); },
         [] { return toolCursor(CursorId::Ellipse); }, DrawTool::Ellipse},
        {"bRect", "Draw Rectangle with Pen Color", [] { return themed<drawRect>("draw-rectangle"); },
         [] { return toolCursor(CursorId::Rect); }, DrawTool::Rectangle},
        {"bLine", "Draw a Line using Pen Color and Mode", [] { return themed<drawLine>("draw-line"); },
         [] { return toolCursor(CursorId::Line); }, DrawTool::Line},
        {"bFill", "Flood Fill with Brush Color", [] { return themed<drawFill>("fill-color"); },
         [] { return QCursor(Qt::CrossCursor); }, DrawTool::FloodFill},
        {"bText", "Draw Text", [] { return themed<drawText>("draw-text"); },
         [] { return QCursor(Qt::IBeamCursor); }, DrawTool::Text},
        {"bSelect", "Selection Tool for Copy/Crop", [] { return themed<drawSelect>("edit-select"); },
         [] { return toolCursor(CursorId::Crop); }, DrawTool::Selection},
        {"bEyeDrop", "Click Image to set Pen Color", [] { return themed<drawEyeDrop>("color-picker"); },
         [] { return toolCursor(CursorId::EyeDrop); }, DrawTool::EyeDropper},
    };
    return tools;
}

} // namespace cpx
