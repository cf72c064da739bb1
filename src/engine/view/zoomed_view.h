#pragma once

#include "image/bitmap.h"
#include "image/geometry.h"
#include "view/view_geometry.h"

#include <cstddef>
#include <cstdint>

namespace cpx::view {

// What the picture view shows: a picture at a zoom, alone or tiled. Zooms below 100 % paint
// from a copy shrunk by the largest power of two the zoom holds, made when first painted and kept until the picture or the zoom changes,
// so panning repaints only the pixels in view from a small picture. When the picture's change
// log tells where it changed since the copy was made (a tool's drawing), only the blocks there
// are made again; otherwise the whole copy is.
class ZoomedView {
public:
    // The picture is shared, not copied. The shrunk copy is kept with the stamp of the pixels
    // it was made from, also while the view holds no picture (a tool drawing on the picture
    // drops the view's share of it, so that its writes copy nothing).
    void setPicture(const Bitmap& picture) { m_picture = picture; }
    const Bitmap& picture() const { return m_picture; }
    void setZoom(Zoom zoom, bool tiled);

    ViewGeometry geometry() const { return {{m_picture.width(), m_picture.height()}, m_zoom, m_tiled}; }

    // Paints the view pixels of `area` as renderView does, the grid from 800 % on.
    void paint(Rect area, std::uint32_t* target, std::size_t stride, std::uint32_t background);

private:
    Bitmap m_picture;
    // Brings the shrunk copy for `level` up to date with the picture.
    void updateShrunk(int level);

    Bitmap m_shrunk;
    int m_shrunkLevel = 0; // 0: no shrunk copy held
    ChangeStamp m_shrunkStamp = 0;
    Zoom m_zoom;
    bool m_tiled = false;
};

} // namespace cpx::view
