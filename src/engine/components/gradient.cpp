#include "components/gradient.h"

#include "image/canvas.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace cpx {

std::int32_t scaleTrunc(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * b / c);
}

Rgb stepColor(Rgb begin, Rgb end, std::int32_t k, std::int32_t n)
{
    if (n == 0)
        return begin;
    auto channel = [k, n](int from, int to) { return (from + scaleTrunc(k, to - from, n)) & 0xFF; };
    return makeRgb(channel(redOf(begin), redOf(end)), channel(greenOf(begin), greenOf(end)),
                   channel(blueOf(begin), blueOf(end)));
}

namespace {

// The 6-byte real of the Rectangle and Elliptic styles: every stored value keeps 40
// significant bits, ties away from zero.
long double real48(long double value)
{
    return throughReal48(value, Ties::AwayFromZero);
}

int truncInt(long double value)
{
    return static_cast<int>(truncToward0(value));
}

void putColor(std::uint8_t* p, Rgb color)
{
    p[0] = static_cast<std::uint8_t>(blueOf(color));
    p[1] = static_cast<std::uint8_t>(greenOf(color));
    p[2] = static_cast<std::uint8_t>(redOf(color));
}

void fillSpan(std::uint8_t* row, int from, int to, Rgb color)
{
    std::uint8_t* p = row + 3 * from;
    for (int x = from; x < to; ++x, p += 3)
        putColor(p, color);
}

// Row 0 is written by the caller; every other row becomes a copy of it.
void repeatFirstRow(Bitmap& target)
{
    const std::uint8_t* first = target.row(0);
    const std::size_t bytes = static_cast<std::size_t>(target.width()) * 3;
    for (int y = 1; y < target.height(); ++y)
        std::memcpy(target.row(y), first, bytes);
}

// Paints each row y with the colour of stepOf(y) (none where it is negative); a row with the
// same step as the one above is copied from it.
template <typename StepOf>
void paintRowsByStep(Bitmap& target, const GradientProperties& properties, std::int32_t n, StepOf stepOf)
{
    const int width = target.width();
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    std::int64_t previousStep = -2;
    const std::uint8_t* previousRow = nullptr;
    for (int y = 0; y < target.height(); ++y) {
        std::int64_t step = stepOf(y);
        std::uint8_t* row = target.row(y);
        if (step == previousStep && previousRow) {
            std::memcpy(row, previousRow, bytes);
        } else if (step >= 0) {
            fillSpan(row, 0, width, stepColor(properties.beginColor, properties.endColor, static_cast<std::int32_t>(step), n));
        }
        previousStep = step;
        previousRow = row;
    }
}

template <typename StepOf>
void paintColumnsByStep(Bitmap& target, const GradientProperties& properties, std::int32_t n, StepOf stepOf)
{
    std::uint8_t* first = target.row(0);
    std::int64_t previousStep = -2;
    Rgb color = properties.beginColor;
    for (int x = 0; x < target.width(); ++x) {
        std::int64_t step = stepOf(x);
        if (step < 0)
            continue;
        if (step != previousStep)
            color = stepColor(properties.beginColor, properties.endColor, static_cast<std::int32_t>(step), n);
        previousStep = step;
        putColor(first + 3 * x, color);
    }
    repeatFirstRow(target);
}

// Horizontal and Vertical fill step k over [k * size / (S + 1), (k + 1) * size / (S + 1)).
// Later steps overwrite earlier ones, so a position shows the largest k whose band starts at
// or before it, and that band always reaches it.
std::int64_t lastBandStep(int position, int size, std::int32_t steps)
{
    const std::int64_t bands = static_cast<std::int64_t>(steps) + 1;
    return std::min<std::int64_t>(steps, ((position + 1) * bands - 1) / size);
}

// VertCenter and HorizCenter fill line k and line size - k with step k, k = 0 ... size div 2;
// the later of the two writes that reach a line wins.
std::int64_t centerStep(int position, int size)
{
    const int half = size / 2;
    std::int64_t step = position <= half ? position : -1;
    if (size - position <= half)
        step = std::max<std::int64_t>(step, size - position);
    return step;
}

// For nested bands whose near edges only move forward and far edges only move back, the
// bands that cover a position are always the first few: the last of them is the count of
// bands with near edge <= position and far edge > position, less one. Both counts come from
// histograms of the edges, so the work is one pass over the steps and one over the positions.
class BandCover {
public:
    explicit BandCover(int size) : m_nearAt(static_cast<std::size_t>(size) + 1, 0), m_farAt(static_cast<std::size_t>(size) + 1, 0), m_size(size) {}

