#pragma once

#include "image/bitmap.h"

#include <QColor>
#include <QImage>
#include <QLabel>

#include <array>

namespace cpx {

// A label on a bar in its tint colour, with a dark top line and left edge, that fades into the
// back colour toward the right.
class FadeLabel : public QLabel {
    Q_OBJECT
public:
    explicit FadeLabel(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor backColor() const { return m_backColor; }
    // Also stops following the parent's colour.
    void setBackColor(const QColor& color);
    bool followsParentColor() const { return m_followsParentColor; }

    // The text without the padding the label adds around it.
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // The four maps tinted with the current colours: top, edge, solid body, fading body.
    const std::array<QImage, 4>& tintedMaps() const { return m_tinted; }

signals:
    void sysColorChange();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tint();

    QColor m_color = Qt::white;
    QColor m_backColor;
    bool m_followsParentColor = true;
    QString m_caption;
    std::array<Bitmap, 4> m_copies;
    std::array<QImage, 4> m_tinted;
};

} // namespace cpx
