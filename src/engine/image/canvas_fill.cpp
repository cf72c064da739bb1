#include "canvas.h"

#include "canvas_internal.h"

namespace cpx {

using namespace canvas_detail;

void Canvas::floodFill(int x, int y, Rgb surfaceColor)
{
    surfaceColor &= 0xFFFFFF;
    if (m_brushStyle == BrushStyle::Clear || !m_target->contains(x, y) || m_target->pixel(x, y) != surfaceColor)
        return;
    // Filling an area with its own colour changes nothing. Otherwise a filled pixel no longer
    // matches, so the picture itself records which pixels are done and no mask is needed.
    if (m_brushColor == surfaceColor)
        return;

    Surface surface(*m_target);
    const int width = surface.width, height = surface.height;
    const std::uint8_t sb = static_cast<std::uint8_t>(blueOf(surfaceColor));
    const std::uint8_t sg = static_cast<std::uint8_t>(greenOf(surfaceColor));
    const std::uint8_t sr = static_cast<std::uint8_t>(redOf(surfaceColor));
    auto matches = [&](const std::uint8_t* p) { return p[0] == sb && p[1] == sg && p[2] == sr; };
    const PixelOp fill = PixelOp::copy(m_brushColor);

    // Seeds to look at: the first pixel of each run of matching pixels next to a filled span.
    std::vector<Point> seeds;
    seeds.push_back({x, y});
    while (!seeds.empty()) {
        const Point seed = seeds.back();
        seeds.pop_back();
        const std::uint8_t* row = surface.row(seed.y);
        if (!matches(row + 3 * seed.x))
            continue; // filled through another seed meanwhile
        int left = seed.x, right = seed.x;
        while (left > 0 && matches(row + 3 * (left - 1)))
            --left;
        while (right < width - 1 && matches(row + 3 * (right + 1)))
            ++right;
        fill.applySpan(surface.span(seed.y, left, right), left, right);
        for (int ny : {seed.y - 1, seed.y + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            const std::uint8_t* next = surface.row(ny) + 3 * left;
            bool inRun = false;
            for (int nx = left; nx <= right; ++nx, next += 3) {
                bool match = matches(next);
                if (match && !inRun)
                    seeds.push_back({nx, ny});
                inRun = match;
            }
        }
    }
}

} // namespace cpx
