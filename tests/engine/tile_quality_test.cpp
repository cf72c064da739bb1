// The tile quality measures on photographs nobody here made (tests/data/photos), checked on
// tiles whose faults are known, so that a tile maker judged by them is judged fairly.

#include "../support/tile_quality.h"
#include "codecs/picture_file.h"
#include "effects/seamless.h"
#include "effects/tileable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

using namespace cpx;
namespace q = cpx::tilequality;

namespace {

const char* const photoNames[] = {"brick", "grass", "ground", "leaves", "planks", "sand"};

struct Photo {
    Bitmap picture;
    std::unique_ptr<q::PhotoWindows> windows;
};

const Photo& photoNamed(const std::string& name)
{
    static std::map<std::string, Photo> loaded;
    Photo& photo = loaded[name];
    if (photo.picture.isEmpty()) {
        photo.picture = readPictureFile(std::string(CHROMAPLEX_TEST_PHOTOS) + "/" + name + ".jpg");
        photo.windows = std::make_unique<q::PhotoWindows>(photo.picture);
    }
    return photo;
}

Bitmap shifted(const Bitmap& picture, int dx, int dy)
{
    Bitmap result(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            result.setPixel(x, y, picture.pixel((x + dx) % picture.width(), (y + dy) % picture.height()));
    return result;
}

// --- Ways of making a tile, each with faults the measures must see ---------------------------

Bitmap asItIs(const Bitmap& photo) { return photo; }

// The photo's middle moved to its corners: the wrap seams are the photo's own inner lines, so
// nothing across them is invented (its edges now meet in the middle, but few windows cross there).
Bitmap offsetHalf(const Bitmap& photo) { return shifted(photo, photo.width() / 2, photo.height() / 2); }

Bitmap edgeMerged(const Bitmap& photo)
{
    Bitmap tile = photo;
    Bitmap scratch;
    effects::edgeMerge(tile, scratch, 16);
    return tile;
}

Bitmap madeTileable(const Bitmap& photo)
{
    Bitmap tile = photo;
    effects::makeTileable(tile, 32, 48, 1);
    return tile;
}

Bitmap fourWayFlipped(const Bitmap& photo)
{
    Bitmap tile = photo;
    Bitmap scratch;
    effects::fourWayFlip(tile, scratch);
    return tile;
}

// Two copies, one moved, blended half and half: every window holds a ghost of another.
Bitmap ghosted(const Bitmap& photo)
{
    const Bitmap other = shifted(photo, 37, 23);
    Bitmap tile(photo.width(), photo.height());
    for (int y = 0; y < photo.height(); ++y)
        for (int i = 0; i < 3 * photo.width(); ++i)
            tile.row(y)[i] = static_cast<std::uint8_t>((photo.row(y)[i] + other.row(y)[i] + 1) / 2);
    return tile;
}

// A 9 × 9 box blur, wrapping, on the pixels within 12 of the wrap seams: no seam, but a smear.
Bitmap blurredBand(const Bitmap& photo)
{
    const int w = photo.width();
    const int h = photo.height();
    Bitmap tile = photo;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (std::min(x, w - 1 - x) >= 12 && std::min(y, h - 1 - y) >= 12)
                continue;
            int sums[3] = {0, 0, 0};
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const std::uint8_t* pixel = photo.row((y + dy + h) % h) + 3 * ((x + dx + w) % w);
                    for (int c = 0; c < 3; ++c)
                        sums[c] += pixel[c];
                }
            for (int c = 0; c < 3; ++c)
                tile.row(y)[3 * x + c] = static_cast<std::uint8_t>((sums[c] + 40) / 81);
        }
    return tile;
}

enum class Goal { Met, Missed, Either };

struct Expectations {
    Goal seam;        // wrap seams inside the picture's own boundaries
    Goal gradient;    // gradient energy near the seams like elsewhere
    Goal mirror;      // no more mirror symmetry at the seams than in the photo
    Goal seamWindows; // windows across the seams found in the photo
    Goal allWindows;  // windows anywhere found in the photo
};

struct TileMaker {
    const char* name;
    Bitmap (*make)(const Bitmap& photo);
    Expectations expect;
};

constexpr Goal Met = Goal::Met;
constexpr Goal Missed = Goal::Missed;
constexpr Goal Either = Goal::Either;

// Every way of making a tile from a photograph that the measures judge, with the goals it must
// meet or miss on every photograph. A tile maker that removes seams without folds, smears or
// ghosts belongs here with all five goals Met.
const TileMaker tileMakers[] = {
    // The photo's own wrap seam is hard, and its windows across it are found nowhere inside.
    {"AsItIs", asItIs, {Missed, Either, Met, Missed, Met}},
    // Natural boundaries may lie outside the 5th to 95th percentile and natural bands may hold
    // more or less gradient than the rest, but no more symmetry than the photo shows elsewhere.
    {"OffsetHalf", offsetHalf, {Either, Either, Met, Met, Met}},
    // The fold: a seam of no difference at all, a mirror image, and blends the photo lacks.
    {"EdgeMerge", edgeMerged, {Missed, Either, Missed, Missed, Either}},
    // A kaleidoscope: mirrored at its seams and made of mirrored windows.
    {"FourWayFlip", fourWayFlipped, {Missed, Either, Missed, Either, Missed}},
    {"Ghosted", ghosted, {Either, Either, Either, Missed, Missed}},
    {"BlurredBand", blurredBand, {Either, Missed, Either, Missed, Either}},
    // Every window is the photo's own and nothing is mirrored; the seam's step and the band's
    // gradient are still off on leaves and planks.
    {"MakeTileable", madeTileable, {Either, Either, Met, Met, Met}},
};

