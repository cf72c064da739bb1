#pragma once

#include "image/bitmap.h"
#include "image/color.h"
#include "image/geometry.h"

#include <array>
#include <cstdint>

namespace cpx {

// The geometry of a two-colour gradient; the values are those the gradient control stores.
enum class GradientStyle : std::uint8_t {
    Horizontal = 0,
    Vertical = 1,
    Elliptic = 2,
    Rectangle = 3,
    VertCenter = 4,
    HorizCenter = 5,
    Radial1 = 6,
    Radial2 = 7,
};

// a * b / c with a 64-bit product, truncated toward zero (-7 / 2 = -3).
std::int32_t scaleTrunc(std::int32_t a, std::int32_t b, std::int32_t c);

// Step k of n between two colours: each channel is begin + scaleTrunc(k, end - begin, n),
// kept to its low 8 bits, so the cut goes toward the begin value. With n = 0 there is no
// range to divide, and every step is the begin colour.
Rgb stepColor(Rgb begin, Rgb end, std::int32_t k, std::int32_t n);

struct GradientProperties {
    Rgb beginColor = makeRgb(0, 0, 128);   // navy
    Rgb endColor = makeRgb(0, 255, 255);   // aqua
    GradientStyle style = GradientStyle::Vertical;
    bool ctl3D = false;                    // a sunken two-pixel frame over the gradient
    std::int32_t steps = 255;              // steps minus one of Horizontal, Vertical, Rectangle
    std::int32_t startAngle = 0;           // degrees clockwise from 12 o'clock, Radial styles

    friend bool operator==(const GradientProperties&, const GradientProperties&) = default;
};

// The 156 boxes of the Elliptic style by their two corners, from the largest to the
// smallest; on wide pictures the last corners cross. The running edges and increments are
// kept as 6-byte reals, which moves single bands compared with doubles.
std::array<Rect, 156> ellipticBoxes(int width, int height);

// The point that sets the ray of the Radial styles at `degrees` clockwise from straight up.
Point radialPoint(int width, int height, std::int32_t degrees);

// Paints the gradient into `target`, which becomes width x height (empty when either is 0).
// Pixels that no fill of the style reaches keep the begin colour.
void renderGradient(Bitmap& target, int width, int height, const GradientProperties& properties);

// The gradient control's model: its properties, its size and the offscreen picture. The
// picture is rendered again only when the size or a property has changed since the last
// rendering; otherwise render() hands back the picture as it is.
class GradientRenderer {
public:
    GradientRenderer() = default;
    GradientRenderer(const GradientProperties& properties, int width, int height);

    const GradientProperties& properties() const { return m_properties; }
    Rgb beginColor() const { return m_properties.beginColor; }
    Rgb endColor() const { return m_properties.endColor; }
    GradientStyle gradientStyle() const { return m_properties.style; }
    bool ctl3D() const { return m_properties.ctl3D; }
    std::int32_t steps() const { return m_properties.steps; }
    std::int32_t startAngle() const { return m_properties.startAngle; }

    // Each setter returns true when the value differed and was stored; writing the value
    // already held changes nothing and schedules no rendering. No value is limited.
    bool setBeginColor(Rgb color);
    bool setEndColor(Rgb color);
    bool setGradientStyle(GradientStyle style);
    bool setCtl3D(bool ctl3D);
    bool setSteps(std::int32_t steps);
    bool setStartAngle(std::int32_t degrees);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Negative sizes count as 0. True when the size differed.
    bool setSize(int width, int height);
    bool setWidth(int width) { return setSize(width, m_height); }
    bool setHeight(int height) { return setSize(m_width, height); }

    // True when the next render() paints.
    bool needsRender() const;
    // Brings the picture up to date and returns it.
    const Bitmap& render();
    // GradientBitmap: the picture as last rendered, at the size last rendered (empty before
    // the first rendering and whenever that size had no pixels).
    const Bitmap& bitmap() const { return m_bitmap; }
    // How many times the picture was painted; tests watch it.
    std::uint64_t renderCount() const { return m_renderCount; }

private:
    template <typename T>
    bool store(T& field, T value);

    GradientProperties m_properties;
    int m_width = 75;
    int m_height = 75;

    bool m_redrawNeeded = true;
    int m_renderedWidth = 0;
    int m_renderedHeight = 0;
    Bitmap m_bitmap;
    std::uint64_t m_renderCount = 0;
};

} // namespace cpx
