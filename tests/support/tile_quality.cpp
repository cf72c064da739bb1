/*
 * Scores how well a repeating tile made from a photo hides its wrap-around seams, with four
 * measures that measure gathers. The first is how far the seam's colour jump stands out among the
 * tile's inner neighbour differences. The second compares gradient energy near the edges with the
 * interior. The third asks whether the tile is mirrored across its seams more than the photo is
 * across any inner axis. The fourth asks how far the tile's windows, the seam-crossing ones apart,
 * lie from their nearest match among the photo's windows. PhotoWindows is built once per photo,
 * projecting its windows onto principal axes of a sample and building a k-d tree over them;
 * queries prune only windows provably farther, so the nearest distance found is exact.
 */
#include "tile_quality.h"

#include "parallel/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace cpx::tilequality {

namespace {

// Each window is stored as windowSide rows of windowSide RGB pixels, so this is its number of byte
// values.
constexpr int windowValues = windowSide * windowSide * 3;
// Enough axes to drop nearly every far window before its exact distance is needed.
constexpr int axisCount = 32;
// Ranges of at most this many entries become leaves and are scanned one by one instead of split
// further.
constexpr int leafSize = 12;

// A true modulo for negative values too, so windows and neighbours wrap round the tile: wrap(-1,
// 10) gives -1 % 10 = -1, then 9.
int wrap(int value, int size)
{
    const int r = value % size;
    return r < 0 ? r + size : r;
}

// Pixels are packed RGB, three bytes each, so channel c of column x sits at byte 3x + c of the
// row.
int channel(const Bitmap& picture, int x, int y, int c) { return picture.row(y)[3 * x + c]; }

// The value at fraction q of the sorted values, interpolating between neighbours.
double quantile(std::vector<double> values, double q)
{
    // Empty input gives 0, so callers with no seam windows still get a number.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With four sorted values and q = 0.5, at = 1.5, low = 1 and high = 2, so the result is
    // halfway between the second and third values. The vector is taken by value, so sorting leaves
    // the caller's copy untouched.
    const double at = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(at));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

// Mean absolute difference of columns x0 and x1 over all rows and channels.
double columnDifference(const Bitmap& picture, int x0, int x1)
{
    std::int64_t sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* row = picture.row(y);
        for (int c = 0; c < 3; ++c)
            sum += std::abs(row[3 * x0 + c] - row[3 * x1 + c]);
    }
    // The sum is divided by 3·height, the number of channel differences taken, so the result is a
    // mean in the range 0 to 255.
    return static_cast<double>(sum) / (3.0 * picture.height());
}

// Mean absolute difference of rows y0 and y1 over all columns and channels, the row counterpart of
// columnDifference.
double rowDifference(const Bitmap& picture, int y0, int y1)
{
    std::int64_t sum = 0;
    const std::uint8_t* a = picture.row(y0);
    const std::uint8_t* b = picture.row(y1);
    for (int i = 0; i < 3 * picture.width(); ++i)
        sum += std::abs(a[i] - b[i]);
    return static_cast<double>(sum) / (3.0 * picture.width());
}

// Running sums for the Pearson correlation of paired values, so pairs can be streamed in without
// being stored.
struct PairSums {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    void add(double a, double b)
    {
        sa += a;
        sb += b;
        saa += a * a;
        sbb += b * b;
        sab += a * b;
        n += 1;
    }
    double correlation() const
    {
        // These are n times the covariance and variances. The factor n cancels in the ratio below.
        const double cov = sab - sa * sb / n;
        const double va = saa - sa * sa / n;
        const double vb = sbb - sb * sb / n;
        // If either side does not vary, there is no correlation to speak of and 0 is returned
        // instead of dividing by zero.
        return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
    }
};

// Throws std::invalid_argument naming the measure when either side of the picture is below
// `least`.
void requireSize(const Bitmap& picture, int least, const char* what)
{
    if (picture.width() < least || picture.height() < least)
        throw std::invalid_argument(std::string(what) + ": picture too small");
}

} // namespace

// A mid-rank percentile: values below count fully, equal ones by half. For 2 among {1, 2, 3, 4},
// below = 1 + 0.5, giving 37.5. An empty list gives 0.
double percentileOf(double value, const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    double below = 0;
    for (double v : values)
        below += v < value ? 1.0 : v == value ? 0.5 : 0.0;
    return 100.0 * below / static_cast<double>(values.size());
}

