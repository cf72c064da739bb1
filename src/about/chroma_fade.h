#pragma once

#include "components/fade.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>

namespace cpx {

// Shows a picture that blends into a second picture and goes back by a dissolve or a blend.
// Every frame is painted on screen before the next is computed; input waits meanwhile unless
// processMsgs is set.
class ChromaFade : public QWidget {
    Q_OBJECT
public:
    // How the control waits: the pause before going back and the pacing of frames. Tests give
    // one that records instead of sleeping.
    using Pause = std::function<void(int milliseconds)>;

    explicit ChromaFade(QWidget* parent = nullptr);

    void setPicFrom(const QImage& picture);
    void setPicTo(const QImage& picture);
    const Bitmap& picFrom() const { return m_fade.picFrom(); }
    const Bitmap& picTo() const { return m_fade.picTo(); }
    QColor colorFrom() const;
    void setColorFrom(const QColor& color);
    QColor colorTo() const;
    void setColorTo(const QColor& color);
    int disolvRate() const { return m_fade.disolvRate(); }
    void setDisolvRate(int rate);
    int blendRate() const { return m_fade.blendRate(); }
    void setBlendRate(int rate) { m_fade.setBlendRate(rate); }
    bool stretchToFit() const { return m_fade.stretchToFit(); }
    void setStretchToFit(bool stretch);
    bool processMsgs() const { return m_fade.processMsgs(); }
    void setProcessMsgs(bool process) { m_fade.setProcessMsgs(process); }
    bool autoReverse() const { return m_fade.autoReverse(); }
    void setAutoReverse(bool reverse) { m_fade.setAutoReverse(reverse); }
    bool swapOnReverse() const { return m_fade.swapOnReverse(); }
    void setSwapOnReverse(bool swap) { m_fade.setSwapOnReverse(swap); }
    int swapDelay() const { return m_fade.swapDelay(); }
    void setSwapDelay(int seconds) { m_fade.setSwapDelay(seconds); }

    // The shortest time between two frames on screen, so that a fade stays visible on a fast
    // machine; 0 shows frames as fast as they are made.
    int frameInterval() const { return m_frameInterval; }
    void setFrameInterval(int milliseconds) { m_frameInterval = milliseconds; }
    void setPause(Pause pause) { m_pause = std::move(pause); }

    // The picture on screen.
    const Bitmap& shownPicture() const { return m_fade.fromBitmap(); }
    QImage shownImage() const;

    void preparePictures();
    void blend();

signals:
    void mouseEntered();
    void mouseLeft();
    void clicked();
    void blendBegun();
    void blendEnded();
    void picturesReset();
    // A frame of a running fade has just been painted.
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncSize();
    void showFrameNow();
    void wait(int milliseconds);

    FadePlayer m_fade;
    Pause m_pause;
    int m_frameInterval = 10;
    QElapsedTimer m_sinceFrame;
};

} // namespace cpx
