/*
 * Checks the view engine against rules written out in the tests themselves. ViewGeometry maps
 * between view and picture pixels at exact fractional zooms; tiled, it shows a three-by-three
 * block of copies. The zoom steps, fit and zoom about a point are tested next, then the
 * box-averaged shrunk copies and their partial update. renderView and ZoomedView are compared
 * pixel by pixel with viewPixelByRule or with a freshly built view. viewPixelByRule restates the
 * paint rule one pixel at a time, so the renderer has a slow reference. A Zoom is a ratio of view
 * pixels to picture pixels, so {3, 2} shows 3 view pixels for every 2 picture pixels.
 */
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

// Points are compared as "x,y" text so a failed EXPECT_EQ prints both coordinates without needing
// a printer for Point.
std::string text(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The view pixel by its rule, one at a time.
std::uint32_t viewPixelByRule(const ViewPaint& paint, int x, int y)
{
    // paint.source is dereferenced at once, so it must point at a bitmap.
    const Bitmap& source = *paint.source;
    // C++ % keeps the sign of the dividend, so -1 % 5 is -1; adding b and taking % again gives the
    // floor remainder, here (-1 + 5) % 5 = 4.
    auto floorMod = [](int a, int b) { return ((a % b) + b) % b; };
    int u = x - paint.origin.x;
    int v = y - paint.origin.y;
    // Tiled, every view position folds into one copy, so the view pixel just left of the origin
    // shows the copy's last column instead of background.
    if (paint.tiled) {
        u = floorMod(u, paint.copy.width);
        v = floorMod(v, paint.copy.height);
    }
    // Untiled, anything before the origin or past the copy's scaled size is background; tiled, the
    // fold above already keeps u and v inside.
    if (u < 0 || v < 0 || u >= paint.copy.width || v >= paint.copy.height)
        return paint.background;
    // Whole numbers only: u * picture / view, rounded down.
    const int column = u * paint.scale.picture / paint.scale.view;
    const int row = v * paint.scale.picture / paint.scale.view;
    // At scale 3/2, u = 4 reads column 4 * 2 / 3 = 2; at 2/3, u = 4 reads 4 * 3 / 2 = 6, so
    // columns are skipped below 100 %.
    const Rgb color = source.pixel(column, row);
    // Packs the colour as 0xAARRGGBB with alpha forced to 0xFF, the form renderView is compared
    // against.
    std::uint32_t argb = 0xFF000000u | (static_cast<std::uint32_t>(redOf(color)) << 16) |
                         (static_cast<std::uint32_t>(greenOf(color)) << 8) | static_cast<std::uint32_t>(blueOf(color));
    // The first view pixel of its source pixel: the one before shows another.
    const bool edge = u == 0 || v == 0 || (u - 1) * paint.scale.picture / paint.scale.view != column ||
                      (v - 1) * paint.scale.picture / paint.scale.view != row;
    // At 3/2, u = 3 is an edge, since it reads column 2 while u - 1 reads 3 * 2 / 3 - 1 = 1; u = 4
    // is not, since 3 * 2 / 3 is also 2. Below 100 % each step reads a new column, so every pixel
    // is marked.
    if (paint.grid && edge) {
        std::uint32_t marked = 0xFF000000u;
        // Shifts 0, 8 and 16 cover blue, green and red; the alpha byte stays the 0xFF already in
        // marked.
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t c = (argb >> shift) & 0xFF;
            // Each channel moves 64 toward the middle, so it stays within 0..255 and differs from
            // the original: 0x20 becomes 0x60, 0xF0 becomes 0xB0.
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
    // At x3_2, view 4 gives 4 * 2 / 3 = 2.67, floored to 2, and view -2 gives -1.33, floored to
    // -2, not truncated to -1. At {195, 64}, 779 * 64 / 195 = 255.67 gives the last of 256
    // columns.
    const Zoom x3_2{3, 2};
    const Zoom x2_3{2, 3};
    // Zoom::step(n) is 2 to the n. At step(2), 37 / 4 floors to 9 and 201 / 4 to 50; at step(-2),
    // 10 * 4 = 40. Fractional and negative inputs floor first, so 3.99 is pixel 3 and -4 at 4x
    // gives -1.
    const Case cases[] = {
        {{{256, 256}, {}, false}, 37, 201, {37, 201}},
        {{{256, 256}, Zoom::step(2), false}, 37, 201, {9, 50}},
        {{{256, 256}, Zoom::step(2), false}, 3.99, 4, {0, 1}},
        {{{256, 256}, Zoom::step(2), false}, -1, -4, {-1, -1}},
        {{{256, 256}, Zoom::step(5), false}, 64, 95, {2, 2}},
        {{{256, 256}, Zoom::step(-2), false}, 10, 3, {40, 12}},
        {{{256, 256}, Zoom::step(-4), false}, 1, 0, {16, 0}},
        // Any zoom: view pixel floor(x) shows floor(floor(x) * picture / view).
        {{{256, 256}, x3_2, false}, 1.9, 2, {0, 1}},
        {{{256, 256}, x3_2, false}, 4, 5, {2, 3}},
        {{{256, 256}, x3_2, false}, 383, -1, {255, -1}},
        {{{256, 256}, x3_2, false}, -2, -3, {-2, -2}},
        {{{256, 256}, x2_3, false}, 1, 2.5, {1, 3}},
        {{{256, 256}, x2_3, false}, 170, 171, {255, 256}},
        {{{256, 256}, {195, 64}, false}, 779, 4, {255, 1}},
        // Tiled: the centre copy starts one picture further on; the neighbours lie outside.
        {{{100, 50}, Zoom::step(1), true}, 200, 100, {0, 0}},
        {{{100, 50}, Zoom::step(1), true}, 199, 99, {-1, -1}},
        {{{100, 50}, Zoom::step(1), true}, 401, 201, {100, 50}},
        {{{100, 50}, x2_3, true}, 67, 34, {0, 0}},
    };
    // In the tiled cases a 100x50 picture at step(1) is 200x100 per copy, so the centre copy
    // begins at 200,100. There, 401,201 maps to (201, 101) / 2 = 100,50, one past the picture, and
    // 199,99 to -1,-1.
    for (const Case& c : cases)
        EXPECT_EQ(text(c.view.pictureAt(c.x, c.y)), text(c.picture)) << c.x << "," << c.y << " at " << c.view.zoom.view << "/" << c.view.zoom.picture;

    // At a quarter, 100x50 scales to 25 by 12.5, rounded up to 13. Three copies each way make
    // 75x39, and the centre copy starts at 25,13. Picture 10,10 then maps to 25 + floor(10 / 4) =
    // 27 and 13 + 2 = 15.
    const ViewGeometry tiled{{100, 50}, Zoom::step(-2), true};
    EXPECT_EQ(tiled.scaledPicture(), (Size{25, 13}));
    EXPECT_EQ(tiled.viewSize(), (Size{75, 39}));
    EXPECT_EQ(text(tiled.origin()), "25,13");
    EXPECT_EQ(text(tiled.viewAt({10, 10})), "27,15");
    // Untiled there is no origin shift: at 8x, 10 * 8 = 80 and -2 * 8 = -16.
    EXPECT_EQ(text(ViewGeometry{{100, 50}, Zoom::step(3), false}.viewAt({10, -2})), "80,-16");
    // The first view pixel of a pixel from 100 % on, the view pixel it lies in below.
    EXPECT_EQ(text(ViewGeometry{{100, 50}, x3_2, false}.viewAt({1, 3})), "2,5");
    // At 3/2, picture 1 starts at 1.5 and picture 3 at 4.5, rounded up to view 2,5. At 2/3, 1 * 2
    // / 3 = 0.67 and 3 * 2 / 3 = 2 round down to the view pixels holding them, 0,2.
    EXPECT_EQ(text(ViewGeometry{{100, 50}, x2_3, false}.viewAt({1, 3})), "0,2");
    // Tiled at 2/3, each copy is 66.67 rounded up to 67 by 33.3 rounded up to 34, so three copies
    // take 201x102.
    EXPECT_EQ(ViewGeometry({{100, 50}, x2_3, true}).viewSize(), (Size{201, 102}));
}

// Every view pixel of a copy shows a picture pixel, in order; from 100 % on every picture
// pixel is shown, and the first view pixel of each is where viewAt puts its corner.
TEST(ViewGeometry, AtAnyZoomTheViewCoversThePictureExactly)
{
    // Fractions with remainders, powers of two both ways and the range ends are run against widths
    // from one pixel up; height 1 keeps the check to one row.
    for (Zoom zoom : {Zoom{3, 2}, Zoom{195, 64}, Zoom{7, 3}, Zoom{1, 1}, Zoom{2, 3}, Zoom{5, 37}, Zoom{1, 16}, Zoom{32, 1}})
        for (int width : {1, 7, 256, 301}) {
            const ViewGeometry view{{width, 1}, zoom, false};
            const int scaled = view.scaledPicture().width;
            // The last view pixel's block holds the last picture pixel.
            ASSERT_LE(view.pictureAt(scaled - 1, 0).x, width - 1) << zoom.view << "/" << zoom.picture << " " << width;
            // The first view pixel past the copy must already map beyond the picture, so the copy
            // neither loses a pixel nor shows one that does not exist.
            ASSERT_GE(view.pictureAt(scaled, 0).x, width);
            // From 100 % on the copy ends exactly on the last picture pixel. Below it the bound
            // alone holds: 7 wide at 1/16 is one view pixel showing pixel 0.
            if (zoom.view >= zoom.picture) {
                ASSERT_EQ(view.pictureAt(scaled - 1, 0).x, width - 1);
                ASSERT_EQ(view.pictureAt(scaled, 0).x, width);
            }
            // Starting at -1 makes view pixel 0 count as a new picture pixel, so viewAt must put
            // picture pixel 0 at view 0.
            int previous = -1;
            for (int p = 0; p < scaled; ++p) {
                const int q = view.pictureAt(p, 0).x;
                ASSERT_TRUE(q >= previous && q < width);
                if (zoom.view >= zoom.picture) {
                    // A mapping that never goes back and steps at most one shows every picture
                    // pixel at least once when zoomed in.
                    ASSERT_LE(q, previous + 1) << "a picture pixel is skipped at " << p;
                    if (q != previous) {
                        ASSERT_EQ(view.viewAt({q, 0}).x, p);
                    }
                }
                previous = q;
            }
        }
}

TEST(ViewGeometry, ATiledNeighbourCopyShowsThePixelOfTheCentreCopy)
{
    struct Case {
        ViewGeometry view;
        double x, y;
        Point shown;
    };
    // A neighbour copy shows the centre copy's pixel at the same offset. At {3, 2}, 100x50 copies
    // to 150x75, so view 149 in the left copy reads 149 * 2 / 3 = 99, and view 75 is the centre
    // copy's first row.
    const Case cases[] = {
        {{{256, 256}, {}, true}, 21, 35, {21, 35}},
        {{{256, 256}, {}, true}, 256 + 21, 512 + 35, {21, 35}},
        {{{256, 256}, {}, true}, 767, 0, {255, 0}},
        {{{100, 50}, Zoom::step(1), true}, 199, 99, {99, 49}},
        {{{100, 50}, Zoom{3, 2}, true}, 149, 75, {99, 0}},
        // Below 100 % the last view pixel of a copy stands for the part block left over.
        {{{5, 5}, Zoom::step(-1), true}, 2, 5, {4, 4}},
        {{{5, 5}, Zoom::step(-1), true}, 3, 6, {0, 0}},
        // Beyond the nine copies too, and untiled as pictureAt.
        {{{10, 10}, {}, true}, -1, 31, {9, 1}},
        {{{10, 10}, {}, false}, -1, 31, {-1, 31}},
    };
    // At half, a 5x5 copy is 3 wide (2.5 rounded up); view 2 is the left copy's last pixel, 2 * 2
    // = 4, and view 3 the centre's first. Past the 30-wide block of 10x10 copies, -1 still folds
    // to 9 and 31 to 1.
    for (const Case& c : cases)
        EXPECT_EQ(text(c.view.shownAt(c.x, c.y)), text(c.shown)) << c.x << "," << c.y;
}

TEST(ViewGeometry, ZoomStepsToTheNextPowerOfTwoWithinItsRange)
{
    struct Case {
        Zoom from, in, out;
    };
    // zoomedIn gives the next power of two above and zoomedOut the next below, held to 1/16..32.
    // 195/64, about 3.05, goes to 4 and 2; 2/3 to 1 and 1/2; 1/10 to 1/8 and 1/16. 32 cannot go
    // higher and 1/16 cannot go lower.
    const Case cases[] = {
        {{1, 1}, {2, 1}, {1, 2}},
        {{16, 1}, {32, 1}, {8, 1}},
        {{32, 1}, {32, 1}, {16, 1}},
        {{1, 16}, {1, 8}, {1, 16}},
        {{195, 64}, {4, 1}, {2, 1}},
        {{3, 1}, {4, 1}, {2, 1}},
        {{2, 3}, {1, 1}, {1, 2}},
        {{1, 10}, {1, 8}, {1, 16}},
        {{31, 1}, {32, 1}, {16, 1}},
        {{17, 16}, {2, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoomedIn(c.from), c.in) << c.from.view << "/" << c.from.picture;
        EXPECT_EQ(zoomedOut(c.from), c.out) << c.from.view << "/" << c.from.picture;
    }
    // 31/1 can still reach 32 and 1/15 can still reach 1/16, so both may zoom further; the ends
    // may not.
    EXPECT_FALSE(canZoomIn(maxZoom));
    EXPECT_TRUE(canZoomIn({31, 1}));
    EXPECT_FALSE(canZoomOut(minZoom));
    EXPECT_TRUE(canZoomOut({1, 15}));
    EXPECT_EQ(clampZoom({1, 17}), minZoom);
    EXPECT_EQ(clampZoom({33, 1}), maxZoom);
    // Zoom::ratio reduces by the common factor, 4 for 780/256, giving 195/64, which is 304.6875 %.
    EXPECT_EQ(Zoom::ratio(780, 256), (Zoom{195, 64}));
    EXPECT_EQ(Zoom::step(-4).percent(), 6.25);
    EXPECT_EQ(Zoom::step(5).percent(), 3200);
    EXPECT_EQ((Zoom{195, 64}).percent(), 304.6875);
    // percentText rounds to two decimals and drops trailing zeros: 445/256 is 173.828125 % and
    // shows 173.83, and 100001/100000, 100.001 %, shows 100.
    const std::pair<Zoom, const char*> texts[] = {{minZoom, "6.25 %"}, {Zoom::step(-3), "12.5 %"}, {{}, "100 %"}, {maxZoom, "3200 %"},
                                                  {{445, 256}, "173.83 %"}, {{89, 8}, "1112.5 %"}, {{2, 3}, "66.67 %"},
                                                  {{1001, 1000}, "100.1 %"}, {{100001, 100000}, "100 %"}};
    for (const auto& [zoom, text] : texts)
        EXPECT_EQ(zoom.percentText(), text) << zoom.view << "/" << zoom.picture;
}

// The largest zoom at which the view fits, at any factor within the range; tiled, each of the
// three copies along a side takes a whole number of view pixels.
TEST(ViewGeometry, FitIsTheLargestZoomThatShowsTheWholeView)
{
    struct Case {
        Size picture;
        bool tiled;
        Size area;
        Zoom zoom;
    };
    // Untiled, the smaller of area over picture per side wins: 780/256 = 195/64, and for 1000x500
    // in 400x400, 400/1000 = 2/5 beats 400/500. Tiled, each side gets a third rounded down, so 780
    // / 3 and 781 / 3 both give 260/256 = 65/64. A 1x1 picture clamps to the top; a huge picture
    // or zero-wide area clamps to the bottom.
    const Case cases[] = {
        {{256, 256}, false, {800, 780}, {195, 64}},
        {{256, 256}, false, {780, 800}, {195, 64}},
        {{256, 256}, true, {800, 780}, {65, 64}},
        {{256, 256}, true, {781, 781}, {65, 64}},
        {{64, 64}, false, {600, 400}, {25, 4}},
        {{64, 64}, true, {600, 400}, {133, 64}},
        {{256, 256}, false, {256, 256}, {1, 1}},
        {{256, 256}, false, {255, 400}, {255, 256}},
        {{1000, 500}, false, {400, 400}, {2, 5}},
        {{300, 200}, false, {1000, 300}, {3, 2}},
        {{1, 1}, false, {600, 400}, maxZoom},
        {{16384, 16384}, false, {800, 600}, minZoom},
        {{100, 100}, false, {0, 600}, minZoom},
    };
    for (const Case& c : cases) {
        const Zoom zoom = fitZoom(c.picture, c.tiled, c.area);
        EXPECT_EQ(zoom, c.zoom) << c.picture.width << " in " << c.area.width << "x" << c.area.height << (c.tiled ? " tiled" : "")
                                << ": " << zoom.view << "/" << zoom.picture;
        // The chosen zoom is checked by building the geometry and measuring its whole view, tiled
        // copies included.
        const Size view = ViewGeometry{c.picture, zoom, c.tiled}.viewSize();
        // At minZoom the fit may have been clamped up from a smaller zoom, so the view can still
        // overflow the area and is not checked.
        if (minZoom < zoom) {
            EXPECT_TRUE(view.width <= c.area.width && view.height <= c.area.height);
        }
    }
}

// At the steps the pixel under the anchor stays under it; zoomed out, a view pixel shows a
// block of picture pixels and points at its first. Between the steps the view pixel under the
// anchor shows the pixel or one that begins less than a view pixel before it.
TEST(ViewGeometry, ZoomingAboutAPointKeepsItsPicturePixelUnderIt)
{
    const Point anchor{123, 77};
    std::vector<Zoom> zooms;
    // Every step from bottom to top plus three fractions are zoomed from; each goes to its two
    // neighbour steps, to 100 % and to 3/2.
    for (int exponent = minZoomExponent; exponent <= maxZoomExponent; ++exponent)
        zooms.push_back(Zoom::step(exponent));
    zooms.insert(zooms.end(), {Zoom{195, 64}, Zoom{2, 3}, Zoom{5, 37}});
    for (bool tiled : {false, true})
        for (Zoom from : zooms)
            for (Zoom to : {zoomedIn(from), zoomedOut(from), Zoom{}, Zoom{3, 2}}) {
                const ViewGeometry before{{300, 200}, from, tiled};
                const ViewGeometry after{{300, 200}, to, tiled};
                // The scroll position is a third and a quarter of the view, so the anchor lies
                // inside it and away from the origin. at is the anchor's view point before
                // zooming.
                const Point at{before.viewSize().width / 3 + anchor.x, before.viewSize().height / 4 + anchor.y};
                // scrollKeeping returns the new scroll position, so the pixel now under the anchor
                // is read at moved + anchor in after.
                const Point moved = scrollKeeping(before, after, at, anchor);
                const Point under = before.pictureAt(at.x, at.y);
                const Point now = after.pictureAt(moved.x + anchor.x, moved.y + anchor.y);
                const std::string zooms = std::to_string(from.view) + "/" + std::to_string(from.picture) + " to " +
                                          std::to_string(to.view) + "/" + std::to_string(to.picture) + (tiled ? " tiled" : "");
                // At a power-of-two target, a view pixel below 100 % covers a block of to.picture
                // pixels, so the anchor lands on the block's start: at 1/4, pixel 123 gives 120.
                // Zooming in has block 1 and must match exactly.
                if (to.view == 1 || to.picture == 1) {
                    const int block = to.picture;
                    EXPECT_EQ(text(now), text({under.x / block * block, under.y / block * block})) << zooms;
                } else {
                    // At 3/2, slack = (2 + 3 - 1) / 3 = 1, so the new pixel may begin at most one
                    // pixel before the old one and never after it.
                    const int slack = (to.picture + to.view - 1) / to.view;
                    EXPECT_TRUE(now.x <= under.x && under.x - now.x <= slack && now.y <= under.y && under.y - now.y <= slack)
                        << zooms << ": " << text(under) << " became " << text(now);
                }
            }
}

TEST(ViewRender, ShrinksToTheRoundedMeanOfEachBlock)
{
    // Odd sizes make the last block of a row or column partial: 7 wide at level 2 gives 2 columns,
    // the second averaging only 3 pixels.
    for (auto [width, height] : {std::pair{7, 5}, {16, 16}, {1, 9}, {33, 2}}) {
        const Bitmap picture = test::noise(width, height, static_cast<std::uint32_t>(width + height));
        for (int level : {1, 2, 3}) {
            const int block = 1 << level;
            const Bitmap shrunk = shrunkForView(picture, level);
            ASSERT_EQ(shrunk.width(), (width + block - 1) / block);
            ASSERT_EQ(shrunk.height(), (height + block - 1) / block);
            for (int y = 0; y < shrunk.height(); ++y)
                for (int x = 0; x < shrunk.width(); ++x) {
                    // The expected mean is rebuilt from each block clipped to the picture, channel
                    // by channel.
                    int sums[3] = {0, 0, 0}, count = 0;
                    for (int v = y * block; v < std::min(height, (y + 1) * block); ++v)
                        for (int u = x * block; u < std::min(width, (x + 1) * block); ++u, ++count) {
                            const Rgb c = picture.pixel(u, v);
                            sums[0] += redOf(c), sums[1] += greenOf(c), sums[2] += blueOf(c);
                        }
                    // Adding count / 2 before dividing rounds halves up: a sum of 5 over 2 pixels
                    // gives 3.
                    const Rgb mean = makeRgb((sums[0] + count / 2) / count, (sums[1] + count / 2) / count, (sums[2] + count / 2) / count);
                    ASSERT_EQ(shrunk.pixel(x, y), mean) << width << "x" << height << " level " << level << " at " << x << "," << y;
                }
        }
    }
    const Bitmap picture = test::noise(5, 5);
    // Level 0 is a block of one pixel, so the shrunk copy equals the picture.
    EXPECT_TRUE(shrunkForView(picture, 0) == picture);
}

TEST(ViewRender, UpdatingTheBlocksOfAChangedAreaGivesTheShrunkCopyMadeAfresh)
{
    // A fixed seed gives the same areas and colours on every run.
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
                // Every third round the area reaches exactly the last column; otherwise its width
                // is random and may be 0, leaving it empty.
                changed.right = round % 3 == 0 ? size.width : changed.left + inRange(0, size.width);
                // Every fourth round the area runs 2 rows past the picture, so the update has to
                // clip it.
                changed.bottom = round % 4 == 0 ? size.height + 2 : changed.top + inRange(0, size.height);
                // Only the part inside the picture is repainted, while updateShrunkForView gets
                // the area unclipped.
                for (int y = std::max(changed.top, 0); y < std::min(changed.bottom, size.height); ++y)
                    for (int x = std::max(changed.left, 0); x < std::min(changed.right, size.width); ++x)
                        picture.setPixel(x, y, random() & 0xFFFFFF);
                // Every block the area meets, partial edge blocks included, must be redone for the
                // result to match a fresh shrink.
                updateShrunkForView(shrunk, picture, level, changed);
                ASSERT_TRUE(shrunk == shrunkForView(picture, level))
                    << size.width << "x" << size.height << " level " << level << " area " << changed.left << "," << changed.top << " "
                    << changed.right << "," << changed.bottom;
            }
}

TEST(ViewRender, EveryViewPixelShowsItsPicturePixelTheBackgroundOrTheGrid)
{
    const Bitmap source = test::noise(13, 7, 11);
    // Areas start at, before and far past the origin, one a single pixel; with negative origins
    // too, they reach tiled folding both ways and background on all sides.
    const Rect areas[] = {{0, 0, 40, 30}, {-9, -5, 31, 20}, {100, 3, 140, 9}, {5, 5, 6, 6}};
    for (Zoom scale : {Zoom{1, 1}, Zoom{2, 1}, Zoom{3, 1}, Zoom{8, 1}, Zoom{3, 2}, Zoom{195, 64}, Zoom{2, 3}, Zoom{5, 7}})
        for (bool tiled : {false, true})
            for (bool grid : {false, true})
                for (Point origin : {Point{0, 0}, Point{5, -3}, Point{-17, 4}})
                    for (const Rect& area : areas) {
                        const Size copy{scale.scaled(source.width()), scale.scaled(source.height())};
                        const ViewPaint paint{&source, scale, copy, origin, tiled, grid, 0xFF102030};
                        const int width = area.right - area.left;
                        const int height = area.bottom - area.top;
                        // Each row has one extra pixel and the stride is width + 1, so a write
                        // past the row or a wrong stride changes the sentinel 0x12345678.
                        std::vector<std::uint32_t> pixels(static_cast<std::size_t>((width + 1) * height), 0x12345678);
                        renderView(paint, area, pixels.data(), static_cast<std::size_t>(width) + 1);
                        for (int y = 0; y < height; ++y) {
                            ASSERT_EQ(pixels[static_cast<std::size_t>(y * (width + 1) + width)], 0x12345678u) << "past the row";
                            for (int x = 0; x < width; ++x)
                                ASSERT_EQ(pixels[static_cast<std::size_t>(y * (width + 1) + x)], viewPixelByRule(paint, area.left + x, area.top + y))
                                    << "scale " << scale.view << "/" << scale.picture << (tiled ? " tiled" : "") << (grid ? " grid" : "") << " origin " << text(origin)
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
    // The area starts before the origin and runs past the view, so background and copy edges are
    // both painted; stride 43 is its width.
    auto painted = [&](ZoomedView& zoomed) {
        std::vector<std::uint32_t> pixels(stride * 32);
        zoomed.paint(area, pixels.data(), stride, 0xFF000000u);
        return pixels;
    };
    // Below 100 % from the copy shrunk by the largest power of two the zoom holds, which the
    // zoom times that power then scales.
    auto byRule = [&](const Bitmap& picture, Zoom zoom, int level, Zoom scale, bool tiled) {
        const Bitmap source = shrunkForView(picture, level);
        const ViewGeometry geometry{{picture.width(), picture.height()}, zoom, tiled};
        // The grid is on unless the zoom is below gridZoom; the copy size and origin come from the
        // geometry, so tiled and untiled share one renderer.
        const ViewPaint paint{&source, scale, geometry.scaledPicture(), geometry.origin(), tiled, !(zoom < gridZoom), 0xFF000000u};
        std::vector<std::uint32_t> pixels(stride * 32);
        renderView(paint, area, pixels.data(), stride);
        return pixels;
    };
    struct Case {
        Zoom zoom;
        int level;
        Zoom scale;
    };
    // Each zoom is the shrunk copy at level times the leftover scale. {5, 37} is under 1/4 but not
    // 1/8, giving level 2 and 5 * 4 / 37 = 20/37; {1, 15} gives level 3 and 8/15. 1/2 uses level 1
    // at 1/1, while 2/3 stays at level 0.
    const Case cases[] = {
        {Zoom::step(-2), 2, {1, 1}}, {Zoom::step(-1), 1, {1, 1}}, {{}, 0, {}}, {Zoom::step(2), 0, Zoom::step(2)},
        {Zoom::step(3), 0, Zoom::step(3)}, {{2, 3}, 0, {2, 3}}, {{1, 3}, 1, {2, 3}}, {{5, 37}, 2, {20, 37}},
        {{1, 15}, 3, {8, 15}}, {{9, 1}, 0, {9, 1}}, {{3, 2}, 0, {3, 2}},
    };
    // One ZoomedView goes through every zoom in turn, so each setZoom must replace whatever shrunk
    // copy the last zoom left.
    ZoomedView zoomed;
    zoomed.setPicture(first);
    for (const Case& c : cases)
        for (bool tiled : {false, true}) {
            zoomed.setZoom(c.zoom, tiled);
            EXPECT_EQ(painted(zoomed), byRule(first, c.zoom, c.level, c.scale, tiled))
                << c.zoom.view << "/" << c.zoom.picture << (tiled ? " tiled" : "");
        }
    // A new picture at the same zoom is not painted from the old one's shrunk copy.
    zoomed.setZoom(Zoom::step(-1), false);
    EXPECT_EQ(painted(zoomed), byRule(first, Zoom::step(-1), 1, {}, false));
    zoomed.setPicture(second);
    EXPECT_EQ(painted(zoomed), byRule(second, Zoom::step(-1), 1, {}, false));
    // At half, 21x10 becomes 11x5, both halves rounded up.
    EXPECT_EQ(zoomed.geometry().viewSize(), (Size{11, 5}));
    zoomed.setZoom({64, 1}, false);
    // A zoom past the top is clamped to maxZoom.
    EXPECT_EQ(zoomed.geometry().zoom, maxZoom);
}

// The window's way: the view drops its share of the picture while a tool draws, is given the
// picture again and paints. Drawings mixed with writes that note no area must always paint what
// a view made afresh paints.
TEST(ZoomedView, AfterEveryChangePaintsWhatAFreshViewPaints)
{
    // A fixed seed makes each run draw the same changes.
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
    // Every zoom here is below 100 %, so each paint comes from a shrunk copy that the changes must
    // reach.
    for (Zoom zoom : {Zoom::step(-1), Zoom::step(-3), Zoom::step(-2), Zoom{3, 10}})
        for (int round = 0; round < 60; ++round) {
            // Odd rounds are tiled; the zoom is set while the view still holds the picture.
            zoomed.setZoom(zoom, round % 2 == 1);
            // The view gives up its share before the canvas draws, as the window does while a tool
            // works.
            zoomed.setPicture({});
            auto at = [&] { return std::uniform_int_distribution<int>(-6, 84)(random); };
            canvas.setPenWidth(std::uniform_int_distribution<int>(1, 9)(random));
            canvas.setPenColor(random() & 0xFFFFFF);
            canvas.setBrushColor(random() & 0xFFFFFF);
            // One to three changes per round, each picked from five kinds.
            for (int changes = 1 + static_cast<int>(random() % 3); changes > 0; --changes)
                switch (random() % 5) {
                case 0: canvas.lineTo(at(), at()); break;
                case 1: canvas.ellipse(at(), at(), at(), at()); break;
                case 2: canvas.floodFill(at() % 77, at() % 45, picture.pixel(std::abs(at()) % 77, std::abs(at()) % 45)); break;
                case 3: canvas.draw(at(), at(), test::noise(11, 6, random())); break;
                default: picture.setPixel(std::abs(at()) % 77, std::abs(at()) % 45, random() & 0xFFFFFF); break; // noted nowhere
                }
            // The view gets the picture back. The direct setPixel writes note no area, so the
            // match below holds only if those pixels reach the view too.
            zoomed.setPicture(picture);
            // A fresh view built from the same picture and zoom is the reference.
            ZoomedView fresh;
            fresh.setPicture(picture);
            fresh.setZoom(zoom, round % 2 == 1);
            ASSERT_EQ(painted(zoomed), painted(fresh)) << zoom.view << "/" << zoom.picture << " round " << round;
        }
}
