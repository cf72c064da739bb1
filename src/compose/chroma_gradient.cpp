/*
 * Qt control that shows a GradientRenderer's picture. By default this is its own m_own;
 * bindGradient can point it at one held elsewhere. Every setter forwards to the bound renderer and
 * repaints only when the renderer reports a real change. The widget's size and the renderer's size
 * are kept in step both ways, through resize calls and resizeEvent. paintEvent asks the renderer
 * for its picture and copies it at the top-left corner.
 */
#include "compose/chroma_gradient.h"

#include "widgets/qt_bitmap.h"

#include <QPainter>
#include <QResizeEvent>

namespace cpx {

ChromaGradient::ChromaGradient(QWidget* parent)
    : QWidget(parent)
{
    // The picture covers the whole control, so nothing behind it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Presses go through to whatever lies beneath, and the control never takes keyboard focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(m_own.width(), m_own.height());
}

void ChromaGradient::bindGradient(GradientRenderer* gradient)
{
    // Null falls back to m_own, so m_gradient is never null and every member may dereference it.
    m_gradient = gradient ? gradient : &m_own;
    resize(m_gradient->width(), m_gradient->height());
    update();
}

void ChromaGradient::changed(bool really)
{
    if (really)
        update();
}

QColor ChromaGradient::beginColor() const { return toQColor(m_gradient->beginColor()); }
void ChromaGradient::setBeginColor(const QColor& color) { changed(m_gradient->setBeginColor(fromQColor(color))); }
QColor ChromaGradient::endColor() const { return toQColor(m_gradient->endColor()); }
void ChromaGradient::setEndColor(const QColor& color) { changed(m_gradient->setEndColor(fromQColor(color))); }
void ChromaGradient::setGradientStyle(GradientStyle style) { changed(m_gradient->setGradientStyle(style)); }
void ChromaGradient::setCtl3D(bool ctl3D) { changed(m_gradient->setCtl3D(ctl3D)); }
void ChromaGradient::setSteps(int steps) { changed(m_gradient->setSteps(steps)); }
void ChromaGradient::setStartAngle(int degrees) { changed(m_gradient->setStartAngle(degrees)); }

void ChromaGradient::setGradientSize(int width, int height)
{
    // A hidden widget hears of its new size only when shown, so the gradient is told here.
    m_gradient->setSize(width, height);
    // The widget's size is read back from the gradient rather than taken from the arguments.
    resize(m_gradient->width(), m_gradient->height());
}

void ChromaGradient::gradientChanged()
{
    resize(m_gradient->width(), m_gradient->height());
    if (m_gradient->needsRender())
        update();
}

void ChromaGradient::resizeEvent(QResizeEvent* event)
{
    // Keeps the gradient the widget's size when the widget is resized from outside, not through
    // setGradientSize.
    m_gradient->setSize(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void ChromaGradient::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    // The returned reference is drawn at once and not kept past this paint.
    const Bitmap& picture = m_gradient->render();
    QPainter painter(this);
    painter.drawImage(0, 0, imageView(picture));
}

} // namespace cpx
