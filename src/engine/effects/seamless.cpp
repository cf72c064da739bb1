/*
 * Edits a picture so that it tiles without visible seams. Edge Merge mirrors the left strip and
 * then the top strip into `scratch`, and blends the right and bottom strips toward them with a
 * MulDivRamp. The right strip goes first, so the mirrored top rows already carry that blend.
 * Four-Way Flip assembles a doubled, mirrored picture in `scratch`, and Offset Half rolls the
 * picture with two calls to scroll.
 */
#include "effects/seamless.h"

#include "effects/ramp.h"
#include "effects/scroll.h"
#include "image/rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cpx::effects {

namespace {

// Positions per ramp table: 256 tables of 256 steps stay in the cache.
constexpr int rampWindow = 256;

void mergeRightStrip(Bitmap& picture, Bitmap& scratch, int columns)
{
    const int width = picture.width();
    const int height = picture.height();
    const Bitmap& source = picture;
    // The left strip mirrored: scratch column k holds picture column columns - 1 - k.
    scratch.resetForOverwrite(columns, height);
    scratch.detach();
    forEachRow(height, columns, [&](int y) {
        const std::uint8_t* from = source.row(y) + 3 * (columns - 1);
        std::uint8_t* to = scratch.row(y);
        for (int k = 0; k < columns; ++k, to += 3, from -= 3)
            std::memcpy(to, from, 3);
    });
    // The strips are blended in place; the rest of the picture stays, so it is copied once
    // here rather than by the first row a band touches.
    picture.detach();
    if (columns == 1) {
        // The ramp would divide by zero; the one column takes the mirrored edge outright.
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.row(y) + 3 * (width - 1), scratch.row(y), 3);
        return;
    }
    // With 3 columns the divisor is 2, and position 1 with a difference of 101 gives MulDiv(1,
    // 101, 2) = 51, so 0 toward 101 becomes 51. Position 0 keeps the pixel, and position 2 takes
    // the mirror, which is picture column 0.
    MulDivRamp ramp(columns - 1);
    for (int first = 0; first < columns; first += rampWindow) {
        const int count = std::min(rampWindow, columns - first);
        // One table is built per window of up to 256 positions, and every row of that window only
        // reads it.
        ramp.prepare(first, count);
        forEachRow(height, count, [&](int y) {
            std::uint8_t* p = picture.row(y) + 3 * (width - columns + first);
            const std::uint8_t* m = std::as_const(scratch).row(y) + 3 * first;
            for (int i = 0; i < count; ++i, p += 3, m += 3) {
                const std::uint8_t* steps = ramp.steps(first + i);
                p[0] = MulDivRamp::toward(steps, p[0], m[0]);
                p[1] = MulDivRamp::toward(steps, p[1], m[1]);
                p[2] = MulDivRamp::toward(steps, p[2], m[2]);
            }
        });
    }
}

void mergeBottomStrip(Bitmap& picture, Bitmap& scratch, int rows)
{
    const int height = picture.height();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture.width());
    const Bitmap& source = picture;
    // The top strip upside down: scratch row k holds picture row rows - 1 - k.
    scratch.resetForOverwrite(picture.width(), rows);
    scratch.detach();
    picture.detach();
    forEachRow(rows, picture.width(), [&](int k) { std::memcpy(scratch.row(k), source.row(rows - 1 - k), rowBytes); });
    if (rows == 1) {
        std::memcpy(picture.row(height - 1), std::as_const(scratch).row(0), rowBytes);
        return;
    }
    parallel::forBands(rows, rowsPerBand(picture.width()), [&](int begin, int end) {
        // Each band builds its own ramp because prepare rewrites the table and bands run side by
        // side. Each row k gets a one-position table and blends all its bytes, all three channels
        // alike.
        MulDivRamp ramp(rows - 1);
        for (int k = begin; k < end; ++k) {
            ramp.prepare(k, 1);
            const std::uint8_t* steps = ramp.steps(k);
            std::uint8_t* p = picture.row(height - rows + k);
            const std::uint8_t* m = std::as_const(scratch).row(k);
            for (std::size_t i = 0; i < rowBytes; ++i)
                p[i] = MulDivRamp::toward(steps, p[i], m[i]);
        }
    });
}

} // namespace

void edgeMerge(Bitmap& picture, Bitmap& scratch, int fraction)
{
    if (fraction <= 0 || picture.isEmpty())
        return;
    const int columns = picture.width() / fraction;
    const int rows = picture.height() / fraction;
    if (columns > 0)
        mergeRightStrip(picture, scratch, columns);
    if (rows > 0)
        mergeBottomStrip(picture, scratch, rows);
}

void fourWayFlip(Bitmap& picture, Bitmap& scratch)
{
    const int width = picture.width();
    const int height = picture.height();
    if (picture.isEmpty())
        return;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const Bitmap& source = picture;
    scratch.resetForOverwrite(2 * width, 2 * height);
    scratch.detach();
    forEachRow(height, width, [&](int y) {
        const std::uint8_t* from = source.row(y);
        std::uint8_t* top = scratch.row(y);
        std::memcpy(top, from, rowBytes);
        std::uint8_t* mirrored = top + 3 * (2 * static_cast<std::size_t>(width) - 1);
        for (int x = 0; x < width; ++x, from += 3, mirrored -= 3)
            std::memcpy(mirrored, from, 3);
        // Row 2H - 1 - y takes the whole doubled row, upside down. Each y writes only rows y and
        // 2H - 1 - y, which differ since y < H, so no two values of y write the same row.
        std::memcpy(scratch.row(2 * height - 1 - y), top, 2 * rowBytes);
    });
    copyTo24Bit(picture, scratch);
}

void offsetHalf(Bitmap& picture)
{
    scroll(picture, ScrollDirection::Right, picture.width() / 2);
    scroll(picture, ScrollDirection::Down, picture.height() / 2);
}

} // namespace cpx::effects
