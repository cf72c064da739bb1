#include "image/seam_score.h"

#include "image/rows.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpx {

namespace {

// The sum of |a[i] - b[i]| over n bytes.
std::uint64_t sumOfAbsoluteDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::uint64_t sum = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // psadbw sums sixteen differences into two 16-bit halves; 64-bit lanes hold any row.
    __m128i lanes = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(x, y));
    }
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes))
        + static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
#endif
    for (; i < n; ++i)
        sum += static_cast<std::uint64_t>(std::abs(a[i] - b[i]));
    return sum;
}

} // namespace

double seamScore(const Bitmap& picture)
{
    const std::atomic<bool> never{false};
    return *seamScore(picture, never);
}

std::optional<double> seamScore(const Bitmap& picture, const std::atomic<bool>& abandoned)
{
    if (picture.isEmpty())
        return 0;
    const int width = picture.width();
    const int height = picture.height();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);

    // Each row gives its differences across itself and to the row below; the seam across the
    // columns is three bytes a row, the one across the rows a single pair of rows.
    std::atomic<std::uint64_t> insideTotal{0};
    std::atomic<std::uint64_t> columnSeamTotal{0};
    parallel::forBands(height, rowsPerBand(width), [&](int begin, int end) {
        if (abandoned.load(std::memory_order_relaxed))
            return;
        std::uint64_t inside = 0;
        std::uint64_t columnSeam = 0;
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* row = picture.row(y);
            inside += sumOfAbsoluteDifferences(row + 3, row, rowBytes - 3);
            if (y + 1 < height)
                inside += sumOfAbsoluteDifferences(picture.row(y + 1), row, rowBytes);
            columnSeam += sumOfAbsoluteDifferences(row + rowBytes - 3, row, 3);
        }
        insideTotal.fetch_add(inside, std::memory_order_relaxed);
        columnSeamTotal.fetch_add(columnSeam, std::memory_order_relaxed);
    });
    const std::uint64_t rowSeam = sumOfAbsoluteDifferences(picture.row(height - 1), picture.row(0), rowBytes);

    if (abandoned.load())
        return std::nullopt;
    const std::uint64_t inside = insideTotal.load();
    if (inside == 0)
        return 0;
    const double w = width;
    const double h = height;
    const double seamCount = 3 * (w + h);
    const double insideCount = 3 * ((w - 1) * h + w * (h - 1));
    const double seamMean = static_cast<double>(columnSeamTotal.load() + rowSeam) / seamCount;
    const double insideMean = static_cast<double>(inside) / insideCount;
    return seamMean / insideMean;
}

} // namespace cpx
