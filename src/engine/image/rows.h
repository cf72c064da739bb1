#pragma once

#include "image/bitmap.h"
#include "parallel/parallel.h"

#include <cstdint>

namespace cpx {

// Rows per band when rows are handed to the threads: enough work per band to be worth a hand-
// over, few enough bands per picture to share it out evenly.
inline int rowsPerBand(int width)
{
    return width >= 4096 ? 8 : (width >= 1024 ? 32 : 128);
}

// Calls rowOf(in, out, y) for every row y of the picture, in bands spread over the threads,
// where out receives row y's new pixels and in holds its old ones; in and out are the same
// row when the picture has its pixels to itself. A picture that shares its pixels (with the
// undo snapshot or the picture on screen) gets fresh ones that the rows fill, so that its old
// pixels are read straight from where they are instead of being copied first. Every row must
// depend only on its own old row.
template <typename RowOf>
void transformRows(Bitmap& picture, RowOf rowOf)
{
    if (picture.isEmpty())
        return;
    Bitmap before;
    if (picture.sharesPixels()) {
        before = picture;
        picture.detachForOverwrite();
    }
    const Bitmap& source = before.isEmpty() ? picture : before;
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    parallel::forBands(picture.height(), rowsPerBand(picture.width()), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rowOf(source.row(y), bits + static_cast<std::size_t>(y) * stride, y);
    });
}

// Calls rowOf(y) for every row in bands spread over the threads; the rows must not depend on
// one another.
template <typename RowOf>
void forEachRow(int height, int width, RowOf rowOf)
{
    parallel::forBands(height, rowsPerBand(width), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rowOf(y);
    });
}

} // namespace cpx
