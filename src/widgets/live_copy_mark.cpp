/*
 * A frame widget that lets mouse events pass through it, sized one pixel beyond the area it marks
 * and painted as a white line under black dashes.
 */
#include "widgets/live_copy_mark.h"

#include <QPainter>

namespace cpx {

LiveCopyMark::LiveCopyMark(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LiveCopyMark::frame(const QRect& area)
{
    // Growing the widget by 1 on each side puts the line just outside the area. For example, an
    // area at (10, 10) of 100 x 50 gives a widget at (9, 9) of 102 x 52.
    setGeometry(area.adjusted(-1, -1, 1, 1));
}

void LiveCopyMark::paintEvent(QPaintEvent*)
{
    // Black dashes on white show on any picture.
    QPainter painter(this);
    // The rectangle is shrunk by one pixel on the right and bottom because a 1-pixel drawRect
    // covers one pixel beyond them, and this keeps that edge inside the widget.
    const QRect line = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(line);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(line);
}

} // namespace cpx