// One difference for each pair of adjacent columns, width − 1 in all, none of them across the
// wrap.
std::vector<double> innerColumnDifferences(const Bitmap& tile)
{
    std::vector<double> differences;
    for (int x = 0; x + 1 < tile.width(); ++x)
        differences.push_back(columnDifference(tile, x, x + 1));
    return differences;
}

std::vector<double> innerRowDifferences(const Bitmap& tile)
{
    std::vector<double> differences;
    for (int y = 0; y + 1 < tile.height(); ++y)
        differences.push_back(rowDifference(tile, y, y + 1));
    return differences;
}

// The wrap-around seam pairs the last column with the first, and the last row with the first. Its
// difference is placed among the inner differences as a percentile, so a seam that looks like an
// ordinary neighbour step lands near the middle.
SeamFigures seamVisibility(const Bitmap& tile)
{
    // At least three columns and rows, so each inner list holds at least two differences to rank
    // against.
    requireSize(tile, 3, "seam visibility");
    SeamFigures figures;
    figures.columnSeam = columnDifference(tile, tile.width() - 1, 0);
    figures.rowSeam = rowDifference(tile, tile.height() - 1, 0);
    figures.columnPercentile = percentileOf(figures.columnSeam, innerColumnDifferences(tile));
    figures.rowPercentile = percentileOf(figures.rowSeam, innerRowDifferences(tile));
    return figures;
}

// Ratio of mean gradient energy in pixels within `band` of any edge to that of all other pixels.
// Central differences wrap round, so the seam's jump shows up as energy in the near band. A ratio
// near 1 means the edges are no busier than the interior.
double seamGradientRatio(const Bitmap& tile, int band)
{
    const int w = tile.width();
    const int h = tile.height();
    // 2·band + 1 guarantees at least one pixel outside the near band: at width 2·band + 1, column
    // band has min(band, band) = band, which is not below band. This keeps restCount above zero.
    requireSize(tile, 2 * band + 1, "gradient ratio");
    double nearSum = 0, restSum = 0;
    std::int64_t nearCount = 0, restCount = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* up = tile.row(wrap(y - 1, h));
        const std::uint8_t* row = tile.row(y);
        const std::uint8_t* down = tile.row(wrap(y + 1, h));
        // A row is near when it is within band of the top or the bottom edge.
        const bool nearRow = std::min(y, h - 1 - y) < band;
        for (int x = 0; x < w; ++x) {
            const int left = 3 * wrap(x - 1, w);
            const int right = 3 * wrap(x + 1, w);
            std::int64_t energy = 0;
            for (int c = 0; c < 3; ++c) {
                const int gx = row[right + c] - row[left + c];
                const int gy = down[3 * x + c] - up[3 * x + c];
                energy += gx * gx + gy * gy;
            }
            if (nearRow || std::min(x, w - 1 - x) < band) {
                nearSum += static_cast<double>(energy);
                ++nearCount;
            } else {
                restSum += static_cast<double>(energy);
                ++restCount;
            }
        }
    }
    // A flat interior gives rest = 0, and the ratio is then reported as 0 rather than infinity.
    const double rest = restSum / static_cast<double>(restCount);
    return rest > 0 ? (nearSum / static_cast<double>(nearCount)) / rest : 0.0;
}

// Correlates the `band` columns left of the line between columns axis − 1 and axis with their
// mirror images on the right. Column axis − 1 − j is paired with axis + j. At axis 0 the left side
// wraps to the last columns, measuring a mirror across the seam.
double columnMirrorCorrelation(const Bitmap& picture, int axis, int band)
{
    const int w = picture.width();
    PairSums sums;
    for (int y = 0; y < picture.height(); ++y)
        for (int j = 0; j < band; ++j) {
            const int a = wrap(axis - 1 - j, w);
            const int b = wrap(axis + j, w);
            for (int c = 0; c < 3; ++c)
                sums.add(channel(picture, a, y, c), channel(picture, b, y, c));
        }
    return sums.correlation();
}

