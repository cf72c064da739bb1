#include "image/canvas.h"
#include "test_pictures.h"
#include "view/view_geometry.h"
#include "view/view_render.h"
#include "view/zoomed_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace cpx;
using namespace cpx::view;

namespace {

std::string text(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The view pixel by its rule, one at a time.
std::uint32_t viewPixelByRule(const ViewPaint& paint, int x, int y)
{
    const Bitmap& source = *paint.source;
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    int column = floorDiv(x - paint.origin.x, paint.scale);
    int row = floorDiv(y - paint.origin.y, paint.scale);
    if (paint.tiled) {
        column = ((column % source.width()) + source.width()) % source.width();
        row = ((row % source.height()) + source.height()) % source.height();
    }
    if (!source.contains(column, row))
        return paint.background;
    const Rgb color = source.pixel(column, row);
    std::uint32_t argb = 0xFF000000u | (static_cast<std::uint32_t>(redOf(color)) << 16) |
                         (static_cast<std::uint32_t>(greenOf(color)) << 8) | static_cast<std::uint32_t>(blueOf(color));
    auto floorMod = [](int a, int b) { return ((a % b) + b) % b; };
    const bool edge = floorMod(x - paint.origin.x, paint.scale) == 0 || floorMod(y - paint.origin.y, paint.scale) == 0;
    if (paint.grid && edge) {
        std::uint32_t marked = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t c = (argb >> shift) & 0xFF;
            marked |= (c < 128 ? c + 64 : c - 64) << shift;
        }
        return marked;
    }
    return argb;
}

} // namespace

