#include "effects/size.h"

#include "image/resample.h"

#include "image/picture_limits.h"
#include "error.h"
#include "image/canvas.h"
#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace cpx::effects {

namespace {

constexpr long double pi = std::numbers::pi_v<long double>;

// Quotients of values that singles hold exactly, rounded to double and then to single, are the
// quotients rounded once (53 >= 2 * 24 + 2 bits), as they are through extended precision.

// ToWidth / (W - 1) in single precision, with the division faults of the extended original.
float scaleOver(int to, int span)
{
    if (span == 0) {
        if (to == 0)
            failInvalidOperation();
        failDivisionByZero();
    }
    return static_cast<float>(static_cast<double>(to) / static_cast<double>(span));
}

// Where an output column or row samples the source: the first tap's byte offset or row and
// the two weights.
struct Sample {
    int first;
    float w0;
    float w1;
};

Sample resizeSample(int position, float scale, int sourceSpan)
{
    const float s = static_cast<float>(static_cast<double>(position) / static_cast<double>(scale));
    int first = static_cast<int>(s);
    const float fraction = static_cast<float>(static_cast<double>(s) - first);
    // The position stays below the last source index; the guard only keeps the second tap
    // inside the picture should single-precision rounding ever reach it.
    first = std::min(first, sourceSpan - 2);
    return {first, static_cast<float>(1.0 - fraction), fraction};
}

// Rotate Angle's tap rule on one axis: positions below zero take their weights from the
// distance to the truncated value, and both taps wrap around the tile.
struct WrappedSample {
    int first;
    int second;
    float w0;
    float w1;
};

inline WrappedSample wrappedSample(float s, int n)
{
    const int t = static_cast<int>(s);
    WrappedSample sample;
    int first;
    if (s >= 0) {
        sample.w1 = static_cast<float>(static_cast<double>(s) - t);
        sample.w0 = static_cast<float>(1.0 - sample.w1);
        first = t;
    } else {
        sample.w0 = static_cast<float>(t - static_cast<double>(s));
        sample.w1 = static_cast<float>(1.0 - sample.w0);
        first = t - 1;
    }
    if (static_cast<unsigned>(first) >= static_cast<unsigned>(n)) {
        // Most positions lie within a tile of the picture; the division is for the rest.
        if (first >= n && first < 2 * n)
            first -= n;
        else if (first < 0 && first >= -n)
            first += n;
        else {
            first %= n;
            if (first < 0)
                first += n;
        }
    }
    sample.first = first;
    sample.second = first == n - 1 ? 0 : first + 1;
    return sample;
}

} // namespace

const char* pictureSizeProblem(long long width, long long height)
{
    if (width < 1 || height < 1)
        return messages::pictureSizeBelowOne;
    if (!pictureSizeAllowed(width, height))
        return messages::pictureSizeTooLarge;
    return nullptr;
}

void bilinearResize(Bitmap& target, int toWidth, int toHeight)
{
    if (target.isEmpty())
        return;
    const Bitmap& source = target;
    const int width = source.width();
    const int height = source.height();
    const float xScale = scaleOver(toWidth, width - 1);
    const float yScale = scaleOver(toHeight, height - 1);
    if (const char* problem = pictureSizeProblem(toWidth, toHeight))
        throw Error(problem);

    std::vector<Sample> columns(static_cast<std::size_t>(toWidth));
    for (int x = 0; x < toWidth; ++x) {
        Sample sample = resizeSample(x, xScale, width);
        sample.first *= 3;
        columns[static_cast<std::size_t>(x)] = sample;
    }

    Bitmap result = Bitmap::forOverwrite(toWidth, toHeight);
    std::uint8_t* bits = result.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(result.stride());
    forEachRow(toHeight, toWidth, [&](int y) {
        const Sample row = resizeSample(y, yScale, height);
        const std::uint8_t* row0 = source.row(row.first);
        const std::uint8_t* row1 = source.row(row.first + 1);
        std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
        for (const Sample& column : columns) {
            const std::uint8_t* p0 = row0 + column.first;
            const std::uint8_t* p1 = row1 + column.first;
            blendBilinear(out, p0, p1, p0 + 3, p1 + 3, column.w0, column.w1, row.w0, row.w1);
            out += 3;
        }
    });
    target = std::move(result);
}

