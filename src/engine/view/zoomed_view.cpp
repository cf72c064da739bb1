/*
 * Paints the picture view from the picture or, at zooms below 100 %, from a copy shrunk by a power
 * of two. paint picks the level, has updateShrunk refresh m_shrunk, rescales the zoom to that copy
 * and hands everything to renderView. updateShrunk remakes only the changed blocks when the level
 * and size still match and the picture can say what changed since the stored stamp.
 */
#include "view/zoomed_view.h"

#include "view/view_render.h"

#include <algorithm>

namespace cpx::view {

void ZoomedView::setZoom(Zoom zoom, bool tiled)
{
    m_zoom = clampZoom(zoom);
    m_tiled = tiled;
}

void ZoomedView::paint(Rect area, std::uint32_t* target, std::size_t stride, std::uint32_t background)
{
    const ViewGeometry geometry = this->geometry();
    const Bitmap* source = &m_picture;
    Zoom scale = m_zoom;
    int level = 0;
    // Finds the largest level with view << level <= picture, up to the cap; view 1 and picture 5
    // give level 2 and a copy scale of 4:5.
    while (level < -minZoomExponent && std::int64_t{m_zoom.view} << (level + 1) <= m_zoom.picture)
        ++level;
    if (level > 0 && !m_picture.isEmpty()) {
        updateShrunk(level);
        source = &m_shrunk;
        scale = Zoom::ratio(std::int64_t{m_zoom.view} << level, m_zoom.picture);
    }
    const ViewPaint view{source, scale, geometry.scaledPicture(), geometry.origin(), m_tiled, !(m_zoom < gridZoom), background};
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
