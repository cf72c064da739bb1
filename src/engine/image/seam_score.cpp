#include "image/seam_score.h"

#include "image/rows.h"
#include "numeric/numeric.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpx {

namespace {

// Boundaries this close to the seam are left out of the picture's own: a seam's artefacts
// spill over a few lines.
constexpr int margin = 8;
constexpr int bandReach = 4;
constexpr int foldReach = 4;
constexpr int foldSamples = 32;

// The pairs of lines (offsets from boundary b, between lines b - 1 and b) a fold compares:
// mirrored about the boundary (distance 1 is the step itself), about line b and about line
// b - 1.
struct FoldPair {
    int first;
    int second;
    int kind;
};
constexpr int foldKinds = 3;
constexpr std::array<FoldPair, 11> foldPairs{{{-2, 1, 0}, {-3, 2, 0}, {-4, 3, 0},
                                               {-1, 1, 1}, {-2, 2, 1}, {-3, 3, 1}, {-4, 4, 1},
                                               {-2, 0, 2}, {-3, 1, 2}, {-4, 2, 2}, {-5, 3, 2}}};
constexpr std::array<int, foldKinds> pairsOfKind{3, 4, 4};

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


// The boundaries a direction of n lines is judged by: those at least `margin` from the seam,
// else all but the seam.
std::vector<int> innerBoundaries(int n)
{
    std::vector<int> inner;
    for (int b = margin; b <= n - margin; ++b)
        inner.push_back(b);
    if (inner.empty())
        for (int b = 1; b < n; ++b)
            inner.push_back(b);
    return inner;
}

std::vector<int> foldSampleOf(const std::vector<int>& inner)
{
    if (inner.size() <= foldSamples)
        return inner;
    std::vector<int> sample;
    for (std::size_t i = 0; i < foldSamples; ++i)
        sample.push_back(inner[i * (inner.size() - 1) / (foldSamples - 1)]);
    return sample;
}

// One direction's sums over the other direction, per boundary: the step at every boundary, the
// fold pairs at the seam and the sampled ones (the seam first).
struct DirectionSums {
    std::vector<std::uint64_t> step;
    std::vector<int> folded;
    std::vector<std::array<std::uint64_t, foldPairs.size()>> fold;