Bitmap stretchFast(const Bitmap& source, int width, int height)
{
    Bitmap stretched(width, height);
    Canvas(stretched).stretchDraw({0, 0, width, height}, source);
    return stretched;
}

void mirrorLeftRight(Bitmap& picture)
{
    if (picture.isEmpty())
        return;
    const int width = picture.width();
    Bitmap mirrored = Bitmap::forOverwrite(width, picture.height());
    std::uint8_t* bits = mirrored.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(mirrored.stride());
    const Bitmap& source = picture;
    forEachRow(picture.height(), width, [&](int y) {
        const std::uint8_t* in = source.row(y) + 3 * static_cast<std::size_t>(width - 1);
        std::uint8_t* out = bits + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, in -= 3, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    });
    picture = std::move(mirrored);
}

void mirrorUpDown(Bitmap& picture)
{
    if (picture.isEmpty())
        return;
    const int height = picture.height();
    Bitmap mirrored = Bitmap::forOverwrite(picture.width(), height);
    std::uint8_t* bits = mirrored.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(mirrored.stride());
    const Bitmap& source = picture;
    forEachRow(height, picture.width(), [&](int y) {
        std::memcpy(bits + static_cast<std::size_t>(y) * stride, source.row(height - 1 - y), stride);
    });
    picture = std::move(mirrored);
}

void rotateBitmap90(Bitmap& target)
{
    if (target.isEmpty())
        return;
    const Bitmap& source = target;
    const int width = source.width();
    const int height = source.height();
    Bitmap turned = Bitmap::forOverwrite(height, width);
    std::uint8_t* const bits = turned.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(turned.stride());
    // Source row a becomes column H - 1 - a. A square block of pixels is turned in a small
    // buffer and then written as whole runs of the result's rows: writing pixel by pixel down
    // a column would put every store a multiple of 4 KiB away from the last. The threads take
    // bands of source rows, which are bands of columns of the result.
    constexpr int block = 32;
    const int blocks = (height + block - 1) / block;
    parallel::forBands(blocks, 1, [&](int firstBlock, int endBlock) {
        std::uint8_t turnedBlock[block][3 * block];
        for (int a0 = firstBlock * block; a0 < std::min(endBlock * block, height); a0 += block) {
            const int a1 = std::min(a0 + block, height);
            const std::size_t run = 3 * static_cast<std::size_t>(a1 - a0);
            const std::size_t column = 3 * static_cast<std::size_t>(height - a1);
            for (int i0 = 0; i0 < width; i0 += block) {
                const int i1 = std::min(i0 + block, width);
                // turnedBlock[i - i0] holds result row i's run, pixel k from source row a1 - 1 - k.
                for (int a = a0; a < a1; ++a) {
                    const std::uint8_t* in = source.row(a) + 3 * i0;
                    const int k = 3 * (a1 - 1 - a);
                    for (int i = 0; i < i1 - i0; ++i, in += 3) {
                        turnedBlock[i][k] = in[0];
                        turnedBlock[i][k + 1] = in[1];
                        turnedBlock[i][k + 2] = in[2];
                    }
                }
                for (int i = i0; i < i1; ++i)
                    std::memcpy(bits + static_cast<std::size_t>(i) * stride + column, turnedBlock[i - i0], run);
            }
        }
    });
    target = std::move(turned);
}

