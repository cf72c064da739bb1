#include "effects/patterns.h"

#include "effects/ramp.h"
#include "error.h"
#include "image/canvas.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace cpx::effects {

namespace {

// A canvas coordinate for a point that may lie far outside: anything beyond a few pixels off
// the picture paints the same, and the canvas takes plain ints.
int nearPicture(std::int64_t value, int size)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, -2, static_cast<std::int64_t>(size) + 2));
}

} // namespace

namespace {

struct Centre {
    std::int64_t x, y;
};

Rgb cycloidColor(std::size_t square)
{
    return static_cast<Rgb>((cycloidFirstColor + 16 * square) & 0xFFFFFF);
}

// Square k covers the pixels (x, y) with x_k - half <= x <= x_k + half - 2, and likewise in y.
// Each pixel takes the colour of the last square that covers it, found without painting any
// square whole: along a sweep down the rows, each column of centres keeps a queue of its
// squares that cover the row, latest first, and a sliding maximum across the columns gives the
// latest square over each pixel. The time is that of the picture's pixels plus the squares,
// whatever their size.
void paintLastSquares(Bitmap& picture, const std::vector<Centre>& centres, std::int64_t half)
{
    const std::int64_t width = picture.width();
    const std::int64_t height = picture.height();
    auto covers = [&](std::int64_t c, std::int64_t size) { return c + half - 2 >= 0 && c - half <= size - 1; };
    std::vector<std::int32_t> order;
    std::int64_t left = width + half, right = -half;
    for (std::size_t k = 0; k < centres.size(); ++k) {
        if (covers(centres[k].x, width) && covers(centres[k].y, height)) {
            order.push_back(static_cast<std::int32_t>(k));
            left = std::min(left, centres[k].x);
            right = std::max(right, centres[k].x);
        }
    }
    if (order.empty())
        return;
    // Entering and leaving the sweep in the order of their rows, the latest square first.
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return centres[a].y < centres[b].y; });

    // Each column's queue lives in its own stretch of `queue`, as many places as it has squares.
    const auto columns = static_cast<std::size_t>(right - left + 1);
    std::vector<std::size_t> head(columns + 1, 0);
    for (std::int32_t k : order)
        ++head[static_cast<std::size_t>(centres[k].x - left) + 1];
    for (std::size_t c = 1; c <= columns; ++c)
        head[c] += head[c - 1];
    std::vector<std::size_t> tail(head.begin(), head.end() - 1);
    std::vector<std::int32_t> queue(order.size());

    std::vector<std::int32_t> latest(columns);  // per column, the latest square over this row, or -1
    std::vector<std::size_t> window(columns);   // the sliding maximum's columns, latest square first
    std::size_t entering = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        for (; entering < order.size() && centres[order[entering]].y - half <= y; ++entering) {
            const std::int32_t k = order[entering];
            const auto c = static_cast<std::size_t>(centres[k].x - left);
            // Squares queued before leave no later than this one, and lie under it.
            while (tail[c] > head[c] && queue[tail[c] - 1] < k)
                --tail[c];
            queue[tail[c]++] = k;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            while (head[c] < tail[c] && centres[queue[head[c]]].y + half - 2 < y)
                ++head[c];
            latest[c] = head[c] < tail[c] ? queue[head[c]] : -1;
        }

        std::uint8_t* p = picture.row(static_cast<int>(y));
        std::size_t front = 0, back = 0, next = 0;
        for (std::int64_t x = 0; x < width; ++x, p += 3) {
            const std::int64_t last = std::min<std::int64_t>(x + half - left, static_cast<std::int64_t>(columns) - 1);
            for (; static_cast<std::int64_t>(next) <= last; ++next) {
                if (latest[next] < 0)
                    continue;
                while (back > front && latest[window[back - 1]] <= latest[next])
                    --back;
                window[back++] = next;
            }
            const std::int64_t first = x - half + 2 - left;
            while (front < back && static_cast<std::int64_t>(window[front]) < first)
                ++front;
            if (front < back) {
                const Rgb color = cycloidColor(static_cast<std::size_t>(latest[window[front]]));
                p[0] = static_cast<std::uint8_t>(blueOf(color));
                p[1] = static_cast<std::uint8_t>(greenOf(color));
                p[2] = static_cast<std::uint8_t>(redOf(color));
            }
        }
    }
}

} // namespace

