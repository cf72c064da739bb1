#include "effects/tileable.h"

#include "parallel/parallel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace cpx::effects {

namespace {

// Three bytes a pixel, rows unpadded: what the search reads millions of times.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    Plane() = default;
    Plane(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {}
    std::uint8_t* at(int x, int y) { return bytes.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3; }
    const std::uint8_t* at(int x, int y) const
    {
        return bytes.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
};

Plane planeOf(const Bitmap& picture)
{
    Plane plane(picture.width(), picture.height());
    for (int y = 0; y < plane.height; ++y)
        std::memcpy(plane.at(0, y), picture.row(y), static_cast<std::size_t>(plane.width) * 3);
    return plane;
}

Plane transposed(const Plane& plane)
{
    Plane result(plane.height, plane.width);
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            std::memcpy(result.at(y, x), plane.at(x, y), 3);
    return result;
}

Plane halved(const Plane& plane)
{
    Plane half(plane.width / 2, plane.height / 2);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = plane.at(2 * x, 2 * y)[c] + plane.at(2 * x + 1, 2 * y)[c] + plane.at(2 * x, 2 * y + 1)[c] + plane.at(2 * x + 1, 2 * y + 1)[c];
                half.at(x, y)[c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return half;
}

// A pixel's texture: the squared steps to its right and lower neighbours, over four; about
// what a pixel of an unrelated window of the same texture adds to a sum of squared differences.
int energyAt(const Plane& plane, int x, int y)
{
    const std::uint8_t* p = plane.at(x, y);
    const std::uint8_t* right = plane.at(std::min(x + 1, plane.width - 1), y);
    const std::uint8_t* down = plane.at(x, std::min(y + 1, plane.height - 1));
    int sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += (right[k] - p[k]) * (right[k] - p[k]) + (down[k] - p[k]) * (down[k] - p[k]);
    return sum / 4;
}

// A level of the picture with the running sums of its texture, so that any window's mean
// texture costs four look-ups.
struct Level {
    Plane plane;
    std::vector<std::int64_t> energy; // (width + 1) x (height + 1), zero first row and column

    explicit Level(Plane from) : plane(std::move(from))
    {
        const std::size_t across = static_cast<std::size_t>(plane.width) + 1;
        energy.assign(across * (static_cast<std::size_t>(plane.height) + 1), 0);
        for (int y = 0; y < plane.height; ++y)
            for (int x = 0; x < plane.width; ++x)
                energy[(static_cast<std::size_t>(y) + 1) * across + static_cast<std::size_t>(x) + 1] =
                    energyAt(plane, x, y) + energy[static_cast<std::size_t>(y) * across + static_cast<std::size_t>(x) + 1] +
                    energy[(static_cast<std::size_t>(y) + 1) * across + static_cast<std::size_t>(x)] -
                    energy[static_cast<std::size_t>(y) * across + static_cast<std::size_t>(x)];
    }
    std::int64_t energyOf(int x, int y, int columns, int rows) const
    {
        const std::size_t across = static_cast<std::size_t>(plane.width) + 1;
        auto at = [&](int cx, int cy) { return energy[static_cast<std::size_t>(cy) * across + static_cast<std::size_t>(cx)]; };
        return at(x + columns, y + rows) - at(x, y + rows) - at(x + columns, y) + at(x, y);
    }
};

std::vector<Level> pyramidOf(Plane base, int levels)
{
    std::vector<Level> pyramid;
    pyramid.emplace_back(std::move(base));
    for (int level = 1; level <= levels; ++level)
        pyramid.emplace_back(halved(pyramid.back().plane));
    return pyramid;
}

// The coarsest level the search starts on: patches still several pixels long there, and the
// picture still wide enough to hold a choice of windows.
int searchLevels(int width, int height, int patch)
{
    int levels = 0;
    while (levels < 4 && (patch >> (levels + 1)) >= 6 && (std::min(width, height) >> (levels + 1)) >= 48)
        ++levels;
    return levels;
}

// splitmix64: the candidate choice's randomness, taken from the seed in a fixed order.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : m_state(0x9E3779B97F4A7C15ull ^ seed) {}
    std::uint32_t below(std::uint32_t n)
    {
        m_state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return n == 0 ? 0 : static_cast<std::uint32_t>(((z >> 32) * n) >> 32);
    }

private:
    std::uint64_t m_state;
};

struct Candidate {
    std::int64_t cost;
    int x; // the window's origin in the full picture
    int y;
    friend bool operator<(const Candidate& a, const Candidate& b)
    {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    }
};

// What the window's surroundings look like on one level: the known pixels, in runs per row.
struct Target {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels; // 3 a pixel
    struct Run {
        int row;
        int begin;
        int end;
    };
    std::vector<Run> runs;
    std::int64_t known = 0;    // pixels
    std::int64_t energy = 0;   // the mean texture of the known pixels, in the units of energyAt
};

// The picture being rebuilt, on the torus, and which of its pixels are settled.
struct Work {
    Plane& picture;
    std::vector<std::uint8_t> known;

    int wrapX(int x) const { return ((x % picture.width) + picture.width) % picture.width; }
    int wrapY(int y) const { return ((y % picture.height) + picture.height) % picture.height; }
    bool isKnown(int x, int y) const { return known[static_cast<std::size_t>(wrapY(y)) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(wrapX(x))] != 0; }
    const std::uint8_t* pixel(int x, int y) const { return picture.at(wrapX(x), wrapY(y)); }
};

// The region at (x, y) of columns x rows full-size pixels, averaged over blocks of `scale`;
// a block counts only when all its pixels are known.
Target targetOf(const Work& work, int x, int y, int columns, int rows, int scale)
{
    Target target;
    target.columns = columns / scale;
    target.rows = rows / scale;
    target.pixels.assign(static_cast<std::size_t>(target.columns) * static_cast<std::size_t>(target.rows) * 3, 0);
    const int area = scale * scale;
    for (int r = 0; r < target.rows; ++r) {
        int runStart = -1;
        for (int c = 0; c <= target.columns; ++c) {
            bool known = c < target.columns;
            int sums[3] = {0, 0, 0};
            for (int dy = 0; known && dy < scale; ++dy)
                for (int dx = 0; known && dx < scale; ++dx) {
                    const int px = x + c * scale + dx;
                    const int py = y + r * scale + dy;
                    known = work.isKnown(px, py);
                    const std::uint8_t* p = work.pixel(px, py);
                    for (int k = 0; k < 3; ++k)
                        sums[k] += p[k];
                }
            if (known) {
                std::uint8_t* to = target.pixels.data() + (static_cast<std::size_t>(r) * static_cast<std::size_t>(target.columns) + static_cast<std::size_t>(c)) * 3;
                for (int k = 0; k < 3; ++k)
                    to[k] = static_cast<std::uint8_t>((sums[k] + area / 2) / area);
                if (runStart < 0)
                    runStart = c;
            } else if (runStart >= 0) {
                target.runs.push_back({r, runStart, c});
                runStart = -1;
            }
        }
    }
    // The texture around the window; known pixels whose neighbours are known too.
    std::int64_t sum = 0;
    std::int64_t counted = 0;
    for (const Target::Run& run : target.runs) {
        target.known += run.end - run.begin;
        for (int c = run.begin; c + 1 < run.end; ++c) {
            const std::uint8_t* p = target.pixels.data() + (static_cast<std::size_t>(run.row) * static_cast<std::size_t>(target.columns) + static_cast<std::size_t>(c)) * 3;
            for (int k = 0; k < 3; ++k)
                sum += 2 * (p[3 + k] - p[k]) * (p[3 + k] - p[k]);
            ++counted;
        }
    }
    // Steps along rows only: counted twice to stand for both directions.
    target.energy = counted == 0 ? 0 : sum / (4 * counted);
    return target;
}

// The sum of squared differences over the known pixels, plus what a window smoother than its
// surroundings saves by being smooth: plain sums favour flat, blurred patches, which leave a
// band along the seams that lacks the picture's grain.
std::int64_t costAt(const Level& level, const Target& target, int ox, int oy, int windowX, int windowY, int windowColumns, int windowRows)
{
    const Plane& source = level.plane;
    const std::int64_t area = static_cast<std::int64_t>(windowColumns) * windowRows;
    const std::int64_t smoother = target.energy - (area == 0 ? 0 : level.energyOf(windowX, windowY, windowColumns, windowRows) / area);
    std::int64_t cost = smoother > 0 ? smoother * target.known : 0;
    for (const Target::Run& run : target.runs) {
        const std::uint8_t* s = source.at(ox + run.begin, oy + run.row);
        const std::uint8_t* t = target.pixels.data() + (static_cast<std::size_t>(run.row) * static_cast<std::size_t>(target.columns) + static_cast<std::size_t>(run.begin)) * 3;
        int sum = 0;
        for (int i = 0; i < (run.end - run.begin) * 3; ++i) {
            const int d = s[i] - t[i];
            sum += d * d;
        }
        cost += sum;
    }
    return cost;
}

// The best few candidates, none within `spacing` of a better one.
std::vector<Candidate> bestApart(std::vector<Candidate> all, std::size_t count, int spacing)
{
    std::sort(all.begin(), all.end());
    std::vector<Candidate> kept;
    for (const Candidate& candidate : all) {
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) {
            return std::abs(k.x - candidate.x) < spacing && std::abs(k.y - candidate.y) < spacing;
        });
        if (!near)
            kept.push_back(candidate);
        if (kept.size() == count)
            break;
    }
    return kept;
}