void expectGoal(Goal goal, bool met, const char* what)
{
    if (goal != Goal::Either) {
        EXPECT_EQ(met, goal == Goal::Met) << what;
    }
}

std::string photoTestName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// One photo a test, so that its window index is built once for every tile maker.
class TileMakersTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TileMakersTest, MeetOrMissEachGoal)
{
    const Photo& photo = photoNamed(GetParam());
    for (const TileMaker& maker : tileMakers) {
        SCOPED_TRACE(maker.name);
        const Bitmap tile = maker.make(photo.picture);

        const q::SeamFigures seam = q::seamVisibility(tile);
        expectGoal(maker.expect.seam, q::seamInvisible(seam), "seam visibility");
        const double gradient = q::seamGradientRatio(tile);
        expectGoal(maker.expect.gradient, q::gradientEven(gradient), "gradient near the seams");
        const q::MirrorFigures mirror = q::mirrorSymmetry(tile, photo.picture);
        expectGoal(maker.expect.mirror, q::noMirror(mirror), "mirror symmetry");
        if (maker.expect.seamWindows != Either || maker.expect.allWindows != Either) {
            // As many query windows for a tile twice the photo's size as for one of its size.
            const int stride = std::max(8, tile.width() / 64);
            const q::WindowFigures windows = q::windowDistances(tile, *photo.windows, stride);
            expectGoal(maker.expect.seamWindows, q::seamWindowsFound(windows), "windows across the seams");
            expectGoal(maker.expect.allWindows, q::allWindowsFound(windows), "windows anywhere");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Photos, TileMakersTest, ::testing::ValuesIn(photoNames), photoTestName);

class PhotoWindowsTest : public ::testing::TestWithParam<const char*> {};

// Repeated, the photo is its own nearest window everywhere but across its wrap seams.
TEST_P(PhotoWindowsTest, FindsThePhotoItselfAtDistanceZero)
{
    const Photo& photo = photoNamed(GetParam());
    const int w = photo.picture.width();
    const int h = photo.picture.height();
    for (int y = 0; y <= h - q::windowSide; y += 37)
        for (int x = 0; x <= w - q::windowSide; x += 41)
            ASSERT_EQ(photo.windows->nearestSquaredDistance(photo.picture, x, y), 0) << x << "," << y;
    EXPECT_GT(photo.windows->nearestSquaredDistance(photo.picture, w - 4, h / 2), 0);
    EXPECT_EQ(q::windowDistances(photo.picture, *photo.windows, 16).allP90, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Photos, PhotoWindowsTest, ::testing::ValuesIn(photoNames), photoTestName);

Bitmap cropped(const Bitmap& picture, int left, int top, int width, int height)
{
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(picture.row(top + y) + 3 * left, 3 * width, result.row(y));
    return result;
}

std::int64_t bruteForceNearest(const Bitmap& photo, const Bitmap& tile, int x, int y)
{
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (int py = 0; py + q::windowSide <= photo.height(); ++py)
        for (int px = 0; px + q::windowSide <= photo.width(); ++px) {
            std::int64_t sum = 0;
            for (int r = 0; r < q::windowSide; ++r)
                for (int c = 0; c < q::windowSide; ++c) {
                    const std::uint8_t* a = photo.row(py + r) + 3 * (px + c);
                    const std::uint8_t* b = tile.row((y + r) % tile.height()) + 3 * ((x + c) % tile.width());
                    for (int k = 0; k < 3; ++k)
                        sum += (a[k] - b[k]) * (a[k] - b[k]);
                }
            best = std::min(best, sum);
        }
    return best;
}

// The pruned search gives what trying every window gives, near and far from the photo.
TEST(PhotoWindows, NearestIsTheTrueNearest)
{
    const Bitmap photo = cropped(photoNamed("leaves").picture, 100, 60, 72, 64);
    const q::PhotoWindows windows(photo);
    const Bitmap tiles[] = {
        ghosted(photo),
        cropped(photoNamed("leaves").picture, 300, 300, 40, 40),
        cropped(photoNamed("brick").picture, 0, 0, 48, 48),
    };
    for (const Bitmap& tile : tiles)
        for (int y = 0; y < tile.height(); y += 7)
            for (int x = 0; x < tile.width(); x += 5)
                ASSERT_EQ(windows.nearestSquaredDistance(tile, x, y), bruteForceNearest(photo, tile, x, y)) << x << "," << y;
}

TEST(TileQualityFigures, PercentileCountsTiesHalf)
{
    const std::vector<double> values = {1, 2, 2, 3};
    EXPECT_EQ(q::percentileOf(0.5, values), 0.0);
    EXPECT_EQ(q::percentileOf(2, values), 50.0);
    EXPECT_EQ(q::percentileOf(9, values), 100.0);
}

} // namespace
