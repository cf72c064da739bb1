#include "widgets/text_render.h"

#include "numeric/numeric.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace cpx {

namespace {

constexpr int defaultPointSize = 8;
// Larger fonts make overlays of hundreds of megabytes for a few letters.
constexpr int largestPixelSize = 1000;

int pixelSizeOf(int pointSize)
{
    if (pointSize == 0 || pointSize == std::numeric_limits<int>::min())
        pointSize = defaultPointSize;
    int pixels = mulDiv(std::abs(pointSize), 96, 72);
    if (pixels < 0 || pixels > largestPixelSize)
        pixels = largestPixelSize;
    return std::max(pixels, 1);
}

} // namespace

QFont textFont(const TextStyle& style)
{
    QFont font(QString::fromStdString(style.fontName));
    font.setPixelSize(pixelSizeOf(style.pointSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    // The editor on a desktop and chromaplex-cli on the offscreen platform must draw the same
    // letters. Left to its defaults Qt drops hinting where the desktop scales the screen
    // (Xft.dpi other than 96), and the X resources may ask for subpixel colours. Light hinting
    // is what fontconfig gives by default, so the offscreen letters stay as they were.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

Size textExtentOf(const TextStyle& style, const std::string& text)
{
    QFontMetrics metrics(textFont(style));
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

std::string textFamilyOf(const TextStyle& style)
{
    const QString family = QFontInfo(textFont(style)).family();
    return family.isEmpty() ? style.fontName : family.toStdString();
}

void drawTextOn(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text)
{
    if (target.isEmpty())
        return;
    const QFont font = textFont(style);
    const QFontMetrics metrics(font);
    const QString line = QString::fromStdString(text);
    const QPoint baseline(x, y + metrics.ascent());
    // The metrics' box covers every pixel of the text; the clip makes that sure, and the box
    // is noted as the drawing's area so that a view of the picture updates only there.
    const QRect box = metrics.boundingRect(line).translated(baseline).adjusted(-2, -2, 2, 2);
    const ChangeStamp before = target.drawingStamp();
    {
        QImage rows(target.drawingBits(), target.width(), target.height(), target.stride(), QImage::Format_BGR888);
        QPainter painter(&rows);
        painter.setClipRect(box);
        painter.setFont(font);
        painter.setPen(QColor(redOf(style.color), greenOf(style.color), blueOf(style.color)));
        painter.drawText(baseline, line);
    }
    target.noteDrawn(before, {box.left(), box.top(), box.right() + 1, box.bottom() + 1});
}

} // namespace cpx
