#pragma once

#include "image/bitmap.h"
#include "view/view_geometry.h"

#include <QImage>
#include <QWidget>

namespace cpx {

// The floating text imText: shows its picture without the background, which is the colour
// of the picture's lower-left pixel.
class TextOverlay : public QWidget {
    Q_OBJECT
public:
    explicit TextOverlay(QWidget* parent = nullptr);

    void setPicture(const Bitmap& picture);
    // Shown at the zoom of the picture under it.
    void setZoom(view::Zoom zoom);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToImage();

    QImage m_image;
    view::Zoom m_zoom;
};

} // namespace cpx
