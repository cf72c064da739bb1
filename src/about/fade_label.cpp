/*
 * Draws a label over four shading maps tinted to the label's colour and back colour. The
 * constructor copies the four shared maps; tint recolours each copy from its shared original and
 * keeps an image of it, and paintEvent stretches those images into a top line, a left edge, a
 * solid left half and a fading right half before the label's own text is painted. The back colour
 * follows the parent's palette until setBackColor is called.
 */
#include "fade_label.h"

#include "components/shade_colors.h"
#include "widgets/qt_bitmap.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace cpx {

namespace {

// These values are also the indices into m_copies and m_tinted, so their order must match the four
// maps.
enum MapIndex { Top, Edge, BodySolid, BodyFade };

const Bitmap& shadingMap(int index)
{
    const ShadingMaps& maps = fadeLabelShadingMaps();
    switch (index) {
    case Top:
        return maps.top;
    case Edge:
        return maps.edge;
    case BodySolid:
        return maps.bodySolid;
    // Any index past BodySolid, not only BodyFade, returns the fading body map.
    default:
        return maps.bodyFade;
    }
}

} // namespace

FadeLabel::FadeLabel(QWidget* parent)
    : QLabel(parent)
{
    m_backColor = QApplication::palette().color(QPalette::Button);
    setAutoFillBackground(false);
    setWordWrap(false);
    // Each copy starts as its shared map, so tint has a destination for every index.
    for (int i = 0; i < 4; ++i)
        m_copies[static_cast<std::size_t>(i)] = shadingMap(i);
    // Gives the empty label its padding from the start.
    setCaption(QString());
    tint();
}

void FadeLabel::setColor(const QColor& color)
{
    // An unchanged colour returns early and skips retinting all four maps.
    if (color == m_color)
        return;
    m_color = color;
    tint();
    update();
}

void FadeLabel::setBackColor(const QColor& color)
{
    // Cleared even when the colour is unchanged, so any call stops tracking the parent's palette.
    m_followsParentColor = false;
    if (color == m_backColor)
        return;
    m_backColor = color;
    tint();
    update();
}

void FadeLabel::setCaption(const QString& caption)
{
    m_caption = caption;
    // One leading and ten trailing spaces pad the shown text; caption() returns it without them.
    setText(QLatin1Char(' ') + caption + QString(10, QLatin1Char(' ')));
}

void FadeLabel::tint()
{
    for (std::size_t i = 0; i < 4; ++i) {
        colorizeShading(shadingMap(static_cast<int>(i)), m_copies[i], fromQColor(m_color), fromQColor(m_backColor));
        // copy() detaches the image from the bitmap's pixels, which the next tint overwrites.
        m_tinted[i] = imageView(m_copies[i]).copy();
    }
}

void FadeLabel::paintEvent(QPaintEvent* event)
{
    const int w = width(), h = height();
    {
        // The painter is scoped so it ends before QLabel::paintEvent opens its own painter on the
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Rectangles as left, top, right, bottom edges (right and bottom excluded).
        auto stretch = [&](int index, int left, int top, int right, int bottom) {
            if (right > left && bottom > top)
                painter.drawImage(QRect(left, top, right - left, bottom - top), m_tinted[static_cast<std::size_t>(index)]);
        };
        // For a 100 x 20 label: top covers rows 0 and 1, edge columns 0 and 1 from row 1, solid
        // body x 1 to 50, fading body x 50 to 100; later calls paint over the top line's second
        // row.
        stretch(Top, 0, 0, w, 2);
        stretch(Edge, 0, 1, 2, h);
        stretch(BodySolid, 1, 1, w - w / 2, h);
        stretch(BodyFade, w / 2, 1, w, h);
    }
    QLabel::paintEvent(event);
}

void FadeLabel::changeEvent(QEvent* event)
{
    // Only while following the parent is a palette change taken in; the new back colour comes from
    // the parent's background role.
    if (event->type() == QEvent::PaletteChange && m_followsParentColor && parentWidget()) {
        const QColor parentColor = parentWidget()->palette().color(parentWidget()->backgroundRole());
        if (parentColor != m_backColor) {
            m_backColor = parentColor;
            tint();
            update();
        }
    } else if (event->type() == QEvent::ApplicationPaletteChange) {
        emit sysColorChange();
    }
    QLabel::changeEvent(event);
}

void FadeLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace cpx