TEST(ViewGeometry, MapsViewPointsToPicturePixelsByFloorOfPointOverZoom)
{
    struct Case {
        ViewGeometry view;
        double x, y;
        Point picture;
    };
    const Case cases[] = {
        {{{256, 256}, 0, false}, 37, 201, {37, 201}},
        {{{256, 256}, 2, false}, 37, 201, {9, 50}},
        {{{256, 256}, 2, false}, 3.99, 4, {0, 1}},
        {{{256, 256}, 2, false}, -1, -4, {-1, -1}},
        {{{256, 256}, 5, false}, 64, 95, {2, 2}},
        {{{256, 256}, -2, false}, 10, 3, {40, 12}},
        {{{256, 256}, -4, false}, 1, 0, {16, 0}},
        // Tiled: the centre copy starts one picture further on; the neighbours lie outside.
        {{{100, 50}, 1, true}, 200, 100, {0, 0}},
        {{{100, 50}, 1, true}, 199, 99, {-1, -1}},
        {{{100, 50}, 1, true}, 401, 201, {100, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.view.pictureAt(c.x, c.y)), text(c.picture)) << c.x << "," << c.y << " at 2^" << c.view.zoomExponent;

    const ViewGeometry tiled{{100, 50}, -2, true};
    EXPECT_EQ(tiled.scaledPicture(), (Size{25, 13}));
    EXPECT_EQ(tiled.viewSize(), (Size{75, 39}));
    EXPECT_EQ(text(tiled.origin()), "25,13");
    EXPECT_EQ(text(tiled.viewAt({10, 10})), "27,15");
    EXPECT_EQ(text(ViewGeometry{{100, 50}, 3, false}.viewAt({10, -2})), "80,-16");
    EXPECT_EQ(zoomPercent(-4), 6.25);
    EXPECT_EQ(zoomPercent(5), 3200);
}

TEST(ViewGeometry, ZoomStepsByTwoWithinItsRangeAndFitsTheArea)
{
    EXPECT_EQ(zoomedIn(0), 1);
    EXPECT_EQ(zoomedIn(maxZoomExponent), maxZoomExponent);
    EXPECT_EQ(zoomedOut(0), -1);
    EXPECT_EQ(zoomedOut(minZoomExponent), minZoomExponent);

    struct Case {
        Size picture;
        bool tiled;
        Size area;
        int exponent;
    };
    const Case cases[] = {
        {{64, 64}, false, {600, 400}, 2},
        {{64, 64}, true, {600, 400}, 1},
        {{256, 256}, false, {256, 256}, 0},
        {{256, 256}, false, {255, 400}, -1},
        {{1, 1}, false, {600, 400}, maxZoomExponent},
        {{16384, 16384}, false, {800, 600}, minZoomExponent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitZoomExponent(c.picture, c.tiled, c.area), c.exponent) << c.picture.width << " in " << c.area.width << "x" << c.area.height;
}

// Zoomed out, a view pixel shows a block of picture pixels and points at its first: the block
// that holds the pixel stays under the point.
TEST(ViewGeometry, ZoomingAboutAPointKeepsItsPicturePixelUnderIt)
{
    const Point anchor{123, 77};
    for (bool tiled : {false, true})
        for (int from = minZoomExponent; from <= maxZoomExponent; ++from)
            for (int to : {zoomedIn(from), zoomedOut(from), 0}) {
                const ViewGeometry before{{300, 200}, from, tiled};
                const ViewGeometry after{{300, 200}, to, tiled};
                const Point scroll{before.viewSize().width / 3, before.viewSize().height / 4};
                const Point moved = scrollKeeping(before, after, scroll, anchor);
                const Point under = before.pictureAt(scroll.x + anchor.x, scroll.y + anchor.y);
                const int block = 1 << std::max(0, -to);
                const Point blockOf{under.x / block * block, under.y / block * block};
                EXPECT_EQ(text(after.pictureAt(moved.x + anchor.x, moved.y + anchor.y)), text(blockOf))
                    << "2^" << from << " to 2^" << to << (tiled ? " tiled" : "");
            }
}

TEST(ViewRender, ShrinksToTheRoundedMeanOfEachBlock)
{
    for (auto [width, height] : {std::pair{7, 5}, {16, 16}, {1, 9}, {33, 2}}) {
        const Bitmap picture = test::noise(width, height, static_cast<std::uint32_t>(width + height));
        for (int level : {1, 2, 3}) {
            const int block = 1 << level;
            const Bitmap shrunk = shrunkForView(picture, level);
            ASSERT_EQ(shrunk.width(), (width + block - 1) / block);
            ASSERT_EQ(shrunk.height(), (height + block - 1) / block);
            for (int y = 0; y < shrunk.height(); ++y)
                for (int x = 0; x < shrunk.width(); ++x) {
                    int sums[3] = {0, 0, 0}, count = 0;
                    for (int v = y * block; v < std::min(height, (y + 1) * block); ++v)
                        for (int u = x * block; u < std::min(width, (x + 1) * block); ++u, ++count) {
                            const Rgb c = picture.pixel(u, v);
                            sums[0] += redOf(c), sums[1] += greenOf(c), sums[2] += blueOf(c);
                        }
                    const Rgb mean = makeRgb((sums[0] + count / 2) / count, (sums[1] + count / 2) / count, (sums[2] + count / 2) / count);
                    ASSERT_EQ(shrunk.pixel(x, y), mean) << width << "x" << height << " level " << level << " at " << x << "," << y;
                }
        }
    }
    const Bitmap picture = test::noise(5, 5);
    EXPECT_TRUE(shrunkForView(picture, 0) == picture);
}

TEST(ViewRender, UpdatingTheBlocksOfAChangedAreaGivesTheShrunkCopyMadeAfresh)
{
    std::mt19937 random(3);
    auto inRange = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (Size size : {Size{1, 1}, Size{37, 23}, Size{64, 64}, Size{65, 33}, Size{200, 3}, Size{3, 131}})
        for (int level = 1; level <= 4; ++level)
            for (int round = 0; round < 12; ++round) {
                Bitmap picture = test::noise(size.width, size.height, random());
                Bitmap shrunk = shrunkForView(picture, level);
                // Areas anywhere: inside, over the edges, reaching the last row and column, past
                // the picture, empty.
                Rect changed{inRange(-5, size.width), inRange(-5, size.height), 0, 0};
                changed.right = round % 3 == 0 ? size.width : changed.left + inRange(0, size.width);
                changed.bottom = round % 4 == 0 ? size.height + 2 : changed.top + inRange(0, size.height);
                for (int y = std::max(changed.top, 0); y < std::min(changed.bottom, size.height); ++y)
                    for (int x = std::max(changed.left, 0); x < std::min(changed.right, size.width); ++x)
                        picture.setPixel(x, y, random() & 0xFFFFFF);
                updateShrunkForView(shrunk, picture, level, changed);
                ASSERT_TRUE(shrunk == shrunkForView(picture, level))
                    << size.width << "x" << size.height << " level " << level << " area " << changed.left << "," << changed.top << " "
                    << changed.right << "," << changed.bottom;
            }
}

TEST(ViewRender, EveryViewPixelShowsItsPicturePixelTheBackgroundOrTheGrid)
{
    const Bitmap source = test::noise(13, 7, 11);
    const Rect areas[] = {{0, 0, 40, 30}, {-9, -5, 31, 20}, {100, 3, 140, 9}, {5, 5, 6, 6}};
    for (int scale : {1, 2, 3, 8})
        for (bool tiled : {false, true})
            for (bool grid : {false, true})
                for (Point origin : {Point{0, 0}, Point{5, -3}, Point{-17, 4}})
                    for (const Rect& area : areas) {
                        if (grid && scale == 1)
                            continue;
                        const ViewPaint paint{&source, scale, origin, tiled, grid, 0xFF102030};
                        const int width = area.right - area.left;
                        const int height = area.bottom - area.top;
                        std::vector<std::uint32_t> pixels(static_cast<std::size_t>((width + 1) * height), 0x12345678);
                        renderView(paint, area, pixels.data(), static_cast<std::size_t>(width) + 1);
                        for (int y = 0; y < height; ++y) {
                            ASSERT_EQ(pixels[static_cast<std::size_t>(y * (width + 1) + width)], 0x12345678u) << "past the row";
                            for (int x = 0; x < width; ++x)
                                ASSERT_EQ(pixels[static_cast<std::size_t>(y * (width + 1) + x)], viewPixelByRule(paint, area.left + x, area.top + y))
                                    << "scale " << scale << (tiled ? " tiled" : "") << (grid ? " grid" : "") << " origin " << text(origin)
                                    << " at " << area.left + x << "," << area.top + y;
                        }
                    }
}

TEST(ZoomedView, PaintsFromAShrunkCopyThatFollowsThePictureAndTheZoom)
{
    const Bitmap first = test::noise(21, 10, 3);
    const Bitmap second = test::noise(21, 10, 4);
    const Rect area{-3, -2, 40, 30};
    const std::size_t stride = 43;
    auto painted = [&](ZoomedView& zoomed) {
        std::vector<std::uint32_t> pixels(stride * 32);
        zoomed.paint(area, pixels.data(), stride, 0xFF000000u);
        return pixels;
    };
    auto byRule = [&](const Bitmap& picture, int exponent, bool tiled) {
        const Bitmap source = exponent < 0 ? shrunkForView(picture, -exponent) : picture;
        const ViewGeometry geometry{{picture.width(), picture.height()}, exponent, tiled};
        const ViewPaint paint{&source, exponent > 0 ? 1 << exponent : 1, geometry.origin(), tiled, exponent >= 3, 0xFF000000u};
        std::vector<std::uint32_t> pixels(stride * 32);
        renderView(paint, area, pixels.data(), stride);
        return pixels;
    };
    ZoomedView zoomed;
    zoomed.setPicture(first);
    for (int exponent : {-2, -1, 0, 2, 3})
        for (bool tiled : {false, true}) {
            zoomed.setZoom(exponent, tiled);
            EXPECT_EQ(painted(zoomed), byRule(first, exponent, tiled)) << "2^" << exponent << (tiled ? " tiled" : "");
        }
    // A new picture at the same zoom is not painted from the old one's shrunk copy.
    zoomed.setZoom(-1, false);
    EXPECT_EQ(painted(zoomed), byRule(first, -1, false));
    zoomed.setPicture(second);
    EXPECT_EQ(painted(zoomed), byRule(second, -1, false));
    EXPECT_EQ(zoomed.geometry().viewSize(), (Size{11, 5}));
    zoomed.setZoom(maxZoomExponent + 3, false);
    EXPECT_EQ(zoomed.geometry().zoomExponent, maxZoomExponent);
}

// The window's way: the view drops its share of the picture while a tool draws, is given the
// picture again and paints. Drawings mixed with writes that note no area must always paint what
// a view made afresh paints.
TEST(ZoomedView, AfterEveryChangePaintsWhatAFreshViewPaints)
{
    std::mt19937 random(8);
    Bitmap picture = test::noise(77, 45, 2);
    const Rect area{-4, -4, 40, 30};
    const std::size_t stride = 44;
    auto painted = [&](ZoomedView& zoomed) {
        std::vector<std::uint32_t> pixels(stride * 34);
        zoomed.paint(area, pixels.data(), stride, 0xFF000000u);
        return pixels;
    };
    ZoomedView zoomed;
    zoomed.setPicture(picture);
    Canvas canvas(picture);
    for (int exponent : {-1, -3, -2})
        for (int round = 0; round < 60; ++round) {
            zoomed.setZoom(exponent, round % 2 == 1);
            zoomed.setPicture({});
            auto at = [&] { return std::uniform_int_distribution<int>(-6, 84)(random); };
            canvas.setPenWidth(std::uniform_int_distribution<int>(1, 9)(random));
            canvas.setPenColor(random() & 0xFFFFFF);
            canvas.setBrushColor(random() & 0xFFFFFF);
            for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes)
                switch (random() % 5) {
                case 0: canvas.lineTo(at(), at()); break;
                case 1: canvas.ellipse(at(), at(), at(), at()); break;
                case 2: canvas.floodFill(at() % 77, at() % 45, picture.pixel(std::abs(at()) % 77, std::abs(at()) % 45)); break;
                case 3: canvas.draw(at(), at(), test::noise(11, 6, random())); break;
                default: picture.setPixel(std::abs(at()) % 77, std::abs(at()) % 45, random() & 0xFFFFFF); break; // noted nowhere
                }
            zoomed.setPicture(picture);
            ZoomedView fresh;
            fresh.setPicture(picture);
            fresh.setZoom(exponent, round % 2 == 1);
            ASSERT_EQ(painted(zoomed), painted(fresh)) << "2^" << exponent << " round " << round;
        }
}