// The row counterpart of columnMirrorCorrelation, pairing row axis − 1 − j with row axis + j.
double rowMirrorCorrelation(const Bitmap& picture, int axis, int band)
{
    const int h = picture.height();
    PairSums sums;
    for (int j = 0; j < band; ++j) {
        const std::uint8_t* a = picture.row(wrap(axis - 1 - j, h));
        const std::uint8_t* b = picture.row(wrap(axis + j, h));
        for (int i = 0; i < 3 * picture.width(); ++i)
            sums.add(a[i], b[i]);
    }
    return sums.correlation();
}

// Only axes with band columns on both sides inside the picture are used, so none wraps. At width
// 10 and band 3, axes 3 to 7 are taken, and axis 7 pairs columns 6, 5, 4 with 7, 8, 9.
std::vector<double> innerColumnMirrors(const Bitmap& picture, int band)
{
    std::vector<double> correlations;
    for (int axis = band; axis <= picture.width() - band; ++axis)
        correlations.push_back(columnMirrorCorrelation(picture, axis, band));
    return correlations;
}

std::vector<double> innerRowMirrors(const Bitmap& picture, int band)
{
    std::vector<double> correlations;
    for (int axis = band; axis <= picture.height() - band; ++axis)
        correlations.push_back(rowMirrorCorrelation(picture, axis, band));
    return correlations;
}

// Compares how strongly the tile mirrors itself across its seams with the range of mirror
// correlations across the photo's inner axes.
MirrorFigures mirrorSymmetry(const Bitmap& tile, const Bitmap& photo, int band)
{
    // 2·band columns let the two sides of the seam mirror stay disjoint. Column band − 1 − j …
    // wraps to w − 1 − j ≥ band, while b = j < band.
    requireSize(tile, 2 * band, "mirror symmetry");
    // 2·band + 1 gives at least two inner axes, so the lists below are never empty when
    // max_element is taken.
    requireSize(photo, 2 * band + 1, "mirror symmetry");
    MirrorFigures figures;
    figures.columnSeam = columnMirrorCorrelation(tile, 0, band);
    figures.rowSeam = rowMirrorCorrelation(tile, 0, band);
    const std::vector<double> columns = innerColumnMirrors(photo, band);
    const std::vector<double> rows = innerRowMirrors(photo, band);
    figures.columnPercentile = percentileOf(figures.columnSeam, columns);
    figures.rowPercentile = percentileOf(figures.rowSeam, rows);
    figures.photoColumnMedian = quantile(columns, 0.5);
    figures.photoRowMedian = quantile(rows, 0.5);
    figures.photoColumnHighest = *std::max_element(columns.begin(), columns.end());
    figures.photoRowHighest = *std::max_element(rows.begin(), rows.end());
    return figures;
}

// ---------------------------------------------------------------------------------------------

struct PhotoWindows::Data {
    // The photo is held by value, so exact can read its windows after the caller's bitmap is gone.
    Bitmap photo;
    // Mean per-channel standard deviation of the photo, used to make window distances independent
    // of its contrast.
    double deviation = 0;
    std::array<double, windowValues> mean{};
    // Orthonormal principal directions of the window sample, axisCount of them, each windowValues
    // long.
    std::vector<std::array<double, windowValues>> axes;
    // A window's coordinates on the axes, and the length of the rest of it.
    struct Point {
        std::array<float, axisCount> at;
        float rest;
    };
    struct Entry {
        Point point;
        std::int32_t x, y;
    };
    // A k-d tree over the points (the rest's length as one more coordinate): node i splits
    // entries [begin, end) at its middle by coordinate `dimension`; leaves hold few entries.
    std::vector<Entry> entries;
    struct Node {
        std::int32_t begin, end;
        std::int32_t dimension; // -1 for a leaf
        float split;
        std::int32_t low, high; // children
    };
    // Nodes are appended in pre-order, so the root is always node 0.
    std::vector<Node> nodes;

    // Coordinates 0 to axisCount − 1 are the axis projections. Index axisCount is the rest's
    // length, giving the tree axisCount + 1 dimensions.
    static float coordinate(const Point& point, int dimension) { return dimension < axisCount ? point.at[static_cast<std::size_t>(dimension)] : point.rest; }

