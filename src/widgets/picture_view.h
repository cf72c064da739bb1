#pragma once

#include "image/bitmap.h"

#include <QWidget>

namespace cpx {

// An image control that shows a picture at its natural size. It paints straight from the
// bitmap's rows; the owner sets its size, since an emptied control keeps the size it had.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const Bitmap& picture);
    const Bitmap& picture() const { return m_picture; }
    // Thumbnails stretch their picture over the whole control.
    void setStretched(bool stretched) { m_stretched = stretched; }

signals:
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Bitmap m_picture;
    bool m_stretched = false;
};

} // namespace cpx