    void add(int nearEdge, int farEdge)
    {
        if (nearEdge < m_size)
            ++m_nearAt[static_cast<std::size_t>(std::max(nearEdge, 0))];
        if (farEdge > 0)
            ++m_farAt[static_cast<std::size_t>(std::min(farEdge, m_size))];
    }

    // The last band covering each position, -1 where none does.
    std::vector<std::int64_t> lastCovering() const
    {
        std::vector<std::int64_t> last(static_cast<std::size_t>(m_size), -1);
        std::int64_t farBeyond = 0;
        for (int position = m_size; position >= 1; --position) {
            farBeyond += m_farAt[static_cast<std::size_t>(position)];
            last[static_cast<std::size_t>(position - 1)] = farBeyond;
        }
        std::int64_t nearBefore = 0;
        for (int position = 0; position < m_size; ++position) {
            nearBefore += m_nearAt[static_cast<std::size_t>(position)];
            std::int64_t& value = last[static_cast<std::size_t>(position)];
            value = std::min(nearBefore, value) - 1;
        }
        return last;
    }

private:
    std::vector<std::int64_t> m_nearAt;
    std::vector<std::int64_t> m_farAt;
    int m_size;
};

void paintHorizontal(Bitmap& target, const GradientProperties& properties)
{
    const std::int32_t steps = properties.steps;
    if (steps < 0)
        return;
    const int width = target.width();
    paintColumnsByStep(target, properties, steps, [=](int x) { return lastBandStep(x, width, steps); });
}

void paintVertical(Bitmap& target, const GradientProperties& properties)
{
    const std::int32_t steps = properties.steps;
    if (steps < 0)
        return;
    const int height = target.height();
    paintRowsByStep(target, properties, steps, [=](int y) { return lastBandStep(y, height, steps); });
}

void paintVertCenter(Bitmap& target, const GradientProperties& properties)
{
    const int height = target.height();
    paintRowsByStep(target, properties, height / 2, [=](int y) { return centerStep(y, height); });
}

void paintHorizCenter(Bitmap& target, const GradientProperties& properties)
{
    const int width = target.width();
    paintColumnsByStep(target, properties, width / 2, [=](int x) { return centerStep(x, width); });
}

void paintRectangle(Bitmap& target, const GradientProperties& properties)
{
    const std::int32_t steps = properties.steps;
    if (steps < 0)
        return;
    if (steps == 0) {
        // The increments would divide by zero; the single step is the begin colour, which
        // the picture already has.
        return;
    }
    const int width = target.width();
    const int height = target.height();
    long double left = 0;
    long double top = 0;
    long double right = real48(static_cast<long double>(width) + 2);
    long double bottom = real48(static_cast<long double>(height) + 2);
    const long double dx = real48(static_cast<long double>(width) * 0.5L / steps);
    const long double dy = real48(static_cast<long double>(height) * 0.5L / steps);

    // Every stored edge is rounded, so the edges are summed one step at a time; the pixels
    // are painted once afterwards.
    BandCover columns(width);
    BandCover rows(height);
    for (std::int64_t k = 0; k <= steps; ++k) {
        left = real48(left + dx);
        right = real48(right - dx);
        top = real48(top + dy);
        bottom = real48(bottom - dy);
        columns.add(truncInt(left), truncInt(right));
        rows.add(truncInt(top), truncInt(bottom));
    }

    // A pixel shows the last rectangle that holds both its column and its row.
    const std::vector<std::int64_t> columnStep = columns.lastCovering();
    const std::vector<std::int64_t> rowStep = rows.lastCovering();
    auto colorOf = [&](std::int64_t step) {
        return step < 0 ? properties.beginColor : stepColor(properties.beginColor, properties.endColor, static_cast<std::int32_t>(step), steps);
    };
    std::vector<std::uint8_t> columnColors(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x)
        putColor(columnColors.data() + 3 * x, colorOf(columnStep[static_cast<std::size_t>(x)]));

    for (int y = 0; y < height; ++y) {
        const std::int64_t ownStep = rowStep[static_cast<std::size_t>(y)];
        std::uint8_t* row = target.row(y);
        if (ownStep < 0)
            continue; // no rectangle reaches this row
        const Rgb rowColor = colorOf(ownStep);
        std::uint8_t rowBytes[3];
        putColor(rowBytes, rowColor);
        const std::uint8_t* from = columnColors.data();
        const std::int64_t* step = columnStep.data();
        for (int x = 0; x < width; ++x, row += 3, from += 3, ++step) {
            // The column's own colour is also the begin colour where no rectangle reaches it.
            const std::uint8_t* source = *step < ownStep ? from : rowBytes;
            row[0] = source[0];
            row[1] = source[1];
            row[2] = source[2];
        }
    }
}

Rgb stepOf(const GradientProperties& properties, std::int32_t k, std::int32_t n)
{
    return stepColor(properties.beginColor, properties.endColor, k, n);
}

// The canvas of GradientBitmap: a clear pen, so ellipses and slices are filled without an
// outline.
Canvas fillCanvas(Bitmap& target)
{
    Canvas canvas(target);
    canvas.setPenStyle(PenStyle::Clear);
    return canvas;
}

void paintElliptic(Bitmap& target, const GradientProperties& properties)
{
    Canvas canvas = fillCanvas(target);
    const std::array<Rect, 156> boxes = ellipticBoxes(target.width(), target.height());
    for (std::int32_t k = 0; k < 156; ++k) {
        canvas.setBrushColor(stepOf(properties, k, 155));
        canvas.ellipse(boxes[static_cast<std::size_t>(k)]);
    }
}

// Wedge(a): the slice from the ray through P(a + 2) counter-clockwise to the ray through
// P(a), cut from an ellipse reaching a quarter of the size beyond every edge.
class Wedges {
public:
    explicit Wedges(Bitmap& target)
        : m_canvas(fillCanvas(target)), m_width(target.width()), m_height(target.height()),
          m_box{-(m_width / 4), -(m_height / 4), m_width + m_width / 4, m_height + m_height / 4}
    {
    }