    void add(const DirectionSums& other)
    {
        for (std::size_t i = 0; i < step.size(); ++i)
            step[i] += other.step[i];
        for (std::size_t i = 0; i < fold.size(); ++i)
            for (std::size_t k = 0; k < foldPairs.size(); ++k)
                fold[i][k] += other.fold[i][k];
    }
};

DirectionSums emptySums(int n)
{
    DirectionSums sums;
    sums.step.assign(static_cast<std::size_t>(n), 0);
    sums.folded.push_back(0);
    for (int b : foldSampleOf(innerBoundaries(n)))
        sums.folded.push_back(b);
    sums.fold.assign(sums.folded.size(), {});
    return sums;
}

double percentile(std::vector<double> values, double q)
{
    const std::size_t at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// How far the seam's value lies outside the picture's own 5th to 95th percentile, in units of
// their median (or of `fallback` where the median is 0).
double outside(double seam, const std::vector<double>& inner, double fallback, bool onlyBelow)
{
    const double low = percentile(inner, 0.05);
    const double high = percentile(inner, 0.95);
    const double median = percentile(inner, 0.5);
    const double unit = median > 0 ? median : fallback;
    const double distance = std::max({0.0, low - seam, onlyBelow ? 0.0 : seam - high});
    return distance > 0 && unit > 0 ? distance / unit : 0;
}

// The step, band and fold parts of one direction; `count` is the number of values each
// boundary's sum holds.
double directionScore(const DirectionSums& sums, double count, double fallback)
{
    const int n = static_cast<int>(sums.step.size());
    if (n < 2)
        return 0;
    std::vector<double> step(sums.step.size());
    for (std::size_t b = 0; b < step.size(); ++b)
        step[b] = static_cast<double>(sums.step[b]) / count;
    auto band = [&](int b) {
        double total = 0;
        for (int j = 1; j <= bandReach; ++j)
            total += step[static_cast<std::size_t>(wrapInto(b - j, n))] + step[static_cast<std::size_t>(wrapInto(b + j, n))];
        return total / (2 * bandReach);
    };
    auto fold = [&](std::size_t i) {
        std::array<double, foldKinds> kinds{};
        for (std::size_t k = 0; k < foldPairs.size(); ++k)
            kinds[static_cast<std::size_t>(foldPairs[k].kind)] += static_cast<double>(sums.fold[i][k]);
        double nearest = kinds[0] / pairsOfKind[0];
        for (std::size_t kind = 1; kind < foldKinds; ++kind)
            nearest = std::min(nearest, kinds[kind] / pairsOfKind[kind]);
        return nearest / count;
    };
    std::vector<double> innerStep, innerBand, innerFold;
    for (int b : innerBoundaries(n)) {
        innerStep.push_back(step[static_cast<std::size_t>(b)]);
        innerBand.push_back(band(b));
    }
    for (std::size_t i = 1; i < sums.folded.size(); ++i)
        innerFold.push_back(fold(i));
    return outside(step[0], innerStep, fallback, false) + outside(band(0), innerBand, fallback, false)
         + outside(fold(0), innerFold, fallback, true);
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

    // Column boundaries are summed over each band's rows and then added up; a row boundary is
    // its own pair of rows, so each is filled by the band that holds its lower row.
    DirectionSums columns = emptySums(width);
    DirectionSums rows = emptySums(height);
    std::vector<int> rowFoldIndex(static_cast<std::size_t>(height), -1);
    for (std::size_t i = 0; i < rows.folded.size(); ++i)
        rowFoldIndex[static_cast<std::size_t>(rows.folded[i])] = static_cast<int>(i);
    std::mutex adding;
    parallel::forBands(height, rowsPerBand(width), [&](int begin, int end) {
        if (abandoned.load(std::memory_order_relaxed))
            return;
        DirectionSums band = emptySums(width);
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* row = picture.row(y);
            const std::uint8_t* left = row + rowBytes - 3;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
                band.step[static_cast<std::size_t>(x)] +=
                    static_cast<std::uint64_t>(std::abs(p[0] - left[0]) + std::abs(p[1] - left[1]) + std::abs(p[2] - left[2]));
                left = p;
            }
            for (std::size_t i = 0; i < band.folded.size(); ++i) {
                for (std::size_t k = 0; k < foldPairs.size(); ++k) {
                    const std::uint8_t* a = row + 3 * static_cast<std::size_t>(wrapInto(band.folded[i] + foldPairs[k].first, width));
                    const std::uint8_t* b = row + 3 * static_cast<std::size_t>(wrapInto(band.folded[i] + foldPairs[k].second, width));
                    band.fold[i][k] += static_cast<std::uint64_t>(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
                }
            }
            rows.step[static_cast<std::size_t>(y)] = sumOfAbsoluteDifferences(row, picture.row(wrapInto(y - 1, height)), rowBytes);
            if (const int i = rowFoldIndex[static_cast<std::size_t>(y)]; i >= 0) {
                for (std::size_t k = 0; k < foldPairs.size(); ++k)
                    rows.fold[static_cast<std::size_t>(i)][k] = sumOfAbsoluteDifferences(
                        picture.row(wrapInto(y + foldPairs[k].first, height)), picture.row(wrapInto(y + foldPairs[k].second, height)), rowBytes);
            }
        }
        const std::lock_guard lock(adding);
        columns.add(band);
    });
    if (abandoned.load())
        return std::nullopt;

    // The unit where a measure's median is 0: the mean step between inner neighbours of both
    // directions.
    std::uint64_t innerTotal = 0;
    double innerCount = 0;
    if (width > 1)
        for (int b = 1; b < width; ++b, innerCount += 3.0 * height)
            innerTotal += columns.step[static_cast<std::size_t>(b)];
    if (height > 1)
        for (int b = 1; b < height; ++b, innerCount += 3.0 * width)
            innerTotal += rows.step[static_cast<std::size_t>(b)];
    if (innerTotal == 0)
        return 0;
    const double fallback = static_cast<double>(innerTotal) / innerCount;
    return directionScore(columns, 3.0 * height, fallback) + directionScore(rows, 3.0 * width, fallback);
}

} // namespace cpx
