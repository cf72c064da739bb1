/*
 * Wraps a FadePlayer in a Qt widget. The constructor hands the player callbacks for painting now
 * or later, processing events, pausing and resizing, and turns its begin, end and reset callbacks
 * into signals. Each setter or action that depends on size first pushes the widget's current size
 * into the player. Painting draws the player's from-bitmap, filling any uncovered area with
 * colorFrom, and showFrameNow spaces synchronous repaints at least m_frameInterval apart.
 */
#include "chroma_fade.h"

#include "widgets/qt_bitmap.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

namespace cpx {

ChromaFade::ChromaFade(QWidget* parent)
    : QWidget(parent)
{
    // Every pixel is painted from the picture, so nothing behind needs erasing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(FadePlayer::defaultSize, FadePlayer::defaultSize);

    FadeDisplay display;
    // repaintNow paints at once and paces frames through showFrameNow; repaintLater only schedules
    // a paint through update.
    display.repaintNow = [this] { showFrameNow(); };
    display.repaintLater = [this] { update(); };
    display.processMessages = [] { QCoreApplication::processEvents(); };
    // The player gives seconds and wait takes milliseconds, so a pause of 2 becomes 2000.
    display.pause = [this](int seconds) { wait(seconds * 1000); };
    display.takeSize = [this](int width, int height) { resize(width, height); };
    m_fade.setDisplay(display);
    m_fade.setOnBegin([this] { emit blendBegun(); });
    m_fade.setOnEnd([this] { emit blendEnded(); });
    m_fade.setOnReset([this] { emit picturesReset(); });
}

void ChromaFade::setPicFrom(const QImage& picture)
{
    syncSize();
    m_fade.setPicFrom(bitmapFromImage(picture));
}

void ChromaFade::setPicTo(const QImage& picture)
{
    syncSize();
    m_fade.setPicTo(bitmapFromImage(picture));
}

QColor ChromaFade::colorFrom() const { return toQColor(m_fade.colorFrom()); }

void ChromaFade::setColorFrom(const QColor& color) { m_fade.setColorFrom(fromQColor(color)); }

QColor ChromaFade::colorTo() const { return toQColor(m_fade.colorTo()); }

void ChromaFade::setColorTo(const QColor& color) { m_fade.setColorTo(fromQColor(color)); }

void ChromaFade::setDisolvRate(int rate)
{
    // The rate is held to the pixel count of the size the control has now.
    syncSize();
    m_fade.setDisolvRate(rate);
}

void ChromaFade::setStretchToFit(bool stretch)
{
    syncSize();
    m_fade.setStretchToFit(stretch);
}

QImage ChromaFade::shownImage() const { return imageView(m_fade.fromBitmap()).copy(); }

void ChromaFade::preparePictures()
{
    syncSize();
    m_fade.preparePictures();
}

void ChromaFade::blend()
{
    syncSize();
    // An invalid timer lets the first frame of this blend paint without waiting out the interval.
    m_sinceFrame.invalidate();
    m_fade.blend();
}

void ChromaFade::syncSize()
{
    // A hidden widget hears of a new size only when it is shown; the fade needs it now.
    m_fade.setSize(width(), height());
}

void ChromaFade::showFrameNow()
{
    if (m_frameInterval > 0 && m_sinceFrame.isValid()) {
        // Example: with the default interval of 10 and 4 ms since the last frame, left is 6 and
        // the widget waits 6 ms; an interval of 0 or an invalid timer skips the wait.
        const qint64 left = m_frameInterval - m_sinceFrame.elapsed();
        if (left > 0)
            wait(static_cast<int>(left));
    }
    repaint();
    m_sinceFrame.start();
    emit frameShown();
}

void ChromaFade::wait(int milliseconds)
{
    // A set pause gets every call, even for zero or negative times; without one, only a positive
    // time sleeps the thread.
    if (m_pause)
        m_pause(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void ChromaFade::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Bitmap& picture = m_fade.fromBitmap();
    // Because the widget is marked opaque, any area the picture does not cover is filled here so
    // old pixels do not show.
    if (picture.width() < width() || picture.height() < height())
        painter.fillRect(rect(), colorFrom());
    if (!picture.isEmpty())
        painter.drawImage(0, 0, imageView(picture));
}

void ChromaFade::resizeEvent(QResizeEvent*)
{
    syncSize();
}

void ChromaFade::moveEvent(QMoveEvent*)
{
    // preparePictures is called on a move only while no fade is running.
    if (!m_fade.isRunning())
        m_fade.preparePictures();
}

void ChromaFade::enterEvent(QEnterEvent*)
{
    emit mouseEntered();
}

void ChromaFade::leaveEvent(QEvent*)
{
    emit mouseLeft();
}

void ChromaFade::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the widget counts, so moving off before releasing gives no
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace cpx
