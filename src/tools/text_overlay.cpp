/*
 * Shows the floating text as a widget. setPicture turns the Bitmap into an ARGB image with its
 * background colour made transparent. The widget is sized to that image at the current zoom, and
 * paintEvent stretches the image over it.
 */
#include "tools/text_overlay.h"

#include <QPainter>

namespace cpx {

TextOverlay::TextOverlay(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    hide();
}

void TextOverlay::setPicture(const Bitmap& picture)
{
    // An empty picture leaves the image null.
    m_image = QImage();
    if (!picture.isEmpty()) {
        m_image = QImage(picture.width(), picture.height(), QImage::Format_ARGB32);
        const Rgb background = picture.pixel(0, picture.height() - 1);
        for (int y = 0; y < picture.height(); ++y) {
            const std::uint8_t* p = picture.row(y);
            auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < picture.width(); ++x, p += 3) {
                // Each pixel is three bytes, blue first.
                const Rgb color = makeRgb(p[2], p[1], p[0]);
                out[x] = color == background ? qRgba(0, 0, 0, 0) : qRgb(p[2], p[1], p[0]);
            }
        }
    }
    fitToImage();
}

void TextOverlay::setZoom(view::Zoom zoom)
{
    // An unchanged zoom skips the resize and the repaint.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    fitToImage();
}

void TextOverlay::fitToImage()
{
    const Size size = view::ViewGeometry{{m_image.width(), m_image.height()}, m_zoom, false}.scaledPicture();
    resize(size.width, size.height);
    update();
}

void TextOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
}

} // namespace cpx
