#include "view/zoomed_view.h"

#include "view/view_render.h"

#include <algorithm>

namespace cpx::view {

void ZoomedView::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    m_shrunk.clear();
    m_shrunkLevel = 0;
}

void ZoomedView::setZoom(int exponent, bool tiled)
{
    m_exponent = std::clamp(exponent, minZoomExponent, maxZoomExponent);
    m_tiled = tiled;
}

void ZoomedView::paint(Rect area, std::uint32_t* target, std::size_t stride, std::uint32_t background)
{
    const Bitmap* source = &m_picture;
    if (m_exponent < 0 && !m_picture.isEmpty()) {
        if (m_shrunkLevel != -m_exponent) {
            m_shrunk = shrunkForView(m_picture, -m_exponent);
            m_shrunkLevel = -m_exponent;
        }
        source = &m_shrunk;
    }
    const ViewPaint view{source, m_exponent > 0 ? 1 << m_exponent : 1, geometry().origin(), m_tiled,
                         m_exponent >= gridZoomExponent, background};
    renderView(view, area, target, stride);
}

} // namespace cpx::view