constexpr std::size_t keptPerLevel = 8;

// Finds the source window (columns x rows, inside the picture) whose surroundings best match
// those of the place (x, y): every window on the coarsest level, then around the best few on
// each finer one; the seed picks among the nearly best at full size.
Candidate bestWindow(const Work& work, const std::vector<Level>& pyramid, int levels, int x, int y, int columns, int rows, int context,
                     Draws& draws)
{
    std::vector<Candidate> candidates;
    bool searched = false;
    for (int level = levels; level >= 0; --level) {
        const int scale = 1 << level;
        const Level& source = pyramid[static_cast<std::size_t>(level)];
        const int windowColumns = std::max(1, columns / scale);
        const int windowRows = std::max(1, rows / scale);
        // Coarse levels also look at the surroundings of the window, so that courses of brick
        // and other large structures continue through it.
        int margin = level == 0 ? 0 : (context + scale - 1) / scale * scale;
        while (margin > 0 && ((columns + 2 * margin) / scale > source.plane.width || (rows + 2 * margin) / scale > source.plane.height))
            margin -= scale;
        const Target target = targetOf(work, x - margin, y - margin, columns + 2 * margin, rows + 2 * margin, scale);
        const int lastX = source.plane.width - target.columns;
        const int lastY = source.plane.height - target.rows;
        if (lastX < 0 || lastY < 0 || windowColumns > source.plane.width - margin / scale || windowRows > source.plane.height - margin / scale)
            continue;
        if (target.columns < 1 || target.rows < 1 || lastX < 0 || lastY < 0)
            continue;
        std::vector<Candidate> evaluated;
        if (!searched) {
            const int across = lastX + 1;
            evaluated.resize(static_cast<std::size_t>(across) * static_cast<std::size_t>(lastY + 1));
            parallel::forBands(lastY + 1, 2, [&](int begin, int end) {
                for (int oy = begin; oy < end; ++oy)
                    for (int ox = 0; ox <= lastX; ++ox)
                        evaluated[static_cast<std::size_t>(oy) * static_cast<std::size_t>(across) + static_cast<std::size_t>(ox)] =
                            {costAt(source, target, ox, oy, ox + margin / scale, oy + margin / scale, windowColumns, windowRows), ox * scale + margin,
                             oy * scale + margin};
            });
            searched = true;
        } else {
            for (const Candidate& c : candidates)
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int wx = c.x + dx * scale;
                        const int wy = c.y + dy * scale;
                        if (wx < margin || wy < margin || (wx - margin) / scale > lastX || (wy - margin) / scale > lastY)
                            continue;
                        evaluated.push_back({0, wx, wy});
                    }
            std::sort(evaluated.begin(), evaluated.end(), [](const Candidate& a, const Candidate& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            evaluated.erase(std::unique(evaluated.begin(), evaluated.end(), [](const Candidate& a, const Candidate& b) { return a.x == b.x && a.y == b.y; }),
                            evaluated.end());
            parallel::forBands(static_cast<int>(evaluated.size()), 8, [&](int begin, int end) {
                for (int i = begin; i < end; ++i) {
                    Candidate& c = evaluated[static_cast<std::size_t>(i)];
                    c.cost = costAt(source, target, (c.x - margin) / scale, (c.y - margin) / scale, c.x / scale, c.y / scale, windowColumns, windowRows);
                }
            });
        }
        candidates = bestApart(std::move(evaluated), keptPerLevel, level == 0 ? 1 : scale + 1);
    }
    if (candidates.empty())
        return {0, 0, 0};
    // Windows within a few percent of the best are as good to the eye; the seed picks one so
    // that another seed gives another tile.
    const std::int64_t limit = candidates.front().cost + candidates.front().cost / 16;
    std::size_t near = 0;
    while (near < candidates.size() && candidates[near].cost <= limit)
        ++near;
    return candidates[draws.below(static_cast<std::uint32_t>(near))];
}

// The minimum-error path through a strip `length` long and `across` wide: for each step along
// it the offset across where it runs (dynamic programming, moves of at most one a step).
template <typename Error>
std::vector<int> cheapestPath(int length, int across, Error error)
{
    std::vector<std::int64_t> total(static_cast<std::size_t>(length) * static_cast<std::size_t>(across));
    auto at = [&](int i, int j) -> std::int64_t& { return total[static_cast<std::size_t>(i) * static_cast<std::size_t>(across) + static_cast<std::size_t>(j)]; };
    for (int j = 0; j < across; ++j)
        at(0, j) = error(0, j);
    for (int i = 1; i < length; ++i)
        for (int j = 0; j < across; ++j) {
            std::int64_t best = at(i - 1, j);
            if (j > 0)
                best = std::min(best, at(i - 1, j - 1));
            if (j + 1 < across)
                best = std::min(best, at(i - 1, j + 1));
            at(i, j) = best + error(i, j);
        }
    std::vector<int> path(static_cast<std::size_t>(length));
    int j = static_cast<int>(std::min_element(&at(length - 1, 0), &at(length - 1, 0) + across) - &at(length - 1, 0));
    path[static_cast<std::size_t>(length - 1)] = j;
    for (int i = length - 1; i > 0; --i) {
        int next = j;
        if (j > 0 && at(i - 1, j - 1) < at(i - 1, next))
            next = j - 1;
        if (j + 1 < across && at(i - 1, j + 1) < at(i - 1, next))
            next = j + 1;
        j = next;
        path[static_cast<std::size_t>(i - 1)] = j;
    }
    return path;
}

// Rebuilds the band across the vertical wrap seam (the last and first band / 2 columns) with
// patches down the seam, the loop closing where it began.
void rebuildVerticalSeam(Plane& picture, const std::vector<Level>& pyramid, int levels, int band, int patch, Draws& draws)
{
    const int width = picture.width;
    const int height = picture.height;
    const int half = band / 2;
    const int columns = 2 * half;
    const int cut = std::max(1, columns / 4); // the outer quarter each side, where the cuts run
    const int overlap = std::max(2, patch / 6);
    const int count = (height + patch - overlap - 1) / (patch - overlap);
    const int left = width - half;

    Work work{picture, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1)};
    for (int y = 0; y < height; ++y)
        for (int k = cut; k < columns - cut; ++k)
            work.known[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(work.wrapX(left + k))] = 0;

    std::vector<int> tops(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tops[static_cast<std::size_t>(i)] = (height / 2 + static_cast<int>(static_cast<std::int64_t>(i) * height / count)) % height;

    const Plane& source = pyramid.front().plane;
    std::vector<std::uint8_t> fresh(static_cast<std::size_t>(columns) * static_cast<std::size_t>(patch));
    for (int i = 0; i < count; ++i) {
        const int top = tops[static_cast<std::size_t>(i)];
        const Candidate window = bestWindow(work, pyramid, levels, left, top, columns, patch, patch / 2, draws);
        auto error = [&](int x, int y) {
            const std::uint8_t* s = source.at(window.x + x, window.y + y);
            const std::uint8_t* c = work.pixel(left + x, top + y);
            std::int64_t sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += (s[k] - c[k]) * (s[k] - c[k]);
            return sum;
        };
        const std::vector<int> leftCut = cheapestPath(patch, cut, [&](int y, int x) { return error(x, y); });
        const std::vector<int> rightCut = cheapestPath(patch, cut, [&](int y, int x) { return error(columns - cut + x, y); });
        std::vector<int> topCut(static_cast<std::size_t>(columns), 0);
        std::vector<int> bottomCut(static_cast<std::size_t>(columns), patch - 1);
        if (i > 0) {
            const int rows = patch - (top - tops[static_cast<std::size_t>(i - 1)] + height) % height;
            if (rows > 0)
                topCut = cheapestPath(columns, rows, [&](int x, int y) { return error(x, y); });
        }
        if (i == count - 1 && count > 1) {
            const int rows = patch - (tops.front() - top + height) % height;
            if (rows > 0) {
                bottomCut = cheapestPath(columns, rows, [&](int x, int y) { return error(x, patch - rows + y); });
                for (int& y : bottomCut)
                    y += patch - rows;
            }
        }
        for (int y = 0; y < patch; ++y)
            for (int x = 0; x < columns; ++x) {
                const std::size_t ux = static_cast<std::size_t>(x);
                const bool taken = x >= leftCut[static_cast<std::size_t>(y)] && x - (columns - cut) <= rightCut[static_cast<std::size_t>(y)] &&
                                   y >= topCut[ux] && y <= bottomCut[ux];
                const int px = work.wrapX(left + x);
                const int py = work.wrapY(top + y);
                if (taken)
                    std::memcpy(picture.at(px, py), source.at(window.x + x, window.y + y), 3);
                work.known[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] = 1;
            }
    }
}

} // namespace

void makeTileable(Bitmap& picture, int band, int patch, std::uint32_t seed)
{
    const int width = picture.width();
    const int height = picture.height();
    if (width < 4 || height < 4)
        return;
    band = std::clamp(band, tileableBandMin, tileableBandMax);
    patch = std::clamp(patch, tileablePatchMin, tileablePatchMax);
    // The band and the patches must leave windows of the picture to choose from.
    band = std::min(band, std::min(width, height) / 2) & ~1;
    patch = std::min(patch, std::min(width, height) / 2);

    Draws draws(seed);
    const int levels = searchLevels(width, height, patch);
    Plane work = planeOf(picture);
    const std::vector<Level> across = pyramidOf(work, levels);
    rebuildVerticalSeam(work, across, levels, band, patch, draws);
    // The horizontal seam is the vertical one of the picture turned over its diagonal.
    work = transposed(work);
    const std::vector<Level> down = pyramidOf(transposed(across.front().plane), levels);
    rebuildVerticalSeam(work, down, levels, band, patch, draws);
    work = transposed(work);

    picture.detach();
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.row(y), work.at(0, y), static_cast<std::size_t>(width) * 3);
}

} // namespace cpx::effects