    // Builds the subtree over entries[begin, end) and returns its node index. A single photo
    // window gives one leaf as the root.
    std::int32_t build(std::int32_t begin, std::int32_t end)
    {
        // Children are pushed onto nodes during the recursion, which may reallocate it. So the
        // node is filled in by index afterwards, not through a reference taken now.
        const auto index = static_cast<std::int32_t>(nodes.size());
        nodes.push_back({begin, end, -1, 0.0f, -1, -1});
        if (end - begin <= leafSize)
            return index;
        int widest = 0;
        float widestSpread = -1;
        // Splits on whichever of all axisCount + 1 dimensions spreads the entries widest, which
        // shrinks cells fastest.
        for (int k = 0; k <= axisCount; ++k) {
            float lowest = std::numeric_limits<float>::max();
            float highest = std::numeric_limits<float>::lowest();
            for (std::int32_t i = begin; i < end; ++i) {
                const float v = coordinate(entries[static_cast<std::size_t>(i)].point, k);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            if (highest - lowest > widestSpread) {
                widestSpread = highest - lowest;
                widest = k;
            }
        }
        const std::int32_t middle = begin + (end - begin) / 2;
        std::nth_element(entries.begin() + begin, entries.begin() + middle, entries.begin() + end, [widest](const Entry& a, const Entry& b) {
            const float va = coordinate(a.point, widest);
            const float vb = coordinate(b.point, widest);
            // Ties are broken by position, so the same photo always yields the same tree.
            return va != vb ? va < vb : a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        // After nth_element, entries before middle are no greater than split on that dimension,
        // and entries from middle on are no smaller.
        const float split = coordinate(entries[static_cast<std::size_t>(middle)].point, widest);
        const std::int32_t low = build(begin, middle);
        const std::int32_t high = build(middle, end);
        nodes[static_cast<std::size_t>(index)].dimension = widest;
        nodes[static_cast<std::size_t>(index)].split = split;
        nodes[static_cast<std::size_t>(index)].low = low;
        nodes[static_cast<std::size_t>(index)].high = high;
        return index;
    }

    // Coordinates wrap, so a tile window starting near the right or bottom edge continues from the
    // opposite side as it would on a tiled wall. Photo windows never wrap, since they start at
    // most windowSide − 1 before the edge.
    void gather(const Bitmap& picture, int x, int y, std::array<int, windowValues>& values) const
    {
        int i = 0;
        for (int r = 0; r < windowSide; ++r) {
            const std::uint8_t* row = picture.row(wrap(y + r, picture.height()));
            for (int c = 0; c < windowSide; ++c) {
                const std::uint8_t* pixel = row + 3 * wrap(x + c, picture.width());
                values[i++] = pixel[0];
                values[i++] = pixel[1];
                values[i++] = pixel[2];
            }
        }
    }

    // Centres the window on the sample mean and takes its coordinate on each axis.
    Point project(const std::array<int, windowValues>& values) const
    {
        std::array<double, windowValues> centred;
        double length = 0;
        for (int i = 0; i < windowValues; ++i) {
            centred[i] = values[i] - mean[i];
            length += centred[i] * centred[i];
        }
        Point point{};
        for (int k = 0; k < axisCount; ++k) {
            double sum = 0;
            for (int i = 0; i < windowValues; ++i)
                sum += centred[i] * axes[k][i];
            point.at[k] = static_cast<float>(sum);
            // The axes are orthonormal, so removing each projection's square leaves the squared
            // length of the part no axis covers.
            length -= sum * sum;
        }
        // Rounding can make that remainder slightly negative, so it is clamped at 0 before the
        // root.
        point.rest = static_cast<float>(std::sqrt(std::max(length, 0.0)));
        return point;
    }

    // The exact distance to the photo's window at (x, y), or something above `limit` as soon
    // as it is sure to exceed it.
    std::int64_t exact(const std::array<int, windowValues>& query, int x, int y, std::int64_t limit) const
    {
        std::int64_t sum = 0;
        int i = 0;
        for (int r = 0; r < windowSide; ++r) {
            // Photo windows lie wholly inside the photo, so rows and columns are read without
            // wrapping.
            const std::uint8_t* row = photo.row(y + r) + 3 * x;
            for (int k = 0; k < 3 * windowSide; ++k, ++i) {
                const int d = query[i] - row[k];
                sum += d * d;
            }
            // The check is made once a row. A sum returned early already exceeds limit, and the
            // caller only keeps results below it.
            if (sum > limit)
                return sum;
        }
        return sum;
    }
};

// Requires the photo to hold at least one window. Then summarises its contrast, finds principal
// axes of a sample of windows, projects every window and builds the tree. The tree must be built
// last, since it reorders entries that the parallel fill addresses by position.
PhotoWindows::PhotoWindows(const Bitmap& photo)
    : m_data(std::make_unique<Data>())
{
    requireSize(photo, windowSide, "photo windows");
    Data& d = *m_data;
    d.photo = photo;
    // Window positions that fit without wrapping: a photo exactly windowSide wide gives one
    // column.
    const int columns = photo.width() - windowSide + 1;
    const int rows = photo.height() - windowSide + 1;

    double channelSum[3] = {0, 0, 0};
    double channelSquares[3] = {0, 0, 0};
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const double v = channel(photo, x, y, c);
                channelSum[c] += v;
                channelSquares[c] += v * v;
            }
    const double pixels = static_cast<double>(photo.width()) * photo.height();
    double variance = 0;
    for (int c = 0; c < 3; ++c)
        variance += channelSquares[c] / pixels - (channelSum[c] / pixels) * (channelSum[c] / pixels);
    // The floor keeps the deviation above zero, so a flat photo does not make nearestDistance
    // divide by zero.
    d.deviation = std::sqrt(std::max(variance / 3.0, 1e-12));

    // The principal axes of a sample of windows; they only make the search fast, any
    // orthonormal axes keep it exact.
    const int sampleStep = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(columns) * rows / 20000.0)));
    // sampleStep aims at about 20,000 sampled windows. With 1,000,000 positions, sqrt(50) ≈ 7.07
    // gives a step of 7, about 143 × 143 windows.
    std::vector<std::array<int, windowValues>> sample;
    for (int y = 0; y < rows; y += sampleStep)
        for (int x = 0; x < columns; x += sampleStep) {
            sample.emplace_back();
            d.gather(photo, x, y, sample.back());
        }
    for (const auto& values : sample)
        for (int i = 0; i < windowValues; ++i)
            d.mean[i] += values[i];
    for (double& m : d.mean)
        m /= static_cast<double>(sample.size());
    // Only the upper triangle is summed, then mirrored below. The sums are not divided by the
    // sample count, since scaling does not change the eigenvectors.
    std::vector<double> covariance(windowValues * windowValues, 0.0);
    {
        std::vector<double> centred(windowValues);
        for (const auto& values : sample) {
            for (int i = 0; i < windowValues; ++i)
                centred[i] = values[i] - d.mean[i];
            for (int i = 0; i < windowValues; ++i) {
                double* line = &covariance[static_cast<std::size_t>(i) * windowValues];
                const double ci = centred[i];
                for (int j = i; j < windowValues; ++j)
                    line[j] += ci * centred[j];
            }
        }
        for (int i = 0; i < windowValues; ++i)
            for (int j = 0; j < i; ++j)
                covariance[static_cast<std::size_t>(i) * windowValues + j] = covariance[static_cast<std::size_t>(j) * windowValues + i];
    }
    for (int k = 0; k < axisCount; ++k) {
        std::array<double, windowValues> v;
        for (int i = 0; i < windowValues; ++i)
            v[i] = 1.0 + ((i * 7 + k * 13) % 11) * 0.1;
        // Power iteration: repeated multiplication by the covariance turns v towards the largest
        // remaining principal direction.
        for (int iteration = 0; iteration < 60; ++iteration) {
            std::array<double, windowValues> next{};
            for (int i = 0; i < windowValues; ++i) {
                const double* line = &covariance[static_cast<std::size_t>(i) * windowValues];
                double sum = 0;
                for (int j = 0; j < windowValues; ++j)
                    sum += line[j] * v[j];
                next[i] = sum;
            }
            // Removes the parts along axes already found, so each new axis converges to the next
            // direction and stays orthogonal to the earlier ones.
            for (const auto& axis : d.axes) {
                double dot = 0;
                for (int i = 0; i < windowValues; ++i)
                    dot += next[i] * axis[i];
                for (int i = 0; i < windowValues; ++i)
                    next[i] -= dot * axis[i];
            }
            double norm = 0;
            for (double x : next)
                norm += x * x;
            norm = std::sqrt(norm);
            // A near-zero product means the covariance has no variance left outside the earlier
            // axes.
            if (norm < 1e-9) {
                // A flat photo: any direction orthogonal to the others will do.
                next = {};
                next[static_cast<std::size_t>(k)] = 1.0;
                for (const auto& axis : d.axes) {
                    double dot = axis[static_cast<std::size_t>(k)];
                    for (int i = 0; i < windowValues; ++i)
                        next[i] -= dot * axis[i];
                }
                norm = 0;
                for (double x : next)
                    norm += x * x;
                norm = std::sqrt(norm);
            }
            for (int i = 0; i < windowValues; ++i)
                v[i] = next[i] / norm;
        }
        d.axes.push_back(v);
    }

    // Entries start out in row-major order so each worker writes only its own rows' slots.
    d.entries.resize(static_cast<std::size_t>(columns) * rows);
    // The work is split by rows; gather and project only read shared data, so the bands can run at
    // once.
    parallel::forBands(rows, 4, [&](int begin, int end) {
        std::array<int, windowValues> values;
        for (int y = begin; y < end; ++y)
            for (int x = 0; x < columns; ++x) {
                d.gather(photo, x, y, values);
                Data::Entry& entry = d.entries[static_cast<std::size_t>(y) * columns + x];
                entry.point = d.project(values);
                entry.x = x;
                entry.y = y;
            }
    });
    // Built only after every entry is filled, since build reorders entries across the whole range.
    d.build(0, static_cast<std::int32_t>(d.entries.size()));
}