void cycloidMosaic(Bitmap& picture, int half)
{
    const int width = picture.width();
    const int height = picture.height();
    const int scales = (width / 2) / 6;
    if (half <= 0 || scales <= 0 || picture.isEmpty())
        return;

    // The angles are whole radians 0 ... 360; their sines and cosines serve every scale.
    struct Angle {
        long double cos1, sin1, cos7, sin7;
    };
    std::array<Angle, 361> angles{};
    for (int j = 0; j <= 360; ++j) {
        const long double a = j;
        angles[static_cast<std::size_t>(j)] = {std::cos(a), std::sin(a), std::cos(7 * a), std::sin(7 * a)};
    }
    const int cx = width / 2;
    const int cy = height / 2;
    std::vector<Centre> centres;
    centres.reserve(static_cast<std::size_t>(scales) * angles.size());
    for (int i = 1; i <= scales; ++i) {
        const long double big = 7 * static_cast<long double>(i);
        const long double small = i;
        for (const Angle& angle : angles)
            centres.push_back({roundHalfEven(big * angle.cos1 - small * angle.cos7 + cx),
                               roundHalfEven(big * angle.sin1 - small * angle.sin7 + cy)});
    }

    // Small squares are painted one after another; where that would paint more than the sweep
    // visits, the sweep finds each pixel's last square instead.
    const auto side = static_cast<long double>(2 * static_cast<std::int64_t>(half) - 1);
    const long double painted = centres.size() * std::min<long double>(side, width) * std::min<long double>(side, height);
    const long double swept = static_cast<long double>(height) * 3 * width + centres.size();
    if (painted > swept) {
        paintLastSquares(picture, centres, half);
        return;
    }
    Canvas canvas(picture);
    canvas.setPenStyle(PenStyle::Clear);
    for (std::size_t k = 0; k < centres.size(); ++k) {
        const auto [x, y] = centres[k];
        canvas.setBrushColor(cycloidColor(k));
        canvas.rectangle(nearPicture(x - half, width), nearPicture(y - half, height), nearPicture(x + half, width),
            nearPicture(y + half, height));
    }
}

void gradientBars(Bitmap& picture, int bars, Rgb begin, Rgb end)
{
    const int width = picture.width();
    if (bars == 0) {
        if (width == 0)
            failInvalidOperation();
        failDivisionByZero();
    }
    if (picture.isEmpty())
        return;
    const long double period = static_cast<long double>(width) / bars;
    const int red = redOf(begin), green = greenOf(begin), blue = blueOf(begin);
    const int redSpan = redOf(end) - red, greenSpan = greenOf(end) - green, blueSpan = blueOf(end) - blue;

    std::uint8_t* first = picture.row(0);
    std::uint8_t* p = first;
    for (int x = 0; x < width; ++x, p += 3) {
        const auto k = static_cast<int>(truncToward0(std::fabs(std::sin(x / period * std::numbers::pi_v<long double>) * 255)));
        p[0] = static_cast<std::uint8_t>(blue + blueSpan * k / 255);
        p[1] = static_cast<std::uint8_t>(green + greenSpan * k / 255);
        p[2] = static_cast<std::uint8_t>(red + redSpan * k / 255);
    }
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (int y = 1; y < picture.height(); ++y)
        std::memcpy(picture.row(y), first, rowBytes);
}