    void draw(std::int64_t degrees, Rgb color)
    {
        m_canvas.setBrushColor(color);
        m_canvas.pie(m_box, radialPoint(m_width, m_height, static_cast<std::int32_t>(degrees + 2)),
                     radialPoint(m_width, m_height, static_cast<std::int32_t>(degrees)));
    }

private:
    Canvas m_canvas;
    int m_width;
    int m_height;
    Rect m_box;
};

void paintRadial1(Bitmap& target, const GradientProperties& properties)
{
    Wedges wedges(target);
    const std::int64_t start = properties.startAngle;
    for (std::int64_t a = start; a <= start + 179; ++a)
        wedges.draw(a, stepOf(properties, static_cast<std::int32_t>(a - start), 180));
    for (std::int64_t a = start + 180; a <= start + 359; ++a)
        wedges.draw(a, stepOf(properties, static_cast<std::int32_t>(start + 359 - a), 180));
}

void paintRadial2(Bitmap& target, const GradientProperties& properties)
{
    Wedges wedges(target);
    const std::int64_t start = properties.startAngle;
    for (std::int64_t a = start; a <= start + 89; ++a)
        wedges.draw(a, stepOf(properties, static_cast<std::int32_t>(a - start), 90));
    for (std::int64_t a = start + 90; a <= start + 179; ++a)
        wedges.draw(a, stepOf(properties, static_cast<std::int32_t>(start + 179 - a), 90));
    for (std::int64_t a = start + 180; a <= start + 269; ++a)
        wedges.draw(a, stepOf(properties, static_cast<std::int32_t>(a - start - 180), 90));
    for (std::int64_t a = start + 270; a <= start + 359; ++a)
        wedges.draw(a, stepOf(properties, static_cast<std::int32_t>(start + 359 - a), 90));
}

// Two one-pixel rings, outer gray and white, inner black and silver: a sunken edge.
void paintFrame(Bitmap& target)
{
    const Rgb gray = makeRgb(128, 128, 128);
    const Rgb silver = makeRgb(192, 192, 192);
    Canvas canvas(target);
    canvas.setPenStyle(PenStyle::Solid);
    const Rect outer{0, 0, target.width(), target.height()};
    const Rect inner{1, 1, target.width() - 1, target.height() - 1};
    canvas.frame3D(outer, gray, colors::white);
    canvas.frame3D(inner, gray, colors::white);
    canvas.frame3D(inner, colors::black, silver);
}

} // namespace

