/*
 * Builds the editor's custom tool cursors as 32 x 32 two-colour cursors. Each shape is a drawing
 * function that cursorFrom() calls twice, once wide in white and once thin in black, on
 * transparent ARGB images. The two images are then reduced pixel by pixel to the bitmap and mask
 * that QCursor takes. toolCursor() pairs each CursorId with its drawing and with the hot spot
 * where that drawing's tip or cross centre lies.
 */
#include "widgets/cursors.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

#include <functional>

namespace cpx {

namespace {

using Drawing = std::function<void(QPainter&)>;

// Draws the shape twice: wide in white for the outline that keeps the cursor visible on dark
// pictures, then thin in black. Black pixels become the cursor's bitmap, every drawn pixel
// its mask.
QCursor cursorFrom(const Drawing& draw, int hotX, int hotY)
{
    QImage white(32, 32, QImage::Format_ARGB32);
    white.fill(Qt::transparent);
    // The black image is copied from the blank white one before anything is drawn, so both start
    // fully transparent and alpha > 0 marks a drawn pixel.
    QImage black = white;
    {
        QPainter painter(&white);
        // A width of 3 puts a white border one pixel wide on each side of the 1-pixel black line
        // drawn later.
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        draw(painter);
    }
    {
        QPainter painter(&black);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        draw(painter);
    }
    QImage bits(32, 32, QImage::Format_Mono);
    QImage mask(32, 32, QImage::Format_Mono);
    // In both bitmaps index 1 is black, and setPixel below writes these indices.
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            bool isBlack = qAlpha(black.pixel(x, y)) > 0;
            // A pixel that only the wide white pen reached gets bits 0 and mask 1, so it shows
            // white. A pixel that neither pen reached gets mask 0, so the picture shows through
            // it.
            bool drawn = isBlack || qAlpha(white.pixel(x, y)) > 0;
            bits.setPixel(x, y, isBlack ? 1 : 0);
            mask.setPixel(x, y, drawn ? 1 : 0);
        }
    }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
}

void drawBrush(QPainter& p)
{
    // A round brush with its tip at the hot spot (10, 23).
    p.drawLine(10, 23, 13, 20);
    p.drawLine(13, 20, 15, 22);
    p.drawLine(10, 23, 15, 22);
    p.drawLine(14, 20, 25, 9);
    p.drawLine(15, 21, 26, 10);
    p.drawLine(25, 9, 27, 7);
    p.drawLine(26, 10, 28, 8);
}

void drawCross(QPainter& p, int x, int y)
{
    // Each arm stops two pixels short of the centre, which leaves the centre open. For a cross at
    // (10, 10), the horizontal arms run from 4 to 8 and from 12 to 16.
    p.drawLine(x - 6, y, x - 2, y);
    p.drawLine(x + 2, y, x + 6, y);
    p.drawLine(x, y - 6, x, y - 2);
    p.drawLine(x, y + 2, x, y + 6);
}

void drawEllipse(QPainter& p)
{
    drawCross(p, 10, 10);
    // The shape sits below and to the right of the cross, so it never covers the hot spot.
    p.drawEllipse(15, 15, 13, 9);
}

void drawRect(QPainter& p)
{
    drawCross(p, 9, 9);
    p.drawRect(14, 14, 13, 9);
}

void drawLine(QPainter& p)
{
    drawCross(p, 13, 11);
    p.drawLine(17, 15, 28, 26);
}

void drawFill(QPainter& p)
{
    // A tipped bucket pouring at the hot spot (11, 25).
    p.drawLine(14, 10, 24, 20);
    p.drawLine(24, 20, 18, 26);
    p.drawLine(18, 26, 8, 16);
    p.drawLine(8, 16, 14, 10);
    p.drawLine(11, 25, 11, 19);
    p.drawLine(18, 8, 22, 4);
}

void drawCrop(QPainter& p)
{
    drawCross(p, 9, 9);
    p.drawLine(14, 14, 26, 14);
    p.drawLine(14, 14, 14, 26);
    p.drawLine(18, 18, 18, 28);
    p.drawLine(18, 28, 28, 28);
}

void drawEyeDrop(QPainter& p)
{
    // A pipette with its tip at the hot spot (6, 26).
    p.drawLine(6, 26, 9, 23);
    p.drawLine(9, 23, 19, 13);
    p.drawLine(11, 25, 21, 15);
    p.drawLine(9, 23, 11, 25);
    p.drawLine(19, 13, 24, 8);
    p.drawLine(21, 15, 26, 10);
    p.drawEllipse(23, 5, 5, 5);
}

} // namespace

QCursor toolCursor(CursorId id)
{
    switch (id) {
    // Each hot spot repeats the point the drawing is centred or tipped on, so the click lands
    // where the drawing points.
    case CursorId::Brush: return cursorFrom(drawBrush, 10, 23);
    case CursorId::Ellipse: return cursorFrom(drawEllipse, 10, 10);
    case CursorId::Rect: return cursorFrom(drawRect, 9, 9);
    case CursorId::Line: return cursorFrom(drawLine, 13, 11);
    case CursorId::Fill: return cursorFrom(drawFill, 11, 25);
    case CursorId::Crop: return cursorFrom(drawCrop, 9, 9);
    case CursorId::EyeDrop: return cursorFrom(drawEyeDrop, 6, 26);
    }
    // This is reached only for a value that none of the cases covers, and it gives Qt's default
    // arrow cursor.
    return QCursor();
}

} // namespace cpx
