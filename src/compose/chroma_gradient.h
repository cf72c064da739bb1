#pragma once

#include "components/gradient.h"

#include <QColor>
#include <QWidget>

namespace cpx {

// A two-colour gradient in one of eight styles. The picture is rendered into the offscreen
// GradientBitmap only when the size or a property has changed; otherwise a paint copies it.
// The control raises no mouse or keyboard events of its own.
class ChromaGradient : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BeginColor READ beginColor WRITE setBeginColor)
    Q_PROPERTY(QColor EndColor READ endColor WRITE setEndColor)
    Q_PROPERTY(bool Ctl3D READ ctl3D WRITE setCtl3D)
    Q_PROPERTY(int Steps READ steps WRITE setSteps)
    Q_PROPERTY(int StartAngle READ startAngle WRITE setStartAngle)

public:
    explicit ChromaGradient(QWidget* parent = nullptr);

    // The gradient shown: the control's own, or one that lives elsewhere (the editor keeps
    // the designer's gradient for the whole run). The control takes the bound gradient's size.
    // Null binds the control's own again.
    void bindGradient(GradientRenderer* gradient);
    GradientRenderer& gradient() const { return *m_gradient; }

    // Each setter repaints only when the value really changes.
    QColor beginColor() const;
    void setBeginColor(const QColor& color);
    QColor endColor() const;
    void setEndColor(const QColor& color);
    GradientStyle gradientStyle() const { return m_gradient->gradientStyle(); }
    void setGradientStyle(GradientStyle style);
    bool ctl3D() const { return m_gradient->ctl3D(); }
    void setCtl3D(bool ctl3D);
    int steps() const { return m_gradient->steps(); }
    void setSteps(int steps);
    int startAngle() const { return m_gradient->startAngle(); }
    void setStartAngle(int degrees);

    // Width and height; the gradient follows at once, also while the control is hidden.
    void setGradientSize(int width, int height);
    void setGradientWidth(int width) { setGradientSize(width, m_gradient->height()); }
    void setGradientHeight(int height) { setGradientSize(m_gradient->width(), height); }

    // For changes made to the gradient directly rather than through the setters: takes its
    // size, and repaints if the change was a real one.
    void gradientChanged();

    // GradientBitmap: the picture as last rendered.
    const Bitmap& gradientBitmap() const { return m_gradient->bitmap(); }
    // Paint events handled so far; tests watch it.
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed(bool really);

    GradientRenderer m_own;
    GradientRenderer* m_gradient = &m_own;
    int m_paintCount = 0;
};

} // namespace cpx
