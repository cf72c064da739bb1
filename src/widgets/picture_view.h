#pragma once

#include "image/bitmap.h"
#include "view/zoomed_view.h"

#include <QWidget>

namespace cpx {

// An image control that shows a picture at its natural size, or zoomed and tiled. At 100 %
// it paints straight from the bitmap's rows; otherwise only the part asked for, from the
// engine's zoomed view. The owner sets its size, since an emptied control keeps the size it
// had.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const Bitmap& picture);
    const Bitmap& picture() const { return m_picture; }
    // Paints `preview` instead of the picture until endPreview(); the picture set meanwhile
    // is kept for then.
    void showPreview(const Bitmap& preview);
    void endPreview();
    bool previewing() const { return m_previewing; }
    // What the control paints: the preview or the picture.
    const Bitmap& paintedPicture() const { return m_view.picture(); }
    // Thumbnails stretch their picture over the whole control.
    void setStretched(bool stretched) { m_stretched = stretched; }

    // Tiled, the picture is repeated around itself and the centre copy is the picture.
    void setZoom(view::Zoom zoom, bool tiled);
    view::Zoom zoom() const { return m_zoom; }
    bool tiled() const { return m_tiled; }
    // Where the picture lies in the control at its zoom. An emptied control keeps the size of
    // the picture it had.
    view::ViewGeometry viewGeometry() const { return {m_pictureSize, m_zoom, m_tiled}; }
    // The picture pixel under a point of the control: floor((p - origin) / zoom).
    Point pictureAt(QPointF point) const;
    // The picture pixel painted at a point: tiled, a neighbour copy's pixel is the one it shows.
    Point shownAt(QPointF point) const;
    // The control's point of a picture point's top-left corner.
    QPoint viewAt(Point point) const;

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
    view::ZoomedView m_view;
    Bitmap m_picture;
    bool m_previewing = false;
    bool m_stretched = false;
    view::Zoom m_zoom;
    bool m_tiled = false;
    Size m_pictureSize;
};

} // namespace cpx