namespace {

// A picture to turn, given as a tile: pixel (x, y) of the width x height picture is pixel
// ((x + shiftX) mod E, (y + shiftY) mod G) of the E x G tile, where E and G divide width and
// height. A plain picture is its own tile without a shift.
struct TiledSource {
    const Bitmap* tile;
    int width;
    int height;
    int shiftX;
    int shiftY;
};

// Rotate Angle's turn of the picture, the part from (left, top) of out width x out height,
// written to rows of `stride` bytes from `bits`.
void turnInto(std::uint8_t* bits, std::size_t stride, const TiledSource& source, int degrees, int left, int top, int outWidth,
              int outHeight)
{
    const int width = source.width;
    const int height = source.height;
    const float theta = static_cast<float>(-static_cast<long double>(degrees) * pi * (1.0L / 180.0L));
    const float sn = static_cast<float>(std::sin(static_cast<long double>(theta)));
    const float cs = static_cast<float>(std::cos(static_cast<long double>(theta)));
    const float cx = static_cast<float>(width * 0.5L);
    const float cy = static_cast<float>(height * 0.5L);

    // SX = ((x - CX) * Cs + CX) - (y - CY) * Sn and SY = ((x - CX) * Sn + CY) + (y - CY) * Cs
    // in extended precision: the column parts are the same in every row and the row parts
    // (exact products) the same in every column, so only the last step is done per pixel.
    std::vector<long double> columnX(static_cast<std::size_t>(outWidth));
    std::vector<long double> columnY(static_cast<std::size_t>(outWidth));
    for (int i = 0; i < outWidth; ++i) {
        const long double dx = (left + i) - static_cast<long double>(cx);
        columnX[static_cast<std::size_t>(i)] = dx * cs + cx;
        columnY[static_cast<std::size_t>(i)] = dx * sn + cy;
    }
    // Every one of those values is exact. With sine and cosine 0 or from 2^-7 on, each term's
    // last bit is worth at least 2^-31 and every value stays below 2^18: 49 bits, which a
    // double holds, so the sums are exact in double precision too and round to the same
    // singles.
    auto exactInDouble = [](float factor) { return factor == 0.0f || std::fabs(factor) >= 0x1p-7f; };
    const bool doubleSums = exactInDouble(sn) && exactInDouble(cs);
    std::vector<double> columnXDouble(columnX.begin(), columnX.end());
    std::vector<double> columnYDouble(columnY.begin(), columnY.end());

    // Where a column and a row of the picture lie in the tile.
    const Bitmap& tile = *source.tile;
    std::vector<int> tileColumn(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        tileColumn[static_cast<std::size_t>(x)] = 3 * ((x + source.shiftX) % tile.width());
    std::vector<const std::uint8_t*> tileRow(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        tileRow[static_cast<std::size_t>(y)] = tile.row((y + source.shiftY) % tile.height());

    forEachRow(outHeight, outWidth, [&](int j) {
        const long double dy = (top + j) - static_cast<long double>(cy);
        const long double rowX = dy * sn;
        const long double rowY = dy * cs;
        const auto rowXDouble = static_cast<double>(rowX);
        const auto rowYDouble = static_cast<double>(rowY);
        std::uint8_t* out = bits + static_cast<std::size_t>(j) * stride;
        for (int i = 0; i < outWidth; ++i, out += 3) {
            float sx, sy;
            if (doubleSums) {
                sx = static_cast<float>(columnXDouble[static_cast<std::size_t>(i)] - rowXDouble);
                sy = static_cast<float>(columnYDouble[static_cast<std::size_t>(i)] + rowYDouble);
            } else {
                sx = static_cast<float>(columnX[static_cast<std::size_t>(i)] - rowX);
                sy = static_cast<float>(columnY[static_cast<std::size_t>(i)] + rowY);
            }
            const WrappedSample column = wrappedSample(sx, width);
            const WrappedSample row = wrappedSample(sy, height);
            const std::uint8_t* row0 = tileRow[static_cast<std::size_t>(row.first)];
            const std::uint8_t* row1 = tileRow[static_cast<std::size_t>(row.second)];
            const int first = tileColumn[static_cast<std::size_t>(column.first)];
            const int second = tileColumn[static_cast<std::size_t>(column.second)];
            blendBilinear(out, row0 + first, row1 + first, row0 + second, row1 + second, column.w0, column.w1, row.w0, row.w1);
        }
    });
}

} // namespace

void rotateAngle(Bitmap& target, const Bitmap& source, int degrees)
{
    if (&target == &source) {
        rotateAngle(target, degrees);
        return;
    }
    if (source.isEmpty()) {
        target = source;
        return;
    }
    const int width = source.width();
    const int height = source.height();
    // Every pixel is written, so pixels the target shares are not copied first.
    if (target.width() != width || target.height() != height)
        target.resetForOverwrite(width, height);
    else
        target.detachForOverwrite();
    turnInto(target.mutableBits(), static_cast<std::size_t>(target.stride()), TiledSource{&source, width, height, 0, 0}, degrees, 0, 0,
             width, height);
}

void rotateAngle(Bitmap& picture, int degrees)
{
    const Bitmap source = picture;
    rotateAngle(picture, source, degrees);
}

SeamlessLayout seamlessLayout(int width, int height)
{
    const long double sine45 = std::sin(45.0L * pi / 180.0L);
    SeamlessLayout layout;
    layout.tileWidth = static_cast<int>(roundHalfEven(width * sine45));
    layout.tileHeight = static_cast<int>(roundHalfEven(height * sine45));
    layout.windowX = (2 * layout.tileWidth - width) / 2;
    layout.windowY = (2 * layout.tileHeight - height) / 2;
    return layout;
}

Bitmap seamlessTiling(const Bitmap& picture, const SeamlessLayout& layout)
{
    Bitmap tile = picture;
    bilinearResize(tile, layout.tileWidth, layout.tileHeight);
    // The 2E x 2G window at (E div 2, G div 2) of a 3 x 3 tiling, made directly: every row is
    // the tile's row shifted by half a tile and repeated.
    const int e = layout.tileWidth;
    const int g = layout.tileHeight;
    const int shiftX = e / 2;
    const int shiftY = g / 2;
    Bitmap tiled(2 * e, 2 * g);
    for (int y = 0; y < 2 * g; ++y) {
        const std::uint8_t* in = tile.row((y + shiftY) % g);
        std::uint8_t* out = tiled.row(y);
        int x = 0;
        int from = shiftX;
        while (x < 2 * e) {
            const int run = std::min(e - from, 2 * e - x);
            std::memcpy(out + 3 * x, in + 3 * from, static_cast<std::size_t>(3 * run));
            x += run;
            from = 0;
        }
    }
    return tiled;
}

void rotateSeamless(Bitmap& picture)
{
    if (picture.width() != picture.height())
        throw Error(messages::imageMustBeSquare);
    if (picture.isEmpty())
        return;
    picture = seamlessTurn(picture, seamlessLayout(picture.width(), picture.height()));
}

Bitmap seamlessTurn(const Bitmap& picture, const SeamlessLayout& layout)
{
    Bitmap tile = picture;
    bilinearResize(tile, layout.tileWidth, layout.tileHeight);
    // Only the window of the turned tiling is made, read straight from the tile.
    const int width = picture.width();
    const int height = picture.height();
    Bitmap window = Bitmap::forOverwrite(width, height);
    const TiledSource tiling{&tile, 2 * layout.tileWidth, 2 * layout.tileHeight, layout.tileWidth / 2, layout.tileHeight / 2};
    turnInto(window.mutableBits(), static_cast<std::size_t>(window.stride()), tiling, 45, layout.windowX, layout.windowY, width, height);
    return window;
}

Bitmap copyWindow(const Bitmap& source, int left, int top, int width, int height)
{
    Bitmap window(width, height);
    if (window.isEmpty())
        return window;
    const std::size_t bytes = static_cast<std::size_t>(3 * width);
    for (int y = 0; y < height; ++y)
        std::memcpy(window.row(y), source.row(top + y) + 3 * left, bytes);
    return window;
}

} // namespace cpx::effects