PhotoWindows::~PhotoWindows() = default;

double PhotoWindows::deviation() const { return m_data->deviation; }

// Returns the smallest sum of squared byte differences between the tile's window at (x, y),
// wrapping round the tile, and any photo window.
std::int64_t PhotoWindows::nearestSquaredDistance(const Bitmap& tile, int x, int y) const
{
    const Data& d = *m_data;
    std::array<int, windowValues> query;
    d.gather(tile, x, y, query);
    const Data::Point point = d.project(query);
    const std::array<float, axisCount>& at = point.at;

    // best holds the nearest exact distance so far, and bound is the pruning limit derived from
    // it. With both unset, the first window reached is always measured exactly.
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    double bound = std::numeric_limits<double>::infinity();
    const auto consider = [&](const Data::Entry& entry) {
        // The rests lie in the space the axes leave out, so their lengths' difference bounds
        // the distance there.
        const double restDiff = static_cast<double>(entry.point.rest) - point.rest;
        double lower = restDiff * restDiff;
        if (lower > bound)
            return;
        for (int k = 0; k < axisCount; ++k) {
            const double diff = static_cast<double>(entry.point.at[k]) - at[k];
            lower += diff * diff;
            if (lower > bound)
                return;
        }
        // best is the limit, so exact may stop early, and then its result is never smaller than
        // best.
        const std::int64_t distance = d.exact(query, entry.x, entry.y, best);
        if (distance < best) {
            best = distance;
            // The projections are floats: keep a margin for their rounding so that no window
            // is dropped that could still be the nearest.
            bound = static_cast<double>(best) * 1.001 + 4.0;
        }
    };

    // Nearer child first; the farther one only while the cell can still hold a window within
    // the bound (the cell's distance grows by one coordinate's offset at a time).
    std::array<double, axisCount + 1> offsets{};
    // cellDistance is a lower bound on the squared distance from the query point to any point in
    // the node's cell. It is the sum of squared offsets, one per dimension along which the path
    // left the query's side.
    const auto search = [&](auto& self, std::int32_t index, double cellDistance) -> void {
        const Data::Node& node = d.nodes[static_cast<std::size_t>(index)];
        if (node.dimension < 0) {
            for (std::int32_t i = node.begin; i < node.end; ++i)
                consider(d.entries[static_cast<std::size_t>(i)]);
            return;
        }
        const double diff = static_cast<double>(Data::coordinate(point, node.dimension)) - node.split;
        // A query lying exactly on the split goes to the high child first, where the middle entry
        // sits.
        const std::int32_t nearer = diff < 0 ? node.low : node.high;
        const std::int32_t farther = diff < 0 ? node.high : node.low;
        self(self, nearer, cellDistance);
        // Only the latest offset on a dimension counts, since deeper splits on the same dimension
        // lie nearer to the query than earlier ones. So the old offset is swapped for diff, then
        // restored on return.
        double& offset = offsets[static_cast<std::size_t>(node.dimension)];
        const double before = offset;
        const double farDistance = cellDistance - before * before + diff * diff;
        if (farDistance <= bound) {
            offset = diff;
            self(self, farther, farDistance);
            offset = before;
        }
    };
    search(search, 0, 0.0);
    return best;
}

