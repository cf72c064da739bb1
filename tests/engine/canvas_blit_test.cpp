/*
 * Checks Canvas operations that move blocks of pixels on a Bitmap: copyRect with mirroring, draw
 * and drawTransparent, nearest-pixel stretchDraw, the focus rectangle, frame3D, flood fill,
 * fillRect and single-pixel access. Pictures are built and compared as rows of one-letter colour
 * codes through bitmapOf and rowsOf, where '.' is black, '#' white, 'o' red, 'b' blue, 'g' gray
 * and 's' silver. Rectangles are {left, top, right, bottom} with right and bottom exclusive. In
 * copyRect and stretchDraw, a rectangle given right-to-left or bottom-to-top flips the block along
 * that axis.
 */
#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <deque>

using namespace cpx;
using namespace cpx::test;
using Rows = std::vector<std::string>;

namespace {

// Neither row is a palindrome and the two rows differ, so any left-right or upside-down flip shows
// in the rows.
const Rows letter = {"o#b", "b.#"}; // asymmetric both ways

// Fills a width x height bitmap with the background, lets draw paint on a Canvas over it, and
// returns the bitmap.
Bitmap copied(int width, int height, Rgb background, const std::function<void(Canvas&)>& draw)
{
    Bitmap picture = filled(width, height, background);
    Canvas canvas(picture);
    draw(canvas);
    return picture;
}

// ---- Block copies ----------------------------------------------------------------------------

TEST(CanvasCopy, ReversedRectanglesMirrorAndDoublyReversedOnesDoNot)
{
    // Each case gives a destination and a source rectangle. Reversing one of them flips that axis,
    // and reversing both cancels out; for example, dest {3, 0, 0, 2} from {0, 0, 3, 2} sends
    // column k to 2 - k.
    const Bitmap source = bitmapOf(letter);
    struct Case {
        Rect dest, from;
        Rows expected;
    };
    const Case cases[] = {
        {{0, 0, 3, 2}, {0, 0, 3, 2}, {"o#b", "b.#"}},
        {{3, 0, 0, 2}, {0, 0, 3, 2}, {"b#o", "#.b"}}, // left-right: column k to 2 - k
        {{0, 2, 3, 0}, {0, 0, 3, 2}, {"b.#", "o#b"}}, // upside down
        {{3, 2, 0, 0}, {0, 0, 3, 2}, {"#.b", "b#o"}}, // half turn
        {{3, 2, 0, 0}, {3, 2, 0, 0}, {"o#b", "b.#"}}, // a selection dragged backwards: 1 : 1
        {{0, 0, 3, 2}, {3, 2, 0, 0}, {"#.b", "b#o"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(copied(3, 2, colors::black, [&](Canvas& canvas) { canvas.copyRect(c.dest, source, c.from); })),
            c.expected);
}

TEST(CanvasCopy, FourMirroredQuadrantsTileWithoutSeams)
{
    const Bitmap source = bitmapOf(letter);
    // The rectangles for the right and bottom quadrants run from 6 down to 3 and from 4 down to 2,
    // so those copies are mirrored and the result is symmetric about both centre lines with no
    // doubled or missing column.
    Bitmap picture = copied(6, 4, colors::black, [&](Canvas& c) {
        const Rect all = {0, 0, 3, 2};
        c.copyRect({0, 0, 3, 2}, source, all);
        c.copyRect({6, 0, 3, 2}, source, all);
        c.copyRect({0, 4, 3, 2}, source, all);
        c.copyRect({6, 4, 3, 2}, source, all);
    });
    EXPECT_EQ(rowsOf(picture), (Rows {"o#bb#o", "b.##.b", "b.##.b", "o#bb#o"}));
}

TEST(CanvasCopy, CopyWithinOneBitmapReadsTheOriginal)
{
    Bitmap picture = bitmapOf({"o#b.", "b.#o"});
    Bitmap shared = picture; // shares the pixels until one side writes
    Canvas canvas(picture);
    // Shifting the block one column right inside the same bitmap gives "oo#b": columns 1 to 3
    // receive the old columns 0 to 2 rather than a repeated 'o', so the copy reads the pixels as
    // they were before it began.
    canvas.copyRect({1, 0, 4, 2}, picture, {0, 0, 3, 2});
    EXPECT_EQ(rowsOf(picture), (Rows {"oo#b", "bb.#"}));
    EXPECT_EQ(rowsOf(shared), (Rows {"o#b.", "b.#o"}));
    // And the other way round, mirrored: the source stays as it is.
    Canvas other(shared);
    // A mirrored copy of all four columns into the other bitmap reverses each row and leaves the
    // source untouched.
    other.copyRect({4, 0, 0, 2}, picture, {0, 0, 4, 2});
    EXPECT_EQ(rowsOf(shared), (Rows {"b#oo", "#.bb"}));
    EXPECT_EQ(rowsOf(picture), (Rows {"oo#b", "bb.#"}));
}

TEST(CanvasCopy, PixelsWithoutSourceAndOutsideTheTargetAreLeftAlone)
{
    const Bitmap source = bitmapOf(letter);
    // The source rectangle begins at column -1 and asks for three rows of a two-row source. Target
    // pixels whose source lies outside keep their blue, so column 0 and row 2 stay 'b'.
    EXPECT_EQ(rowsOf(copied(4, 3, colors::blue, [&](Canvas& c) { c.copyRect({0, 0, 4, 3}, source, {-1, 0, 3, 3}); })),
        (Rows {"bo#b", "bb.#", "bbbb"}));
    EXPECT_EQ(rowsOf(copied(4, 3, colors::blue, [&](Canvas& c) {
        // At (3, 2) only source pixel (0, 0) lands, and at (-2, -1) only source pixel (2, 1) lands
        // on (0, 0); the far offsets land nothing.
        c.draw(3, 2, source);
        c.draw(-2, -1, source);
        c.draw(1'000'000, 0, source);
        c.draw(-1'000'000, -1'000'000, source);
    })),
        (Rows {"#bbb", "bbbb", "bbbo"}));
    // An empty source bitmap leaves the whole target unchanged.
    EXPECT_EQ(rowsOf(copied(4, 3, colors::blue, [&](Canvas& c) { c.copyRect({0, 0, 4, 3}, Bitmap(), {0, 0, 4, 3}); })),
        (Rows {"bbbb", "bbbb", "bbbb"}));
}

TEST(CanvasCopy, DestinationInvertInvertsTheRectangleOnly)
{
    Bitmap picture = noise(5, 4);
    const Bitmap before = picture;
    Canvas canvas(picture);
    // DestinationInvert uses no source. The reversed, partly off-picture rectangle {4, 3, 1, -7}
    // covers columns 1 to 3 and rows 0 to 2, whose colours become their 24-bit complement.
    canvas.copyRect({4, 3, 1, -7}, Bitmap(), {}, CopyMode::DestinationInvert);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            bool inside = x >= 1 && x <= 3 && y <= 2;
            EXPECT_EQ(picture.pixel(x, y), inside ? (~before.pixel(x, y) & 0xFFFFFF) : before.pixel(x, y)) << x << "," << y;
        }
}

TEST(CanvasCopy, TransparentDrawLeavesOutOneColourExactly)
{
    const Bitmap source = bitmapOf({"o#o", ".o#"});
    // Red source pixels are skipped and column -1 falls off the picture, so only the two white
    // pixels land, at (0, 1) and (1, 2).
    EXPECT_EQ(rowsOf(copied(5, 4, colors::blue, [&](Canvas& c) { c.drawTransparent(-1, 1, source, colors::red); })),
        (Rows {"bbbbb", "#bbbb", "b#bbb", "bbbbb"}));
    // One bit off is not the transparent colour.
    Bitmap nearRed(1, 1);
    nearRed.setPixel(0, 0, makeRgb(254, 0, 0));
    EXPECT_EQ(copied(1, 1, colors::blue, [&](Canvas& c) { c.drawTransparent(0, 0, nearRed, colors::red); }).pixel(0, 0),
        makeRgb(254, 0, 0));
}

// ---- Nearest-pixel stretch ---------------------------------------------------------------------

// Which source column each target column took, for a one-row source whose columns are told
// apart by their colour.
std::vector<int> stretchMap(int sourceWidth, int targetWidth)
{
    // Source column x gets colour x + 1, so a target colour minus one names the source column it
    // came from, and -1 marks a target pixel left undrawn.
    Bitmap source(sourceWidth, 1);
    for (int x = 0; x < sourceWidth; ++x)
        source.setPixel(x, 0, static_cast<Rgb>(x + 1));
    Bitmap target(targetWidth, 1);
    Canvas(target).stretchDraw({0, 0, targetWidth, 1}, source);
    std::vector<int> map;
    for (int x = 0; x < targetWidth; ++x)
        map.push_back(static_cast<int>(target.pixel(x, 0)) - 1);
    return map;
}

TEST(CanvasStretch, RepeatsOrDropsWholeRowsAndColumns)
{
    // 2 x 2 to 4 x 4 doubles each pixel. Five rows to three takes rows 0, 2 and 4, to two takes 0
    // and 4, and to one takes row 0.
    EXPECT_EQ(rowsOf(copied(4, 4, colors::black, [](Canvas& c) { c.stretchDraw({0, 0, 4, 4}, bitmapOf({"o#", "b."})); })),
        (Rows {"oo##", "oo##", "bb..", "bb.."}));
    const Bitmap column = bitmapOf({"o", "#", "b", "g", "s"});
    EXPECT_EQ(rowsOf(copied(1, 3, colors::black, [&](Canvas& c) { c.stretchDraw({0, 0, 1, 3}, column); })), (Rows {"o", "b", "s"}));
    EXPECT_EQ(rowsOf(copied(1, 2, colors::black, [&](Canvas& c) { c.stretchDraw({0, 0, 1, 2}, column); })), (Rows {"o", "s"}));
    EXPECT_EQ(rowsOf(copied(1, 1, colors::black, [&](Canvas& c) { c.stretchDraw({0, 0, 1, 1}, column); })), (Rows {"o"}));
    // A reversed target rectangle stretches and mirrors at once.
    EXPECT_EQ(rowsOf(copied(4, 2, colors::black, [](Canvas& c) { c.stretchDraw({4, 0, 0, 2}, bitmapOf({"o#", "b."})); })),
        (Rows {"##oo", "..bb"}));
    // Shrinking 8 columns to 4 takes 0, 2, 5 and 7, not 0, 2, 4 and 6: the first and last columns
    // are kept and the picks are spread symmetrically.
    EXPECT_EQ(stretchMap(4, 8), (std::vector<int> {0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(stretchMap(9, 3), (std::vector<int> {0, 4, 8}));
    EXPECT_EQ(stretchMap(8, 4), (std::vector<int> {0, 2, 5, 7}));
}

TEST(CanvasStretch, KeepsFirstAndLastAndNeverBothRepeatsAndDrops)
{
    // For every pair of sizes from 1 to 24, the map starts at column 0, ends at the last column
    // when the target has more than one pixel, and never goes backwards. Enlarging drops nothing,
    // while shrinking repeats nothing.
    for (int from = 1; from <= 24; ++from) {
        for (int to = 1; to <= 24; ++to) {
            const std::vector<int> map = stretchMap(from, to);
            EXPECT_EQ(map.front(), 0) << from << " -> " << to;
            if (to > 1) {
                EXPECT_EQ(map.back(), from - 1) << from << " -> " << to;
            }
            std::vector<int> uses(from);
            for (std::size_t i = 0; i < map.size(); ++i) {
                ASSERT_TRUE(map[i] >= 0 && map[i] < from);
                if (i > 0) {
                    ASSERT_LE(map[i - 1], map[i]) << from << " -> " << to;
                }
                ++uses[map[i]];
            }
            const int fewest = *std::min_element(uses.begin(), uses.end());
            const int most = *std::max_element(uses.begin(), uses.end());
            if (to >= from) {
                EXPECT_GE(fewest, 1) << from << " -> " << to; // nothing dropped
                // (to + from - 1) / from is to / from rounded up; for example, 5 columns stretched
                // to 8 may use a column at most twice.
                EXPECT_LE(most, (to + from - 1) / from) << from << " -> " << to;
            } else {
                EXPECT_LE(most, 1) << from << " -> " << to; // nothing repeated
            }
        }
    }
    // One pixel more repeats exactly one column.
    for (int n = 1; n <= 40; ++n) {
        // From n to n + 1 columns, exactly one neighbouring pair of target pixels shares a source
        // column.
        const std::vector<int> map = stretchMap(n, n + 1);
        int repeats = 0;
        for (int i = 1; i <= n; ++i)
            repeats += map[i] == map[i - 1];
        EXPECT_EQ(repeats, 1) << n;
    }
}

// A mirror-symmetric picture (a four-way flip) stays symmetric through any stretch.
TEST(CanvasStretch, SymmetricPicturesStaySymmetric)
{
    // Columns x and 2 * half - 1 - x share colour x + 1, so the source reads the same both ways.
    // Each stretched row must then read the same both ways too, which needs a mapping symmetric
    // about the centre.
    for (int half = 1; half <= 12; ++half) {
        Bitmap source(2 * half, 1);
        for (int x = 0; x < half; ++x) {
            source.setPixel(x, 0, static_cast<Rgb>(x + 1));
            source.setPixel(2 * half - 1 - x, 0, static_cast<Rgb>(x + 1));
        }
        for (int to = 1; to <= 30; ++to) {
            Bitmap target(to, 1);
            Canvas(target).stretchDraw({0, 0, to, 1}, source);
            for (int x = 0; x < to; ++x)
                ASSERT_EQ(target.pixel(x, 0), target.pixel(to - 1 - x, 0)) << 2 * half << " -> " << to;
        }
    }
}

TEST(CanvasStretch, FarTargetRectanglesAreClippedBeforeMapping)
{
    // The picture sits at the centre of a huge target: every pixel comes from the source's
    // bottom-right quarter.
    Bitmap picture = copied(4, 4, colors::black, [](Canvas& c) {
        c.stretchDraw({-1'000'000, -1'000'000, 1'000'000, 1'000'000}, bitmapOf({"o#", "bs"}));
    });
    // Only the visible 4 x 4 part is mapped. Those pixels lie just past the middle of the huge
    // target in both directions, so each takes the 's' at source pixel (1, 1).
    EXPECT_EQ(rowsOf(picture), (Rows {"ssss", "ssss", "ssss", "ssss"}));
}

// ---- Focus rectangle and 3-D frame ----------------------------------------------------------

TEST(CanvasFocusRect, DottedInvertingFrameThatCancelsItself)
{
    Bitmap picture(6, 5);
    Canvas canvas(picture);
    // The frame inverts alternate pixels along its edge, turning them from black to white; the
    // right column is x = 4 and the bottom row is y = 3, inside the exclusive corner.
    canvas.drawFocusRect({0, 0, 5, 4});
    EXPECT_EQ(rowsOf(picture), (Rows {"#.#.#.", "......", "#...#.", ".#.#..", "......"}));
    // Drawing the same focus rectangle again inverts the same pixels back.
    canvas.drawFocusRect({0, 0, 5, 4});
    EXPECT_EQ(rowsOf(picture), (Rows(5, "......")));
    // One column wide: each pixel is inverted once, not once per side.
    canvas.drawFocusRect({2, 0, 3, 4});
    EXPECT_EQ(rowsOf(picture), (Rows {"..#...", "......", "..#...", "......", "......"}));

    // Whole, inner, partly off-picture and huge rectangles: one call must change the noise
    // picture, and a second call must restore it exactly.
    for (const Rect rect : {Rect {0, 0, 6, 5}, Rect {1, 1, 3, 2}, Rect {-3, 2, 9, 40}, Rect {-1'000'000, -5, 1'000'000, 3}}) {
        Bitmap textured = noise(6, 5);
        const Bitmap before = textured;
        Canvas c(textured);
        c.drawFocusRect(rect);
        EXPECT_FALSE(textured == before);
        c.drawFocusRect(rect);
        EXPECT_TRUE(textured == before);
    }
    Bitmap untouched = noise(6, 5);
    const Bitmap before = untouched;
    Canvas c(untouched);
    // A reversed rectangle draws nothing, and the huge rectangle's edges all lie far outside the 6
    // x 5 picture.
    c.drawFocusRect({4, 0, 1, 4}); // reversed
    c.drawFocusRect({-1'000'000, -1'000'000, 1'000'000, 1'000'000});
    EXPECT_TRUE(untouched == before);
}

TEST(CanvasFrame3D, SunkenEdgeOfTheGradientControl)
{
    Bitmap picture = filled(6, 5, colors::red);
    Canvas canvas(picture);
    const Rect all = {0, 0, 6, 5};
    // The ring's top and left take the first colour and its bottom and right the second, with the
    // top-right and bottom-left corners going to the second. The call returns the rectangle shrunk
    // by one on each side.
    EXPECT_EQ(canvas.frame3D(all, gray, colors::white), (Rect {1, 1, 5, 4}));
    canvas.frame3D({1, 1, 5, 4}, gray, colors::white);
    // Over the same ring as the call before, black top-left and silver bottom-right replace it,
    // leaving the red 2 x 2 centre.
    canvas.frame3D({1, 1, 5, 4}, colors::black, silver);
    EXPECT_EQ(rowsOf(picture), (Rows {
                                   "ggggg#",
                                   "g...s#",
                                   "g.oos#",
                                   "gssss#",
                                   "######",
                               }));
    // Two rings in one call.
    Bitmap twice = filled(6, 5, colors::red);
    Canvas twiceCanvas(twice);
    // A count of 2 draws two nested rings with the same colours and returns the rectangle shrunk
    // by two.
    EXPECT_EQ(twiceCanvas.frame3D(all, gray, colors::white, 2), (Rect {2, 2, 4, 3}));
    EXPECT_EQ(rowsOf(twice), (Rows {"ggggg#", "gggg##", "ggoo##", "g#####", "######"}));
}

TEST(CanvasFrame3D, DrawnLikeAOnePixelPen)
{
    Bitmap picture = filled(4, 4, colors::red);
    Canvas canvas(picture);
    // A clear pen suppresses the frame.
    canvas.setPenStyle(PenStyle::Clear);
    canvas.frame3D({0, 0, 4, 4}, colors::white, colors::blue);
    EXPECT_EQ(rowsOf(picture), (Rows(4, "oooo")));

    for (const Rect rect : {Rect {0, 0, 7, 6}, Rect {2, 1, 3, 5}, Rect {1, 2, 6, 3}, Rect {-9, -9, 30, 3}}) {
        Bitmap textured = noise(7, 6);
        const Bitmap before = textured;
        Canvas c(textured);
        // Under XorPen, frame3D follows the raster mode, and drawing it twice restoring the noise
        // shows that each ring pixel, with three rings, is changed once.
        c.setRasterMode(RasterMode::XorPen);
        c.frame3D(rect, colors::white, makeRgb(1, 2, 3), 3);
        EXPECT_FALSE(textured == before);
        c.frame3D(rect, colors::white, makeRgb(1, 2, 3), 3);
        EXPECT_TRUE(textured == before) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
}

// ---- Fills and pixels ----------------------------------------------------------------------------

TEST(CanvasFloodFill, FillsTheWholeAreaOfOneColour)
{
    // A new Bitmap is black. floodFill replaces every pixel of the given surface colour that is
    // four-way connected to the seed with the brush colour.
    Bitmap picture(5, 4);
    Canvas canvas(picture);
    canvas.setBrushColor(colors::white);
    canvas.floodFill(2, 1, colors::black);
    EXPECT_EQ(rowsOf(picture), (Rows(4, "#####")));
}

TEST(CanvasFloodFill, DoesNotPassBetweenPixelsThatTouchAtACorner)
{
    Bitmap picture(8, 8);
    Canvas canvas(picture);
    canvas.setPenColor(colors::red);
    canvas.moveTo(0, 7);
    // The line leaves out its end point and draws the anti-diagonal; the fill from (0, 0) stays
    // above it because black pixels meeting only at a corner are not connected.
    canvas.lineTo(8, -1);
    canvas.setBrushColor(colors::white);
    canvas.floodFill(0, 0, colors::black);
    EXPECT_EQ(rowsOf(picture), (Rows {
                                   "#######o",
                                   "######o.",
                                   "#####o..",
                                   "####o...",
                                   "###o....",
                                   "##o.....",
                                   "#o......",
                                   "o.......",
                               }));
}

TEST(CanvasFloodFill, DoesNothingUnlessTheSeedHasTheColourAndTheBrushDiffers)
{
    const Bitmap original = bitmapOf({"o#b", "oo."});
    struct Case {
        int x, y;
        Rgb surface, brush;
        BrushStyle style;
    };
    // The cases are: the seed is not the surface colour, the brush equals the surface, the brush
    // is clear, the seed is left of the picture, and the seed is right of the picture.
    const Case cases[] = {
        {0, 0, colors::white, colors::blue, BrushStyle::Solid}, // seed is red, not white
        {0, 0, colors::red, colors::red, BrushStyle::Solid},    // already the brush colour
        {0, 0, colors::red, colors::blue, BrushStyle::Clear},
        {-1, 0, colors::red, colors::blue, BrushStyle::Solid},
        {3, 1, colors::black, colors::blue, BrushStyle::Solid},
    };
    for (const Case& c : cases) {
        Bitmap picture = original;
        Canvas canvas(picture);
        canvas.setBrushColor(c.brush);
        canvas.setBrushStyle(c.style);
        canvas.floodFill(c.x, c.y, c.surface);
        EXPECT_EQ(rowsOf(picture), rowsOf(original));
    }
    Bitmap picture = original;
    Canvas canvas(picture);
    canvas.setBrushColor(colors::blue);
    // The three red pixels are four-way connected and become blue, while the blue at (2, 0) is
    // untouched.
    canvas.floodFill(1, 1, colors::red);
    EXPECT_EQ(rowsOf(picture), (Rows {"b#b", "bb."}));
}

// Random two-colour pictures against a plain breadth-first fill.
TEST(CanvasFloodFill, MatchesAPixelByPixelFillOnMazes)
{
    // A fixed-seed linear congruential generator, so every run builds the same mazes and seeds.
    std::uint32_t state = 99;
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 16; };
    for (int round = 0; round < 20; ++round) {
        const int width = 17 + round * 3, height = 11 + round * 2;
        Bitmap picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (next() % 100 < 38)
                    picture.setPixel(x, y, colors::white);
        const int sx = static_cast<int>(next() % width), sy = static_cast<int>(next() % height);
        const Rgb surface = picture.pixel(sx, sy);

        // The reference fill: breadth-first over the four neighbours, marking each pixel of the
        // surface colour once.
        Bitmap expected = picture;
        std::deque<Point> queue {{sx, sy}};
        expected.setPixel(sx, sy, colors::red);
        while (!queue.empty()) {
            Point p = queue.front();
            queue.pop_front();
            for (Point q : {Point {p.x + 1, p.y}, Point {p.x - 1, p.y}, Point {p.x, p.y + 1}, Point {p.x, p.y - 1}})
                if (expected.contains(q.x, q.y) && expected.pixel(q.x, q.y) == surface) {
                    expected.setPixel(q.x, q.y, colors::red);
                    queue.push_back(q);
                }
        }
        Canvas canvas(picture);
        canvas.setBrushColor(colors::red);
        canvas.floodFill(sx, sy, surface);
        ASSERT_EQ(rowsOf(picture), rowsOf(expected)) << "round " << round;
    }
}

TEST(CanvasFillRect, PaintsLeftTopInclusiveRightBottomExclusiveInPlainCopy)
{
    auto fill = [](Rect rect, BrushStyle style = BrushStyle::Solid) {
        return rowsOf(copied(5, 3, colors::black, [&](Canvas& c) {
            c.setRasterMode(RasterMode::XorPen);
            c.setBrushColor(colors::red);
            c.setBrushStyle(style);
            c.fillRect(rect);
        }));
    };
    // {1, 0, 3, 2} paints columns 1 to 2 and rows 0 to 1. The far rectangle is clipped to rows 1
    // to 2. Unlike copyRect, a reversed rectangle paints nothing, and so does a clear brush.
    EXPECT_EQ(fill({1, 0, 3, 2}), (Rows {".oo..", ".oo..", "....."}));
    EXPECT_EQ(fill({-1'000'000, 1, 1'000'000, 1'000'000}), (Rows {".....", "ooooo", "ooooo"}));
    EXPECT_EQ(fill({3, 0, 1, 2}), (Rows(3, ".....")));
    EXPECT_EQ(fill({0, 0, 5, 3}, BrushStyle::Clear), (Rows(3, ".....")));
}

TEST(CanvasPixel, ReadsAndWritesInsideOnly)
{
    Bitmap picture(3, 2);
    Canvas canvas(picture);
    canvas.setPixel(2, 1, colors::red);
    // Writes outside the bitmap are ignored, and pixel() returns an empty optional there.
    canvas.setPixel(3, 1, colors::red);
    canvas.setPixel(-1, 0, colors::red);
    EXPECT_EQ(rowsOf(picture), (Rows {"...", "..o"}));
    EXPECT_EQ(canvas.pixel(2, 1), colors::red);
    EXPECT_FALSE(canvas.pixel(3, 0).has_value());
    EXPECT_FALSE(canvas.pixel(0, -1).has_value());
}

} // namespace
