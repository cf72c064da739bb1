#pragma once

#include "image/bitmap.h"
#include "image/geometry.h"
#include "view/view_geometry.h"

#include <cstddef>
#include <cstdint>

namespace cpx::view {

// What the picture view shows: a picture at a zoom, alone or tiled. Zooms below 100 % paint
// from a shrunk copy, made when first painted and kept until the picture or the zoom changes,
// so panning repaints only the pixels in view from a small picture.
class ZoomedView {
public:
    // The picture is shared, not copied; a new one drops the shrunk copy.
    void setPicture(const Bitmap& picture);
    const Bitmap& picture() const { return m_picture; }
    void setZoom(int exponent, bool tiled);

    ViewGeometry geometry() const { return {{m_picture.width(), m_picture.height()}, m_exponent, m_tiled}; }

    // Paints the view pixels of `area` as renderView does, the grid from 800 % on.
    void paint(Rect area, std::uint32_t* target, std::size_t stride, std::uint32_t background);

private:
    Bitmap m_picture;
    Bitmap m_shrunk;
    int m_shrunkLevel = 0; // 0: no shrunk copy held
    int m_exponent = 0;
    bool m_tiled = false;
};

} // namespace cpx::view