std::array<Rect, 156> ellipticBoxes(int width, int height)
{
    const long double w = width;
    const long double h = height;
    long double x1 = real48(-(w * 0.25L));
    long double x2 = real48(w * 0.25L + w + 4);
    long double y1 = real48(-(h * 0.25L));
    long double y2 = real48(h * 0.25L + h + 4);
    const long double oneIn155 = 1.0L / 155.0L;
    const long double dx = real48((w * 0.25L + w * 0.5L) * oneIn155);
    const long double dy = real48((h * 0.25L + h * 0.5L) * oneIn155);
    std::array<Rect, 156> boxes{};
    for (Rect& box : boxes) {
        x1 = real48(x1 + dx);
        x2 = real48(x2 - dx);
        y1 = real48(y1 + dy);
        y2 = real48(y2 - dy);
        box = {truncInt(x1), truncInt(y1), truncInt(x2), truncInt(y2)};
    }
    return boxes;
}

Point radialPoint(int width, int height, std::int32_t degrees)
{
    static const long double radiansPerDegree = 3.14159265358979323846264338327950288L / 180.0L;
    const int cx = width / 2;
    const int cy = height / 2;
    const long double r = std::max(width, height) / 2;
    const long double radians = static_cast<long double>(degrees) * radiansPerDegree;
    return {cx + static_cast<int>(roundHalfEven(r * std::sin(radians))),
            cy - static_cast<int>(roundHalfEven(r * std::cos(radians)))};
}

void renderGradient(Bitmap& target, int width, int height, const GradientProperties& properties)
{
    // A picture of the right size is painted over rather than allocated again.
    if (target.width() != width || target.height() != height || target.isEmpty())
        target.reset(width, height);
    if (target.isEmpty())
        return;
    target.fill(properties.beginColor);
    switch (properties.style) {
    case GradientStyle::Horizontal:
        paintHorizontal(target, properties);
        break;
    case GradientStyle::Vertical:
        paintVertical(target, properties);
        break;
    case GradientStyle::Rectangle:
        paintRectangle(target, properties);
        break;
    case GradientStyle::VertCenter:
        paintVertCenter(target, properties);
        break;
    case GradientStyle::HorizCenter:
        paintHorizCenter(target, properties);
        break;
    case GradientStyle::Elliptic:
        paintElliptic(target, properties);
        break;
    case GradientStyle::Radial1:
        paintRadial1(target, properties);
        break;
    case GradientStyle::Radial2:
        paintRadial2(target, properties);
        break;
    }
    if (properties.ctl3D)
        paintFrame(target);
}

GradientRenderer::GradientRenderer(const GradientProperties& properties, int width, int height)
    : m_properties(properties)
{
    setSize(width, height);
}

template <typename T>
bool GradientRenderer::store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    m_redrawNeeded = true;
    return true;
}

bool GradientRenderer::setBeginColor(Rgb color) { return store(m_properties.beginColor, color); }
bool GradientRenderer::setEndColor(Rgb color) { return store(m_properties.endColor, color); }
bool GradientRenderer::setGradientStyle(GradientStyle style) { return store(m_properties.style, style); }
bool GradientRenderer::setCtl3D(bool ctl3D) { return store(m_properties.ctl3D, ctl3D); }
bool GradientRenderer::setSteps(std::int32_t steps) { return store(m_properties.steps, steps); }
bool GradientRenderer::setStartAngle(std::int32_t degrees) { return store(m_properties.startAngle, degrees); }

bool GradientRenderer::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

bool GradientRenderer::needsRender() const
{
    return m_redrawNeeded || m_renderedWidth != m_width || m_renderedHeight != m_height;
}

const Bitmap& GradientRenderer::render()
{
    if (!needsRender())
        return m_bitmap;
    renderGradient(m_bitmap, m_width, m_height, m_properties);
    m_renderedWidth = m_width;
    m_renderedHeight = m_height;
    m_redrawNeeded = false;
    ++m_renderCount;
    return m_bitmap;
}

} // namespace cpx
