#include "widgets/picture_view.h"

#include "widgets/qt_bitmap.h"

#include <QMouseEvent>
#include <QPainter>

namespace cpx {

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

void PictureView::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent* event)
{
    if (m_picture.isEmpty())
        return;
    QPainter painter(this);
    QImage image = imageView(m_picture);
    if (m_stretched)
        painter.drawImage(rect(), image);
    else
        painter.drawImage(event->rect().topLeft(), image, event->rect());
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