// Root mean squared difference per value, in units of the photo's deviation. A squared distance of
// 100·windowValues gives 10, and with deviation 20 the result is 0.5.
double PhotoWindows::nearestDistance(const Bitmap& tile, int x, int y) const
{
    const double squared = static_cast<double>(nearestSquaredDistance(tile, x, y));
    return std::sqrt(squared / windowValues) / m_data->deviation;
}

WindowFigures windowDistances(const Bitmap& tile, const PhotoWindows& photo, int stride)
{
    requireSize(tile, windowSide, "window distances");
    const int w = tile.width();
    const int h = tile.height();
    struct Query {
        int x, y;
        bool seam;
    };
    // The stride grid covers the whole tile. Its positions in the last columns and rows also wrap,
    // but they count among all windows, not seam windows.
    std::vector<Query> queries;
    for (int y = 0; y < h; y += stride)
        for (int x = 0; x < w; x += stride)
            queries.push_back({x, y, false});
    // Windows crossing the column seam start in the last seven columns; those crossing the row
    // seam and not the column seam too, in the last seven rows.
    for (int y = 0; y < h; y += stride)
        for (int x = w - windowSide + 1; x < w; ++x)
            queries.push_back({x, y, true});
    // x stops at w − windowSide, so windows crossing both seams are not counted twice.
    for (int y = h - windowSide + 1; y < h; ++y)
        for (int x = 0; x <= w - windowSide; x += stride)
            queries.push_back({x, y, true});

    // Each query writes only its own slot, so the bands run in parallel without sharing results.
    std::vector<double> distances(queries.size());
    parallel::forBands(static_cast<int>(queries.size()), 8, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            distances[static_cast<std::size_t>(i)] = photo.nearestDistance(tile, queries[static_cast<std::size_t>(i)].x, queries[static_cast<std::size_t>(i)].y);
    });
    // Sorting into the two lists afterwards keeps them in query order, whatever order the bands
    // ran in.
    std::vector<double> all, seam;
    for (std::size_t i = 0; i < queries.size(); ++i)
        (queries[i].seam ? seam : all).push_back(distances[i]);
    WindowFigures figures;
    // The median shows how ordinary a typical seam window looks. The 90th percentile of the grid
    // sets the baseline that allWindowsFound checks.
    figures.seamMedian = quantile(seam, 0.5);
    figures.allP90 = quantile(all, 0.9);
    figures.seamWindows = static_cast<int>(seam.size());
    figures.allWindows = static_cast<int>(all.size());
    return figures;
}

