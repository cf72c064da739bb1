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

// A picture about to be rewritten row by row, each row from its own old row: in(y) is the old
// row and out(y) the row to write, the same row when the picture has its pixels to itself. A
// picture that shares its pixels (with the undo snapshot or the picture on screen) gets fresh
// ones instead, so that its old pixels are read where they are instead of being copied first.
class RowRewrite {
public:
    explicit RowRewrite(Bitmap& picture)
    {
        if (picture.sharesPixels()) {
            m_before = picture;
            picture.detachForOverwrite();
        }
        m_source = m_before.isEmpty() ? &picture : &m_before;
        m_bits = picture.mutableBits();
        m_stride = static_cast<std::size_t>(picture.stride());
    }

    const std::uint8_t* in(int y) const { return m_source->row(y); }
    std::uint8_t* out(int y) const { return m_bits + static_cast<std::size_t>(y) * m_stride; }

private:
    Bitmap m_before;
    const Bitmap* m_source = nullptr;
    std::uint8_t* m_bits = nullptr;
    std::size_t m_stride = 0;
};

// Calls rowOf(in, out, y) for every row y of the picture, in bands spread over the threads,
// where out receives row y's new pixels and in holds its old ones (see RowRewrite). Every row
// must depend only on its own old row.
template <typename RowOf>
void transformRows(Bitmap& picture, RowOf rowOf)
{
    if (picture.isEmpty())
        return;
    const RowRewrite rows(picture);
    parallel::forBands(picture.height(), rowsPerBand(picture.width()), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            rowOf(rows.in(y), rows.out(y), y);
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
