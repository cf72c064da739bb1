/*
 * Keeps the current picture together with a ZoomedView that holds either that picture or a
 * preview. setPicture(), showPreview() and endPreview() decide which bitmap the view holds, and
 * setZoom() stores the zoom the view reports. Coordinate conversions use viewGeometry(), which is
 * built from the last non-empty picture size. The mouse handlers only re-emit their events as
 * signals.
 */
#include "widgets/picture_view.h"

#include "widgets/qt_bitmap.h"

#include <QMouseEvent>
#include <QPainter>

namespace cpx {

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    // Qt clears the background before each paint, so nothing is painted over it while the picture
    // is empty.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // With tracking on, moves with no button pressed also reach mouseMoved.
    setMouseTracking(true);
}

void PictureView::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    // During a preview the new picture is only stored, and endPreview() hands it to the view.
    if (!m_previewing)
        m_view.setPicture(picture);
    if (!picture.isEmpty())
        m_pictureSize = {picture.width(), picture.height()};
    update();
}

void PictureView::showPreview(const Bitmap& preview)
{
    m_previewing = true;
    m_view.setPicture(preview);
    update();
}

void PictureView::endPreview()
{
    if (!m_previewing)
        return;
    m_previewing = false;
    m_view.setPicture(m_picture);
    update();
}

void PictureView::setZoom(view::Zoom zoom, bool tiled)
{
    m_view.setZoom(zoom, tiled);
    // m_zoom is read back from the view's geometry, so it matches the zoom that paint() renders.
    m_zoom = m_view.geometry().zoom;
    m_tiled = tiled;
    update();
}

Point PictureView::pictureAt(QPointF point) const
{
    return viewGeometry().pictureAt(point.x(), point.y());
}

Point PictureView::shownAt(QPointF point) const
{
    return viewGeometry().shownAt(point.x(), point.y());
}

QPoint PictureView::viewAt(Point point) const
{
    const Point at = viewGeometry().viewAt(point);
    return {at.x, at.y};
}

void PictureView::paintEvent(QPaintEvent* event)
{
    const Bitmap& picture = m_view.picture();
    if (picture.isEmpty())
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_stretched) {
        // When stretched, the whole picture is scaled over the control on every paint, whatever
        // the exposed area.
        painter.drawImage(rect(), imageView(picture));
    } else if (m_zoom == view::Zoom{} && !m_tiled) {
        // At the default zoom with no tiling, only the exposed rectangle is copied straight from
        // the bitmap.
        painter.drawImage(area.topLeft(), imageView(picture), area);
    } else {
        QImage part(area.size(), QImage::Format_RGB32);
        // The area is passed with exclusive right and bottom edges, so a 10 x 5 area at (20, 30)
        // becomes {20, 30, 30, 35}. The stride is counted in 32-bit pixels, and the window colour
        // fills whatever lies outside the picture.
        m_view.paint({area.left(), area.top(), area.right() + 1, area.bottom() + 1}, reinterpret_cast<std::uint32_t*>(part.bits()),
                     static_cast<std::size_t>(part.bytesPerLine()) / 4, palette().color(QPalette::Window).rgb());
        painter.drawImage(area.topLeft(), part);
    }
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(event);
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(event);
}

} // namespace cpx