// Runs the four measures on the tile. windows must have been built from photo, since the mirror
// measure reads photo directly and the window measure goes through windows.
Figures measure(const Bitmap& tile, const Bitmap& photo, const PhotoWindows& windows, int stride)
{
    Figures figures;
    figures.seam = seamVisibility(tile);
    figures.gradientRatio = seamGradientRatio(tile);
    figures.mirror = mirrorSymmetry(tile, photo);
    figures.windows = windowDistances(tile, windows, stride);
    return figures;
}

// True only when the seam's percentile lies in the same middle range across columns and across
// rows.
bool seamInvisible(const SeamFigures& f)
{
    const auto inside = [](double p) { return p >= seamPercentileLow && p <= seamPercentileHigh; };
    return inside(f.columnPercentile) && inside(f.rowPercentile);
}

bool gradientEven(double ratio) { return std::abs(ratio - 1.0) <= gradientTolerance; }

// Passes when neither seam is mirrored more strongly than the photo's most symmetric inner axis.
bool noMirror(const MirrorFigures& f) { return f.columnSeam <= f.photoColumnHighest && f.rowSeam <= f.photoRowHighest; }

bool seamWindowsFound(const WindowFigures& f) { return f.seamMedian <= seamWindowMedianHigh; }

bool allWindowsFound(const WindowFigures& f) { return f.allP90 <= windowP90High; }

} // namespace cpx::tilequality
