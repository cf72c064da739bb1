#include "view/zoomed_view.h"

#include "view/view_render.h"

#include <algorithm>

namespace cpx::view {

void ZoomedView::setZoom(int exponent, bool tiled)
{
    m_exponent = std::clamp(exponent, minZoomExponent, maxZoomExponent);
    m_tiled = tiled;
}

void ZoomedView::paint(Rect area, std::uint32_t* target, std::size_t stride, std::uint32_t background)
{
    const Bitmap* source = &m_picture;
    if (m_exponent < 0 && !m_picture.isEmpty()) {
        updateShrunk(-m_exponent);
        source = &m_shrunk;
    }
    const ViewPaint view{source, m_exponent > 0 ? 1 << m_exponent : 1, geometry().origin(), m_tiled,
                         m_exponent >= gridZoomExponent, background};
    renderView(view, area, target, stride);
}

void ZoomedView::updateShrunk(int level)
{
    // Taken first: the stamp stands for the pixels the copy is made from.
    const ChangeStamp stamp = m_picture.changeStamp();
    if (level == m_shrunkLevel && stamp == m_shrunkStamp)
        return;
    const int last = (1 << level) - 1;
    const bool sized = m_shrunk.width() == (m_picture.width() + last) >> level && m_shrunk.height() == (m_picture.height() + last) >> level;
    const std::optional<Rect> changed = level == m_shrunkLevel && sized ? m_picture.changedSince(m_shrunkStamp) : std::nullopt;
    if (changed)
        updateShrunkForView(m_shrunk, m_picture, level, *changed);
    else
        m_shrunk = shrunkForView(m_picture, level);
    m_shrunkLevel = level;
    m_shrunkStamp = stamp;
}

} // namespace cpx::view