namespace {

// How an edge of Buttonize blends the picture value v with the edge colour q at ramp position k.
enum class Fade {
    TowardColor, // v + MulDiv(k, q - v, e - 1): the colour at the last position
    FromColor,   // q + MulDiv(k, v - q, e - 1): the colour at position 0
};

template <Fade fade>
void fadePixel(std::uint8_t* p, const std::uint8_t* steps, const std::uint8_t* color)
{
    for (int c = 0; c < 3; ++c)
        p[c] = fade == Fade::TowardColor ? MulDivRamp::toward(steps, p[c], color[c]) : MulDivRamp::toward(steps, color[c], p[c]);
}

struct ChannelBytes {
    std::array<std::uint8_t, 3> bytes; // blue, green, red as in the rows
    explicit ChannelBytes(Rgb color)
        : bytes{static_cast<std::uint8_t>(blueOf(color)), static_cast<std::uint8_t>(greenOf(color)), static_cast<std::uint8_t>(redOf(color))}
    {
    }
};

// Columns first ... first + count - 1 of every row, the first at ramp position `position`.
template <Fade fade>
void fadeColumns(Bitmap& picture, int first, int count, std::int64_t position, Rgb color, MulDivRamp& ramp)
{
    const ChannelBytes colorBytes(color);
    constexpr int window = 256;
    for (int start = 0; start < count; start += window) {
        const int n = std::min(window, count - start);
        ramp.prepare(position + start, n);
        for (int y = 0; y < picture.height(); ++y) {
            std::uint8_t* p = picture.row(y) + 3 * static_cast<std::size_t>(first + start);
            for (int i = 0; i < n; ++i, p += 3)
                fadePixel<fade>(p, ramp.steps(position + start + i), colorBytes.bytes.data());
        }
    }
}

// Columns from `from` to `to` (inclusive, clipped to the picture) of row y at ramp position k.
template <Fade fade>
void fadeRow(Bitmap& picture, int y, std::int64_t from, std::int64_t to, std::int64_t k, Rgb color, MulDivRamp& ramp)
{
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, picture.width() - 1);
    if (from > to)
        return;
    const ChannelBytes colorBytes(color);
    ramp.prepare(k, 1);
    const std::uint8_t* steps = ramp.steps(k);
    std::uint8_t* p = picture.row(y) + 3 * static_cast<std::size_t>(from);
    for (std::int64_t x = from; x <= to; ++x, p += 3)
        fadePixel<fade>(p, steps, colorBytes.bytes.data());
}

void paintRow(Bitmap& picture, int y, int from, int to, Rgb color)
{
    const ChannelBytes colorBytes(color);
    from = std::max(from, 0);
    to = std::min(to, picture.width() - 1);
    if (from > to)
        return;
    std::uint8_t* p = picture.row(y) + 3 * static_cast<std::size_t>(from);
    for (int x = from; x <= to; ++x, p += 3)
        std::memcpy(p, colorBytes.bytes.data(), 3);
}

void paintColumn(Bitmap& picture, int x, Rgb color)
{
    const ChannelBytes colorBytes(color);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.row(y) + 3 * static_cast<std::size_t>(x), colorBytes.bytes.data(), 3);
}

} // namespace

void buttonize(Bitmap& picture, int edge, Rgb shadow, Rgb highlight)
{
    if (edge <= 0 || picture.isEmpty())
        return;
    const int width = picture.width();
    const int height = picture.height();
    if (edge == 1) {
        // The ramp's divisor e - 1 would be 0; one pixel of border takes the full colours, in
        // the order and mitres of the wider frames.
        paintColumn(picture, width - 1, shadow);
        paintColumn(picture, 0, highlight);
        paintRow(picture, height - 1, 1, width - 2, shadow);
        paintRow(picture, 0, 0, width - 1, highlight);
        return;
    }
    const std::int64_t e = edge;
    MulDivRamp ramp(e - 1);

    // Right edge: column x sits at position x - (W - e), the last column at e - 1.
    const int rightFirst = static_cast<int>(std::max<std::int64_t>(0, width - e));
    fadeColumns<Fade::TowardColor>(picture, rightFirst, width - rightFirst, rightFirst - (width - e), shadow, ramp);
    // Left edge: column x at position x.
    fadeColumns<Fade::FromColor>(picture, 0, static_cast<int>(std::min<std::int64_t>(e, width)), 0, highlight, ramp);
    // Bottom edge: strip row r (row H - e + r) changes columns e - r ... W - 1 - (e - r).
    for (std::int64_t y = std::max<std::int64_t>(0, height - e); y < height; ++y) {
        const std::int64_t r = y - (height - e);
        fadeRow<Fade::TowardColor>(picture, static_cast<int>(y), e - r, width - 1 - (e - r), r, shadow, ramp);
    }
    // Top edge: row r changes columns r ... W - 1 - r.
    for (std::int64_t r = 0; r < std::min<std::int64_t>(e, height); ++r)
        fadeRow<Fade::FromColor>(picture, static_cast<int>(r), r, width - 1 - r, r, highlight, ramp);
}

} // namespace cpx::effects
