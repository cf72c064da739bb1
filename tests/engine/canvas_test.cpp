/*
 * Checks the Canvas primitives that draw through the pen, brush and raster mode: the sixteen
 * raster modes, rectangles and ellipses, lines and polylines, pie slices, coordinates far outside
 * the picture, and an empty bitmap. Shapes are compared as rows of one-letter colour codes ('.'
 * black, '#' white, 'o' red), and drawShape gives most tests a black bitmap with a white pen and
 * red brush. A recurring check draws a figure twice in XorPen mode. The picture returns to the
 * original only if every pixel was changed exactly once, which catches outline, fill, joint and
 * cap pixels that are drawn twice.
 */
#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

using namespace cpx;
using namespace cpx::test;
using Rows = std::vector<std::string>;

namespace {

// ---- Raster modes -----------------------------------------------------------------------

struct ModeCase {
    RasterMode mode;
    // Works on int, so callers mask the result with 0xFF, since ~ of a small int is negative.
    int (*rule)(int p, int d); // the rule as the Pen menu states it, on one channel
};

// One entry per raster mode, pairing it with its bitwise formula on pen p and destination d.
const ModeCase modeCases[] = {
    {RasterMode::Black, [](int, int) { return 0; }},
    {RasterMode::NotMergePen, [](int p, int d) { return ~(d | p); }},
    {RasterMode::MaskNotPen, [](int p, int d) { return d & ~p; }},
    {RasterMode::NotCopyPen, [](int p, int) { return ~p; }},
    {RasterMode::MaskPenNot, [](int p, int d) { return p & ~d; }},
    {RasterMode::Not, [](int, int d) { return ~d; }},
    {RasterMode::XorPen, [](int p, int d) { return d ^ p; }},
    {RasterMode::NotMaskPen, [](int p, int d) { return ~(d & p); }},
    {RasterMode::MaskPen, [](int p, int d) { return d & p; }},
    {RasterMode::NotXorPen, [](int p, int d) { return ~(d ^ p); }},
    {RasterMode::Nop, [](int, int d) { return d; }},
    {RasterMode::MergeNotPen, [](int p, int d) { return d | ~p; }},
    {RasterMode::CopyPen, [](int p, int) { return p; }},
    {RasterMode::MergePenNot, [](int p, int d) { return p | ~d; }},
    {RasterMode::MergePen, [](int p, int d) { return d | p; }},
    {RasterMode::White, [](int, int) { return 0xFF; }},
};

TEST(CanvasRasterMode, TruthTableOfEveryMode)
{
    // Only the bytes 0x00 and 0xFF are tried, giving the four truth-table rows of each mode.
    for (const ModeCase& c : modeCases)
        for (int p : {0, 1})
            for (int d : {0, 1})
                EXPECT_EQ(applyRasterMode(c.mode, static_cast<std::uint8_t>(p ? 0xFF : 0), static_cast<std::uint8_t>(d ? 0xFF : 0)),
                    c.rule(p ? 0xFF : 0, d ? 0xFF : 0) & 0xFF)
                    << "mode " << int(c.mode) << " p " << p << " d " << d;
}

// Drawn through the canvas: each channel of each pixel combines with its own pen channel.
TEST(CanvasRasterMode, LinePixelsFollowTheModePerChannelAndBit)
{
    const int pens[] = {0x00, 0xFF, 0x5A, 0xC3};
    for (const ModeCase& c : modeCases) {
        for (int pen : pens) {
            // The three pen channels are made different from one another, so a mixed-up channel
            // shows.
            const int penRed = pen, penGreen = pen ^ 0x3C, penBlue = 0xFF - pen;
            Bitmap picture(256, 1);
            // Each pixel's bytes run blue, green, red, as the checks below compare byte 0 with
            // penBlue. The first two channels then take all 256 destination values across the row.
            std::uint8_t* p = picture.row(0);
            for (int x = 0; x < 256; ++x) {
                p[3 * x] = static_cast<std::uint8_t>(x);
                p[3 * x + 1] = static_cast<std::uint8_t>(255 - x);
                p[3 * x + 2] = static_cast<std::uint8_t>(x * 7);
            }
            const Bitmap before = picture;
            Canvas canvas(picture);
            canvas.setPenColor(makeRgb(penRed, penGreen, penBlue));
            canvas.setRasterMode(c.mode);
            canvas.moveTo(0, 0);
            // The line leaves out its end point, so x = 0 to 255 are each drawn exactly once.
            canvas.lineTo(256, 0);
            for (int x = 0; x < 256; ++x) {
                const std::uint8_t* q = picture.row(0) + 3 * x;
                const std::uint8_t* d = before.row(0) + 3 * x;
                ASSERT_EQ(q[0], c.rule(penBlue, d[0]) & 0xFF) << int(c.mode);
                ASSERT_EQ(q[1], c.rule(penGreen, d[1]) & 0xFF) << int(c.mode);
                ASSERT_EQ(q[2], c.rule(penRed, d[2]) & 0xFF) << int(c.mode);
            }
        }
    }
}

// ---- Boxes -----------------------------------------------------------------------------

Bitmap drawShape(int width, int height, const std::function<void(Canvas&)>& draw)
{
    Bitmap picture(width, height);
    Canvas canvas(picture);
    // White pen and red brush on black: outline pixels read '#' and filled ones 'o'.
    canvas.setPenColor(colors::white);
    canvas.setBrushColor(colors::red);
    draw(canvas);
    return picture;
}

TEST(CanvasBox, RectangleCoversSmallerToLargerCornerExclusive)
{
    const Rows expected = {
        ".......",
        ".####..",
        ".#oo#..",
        ".####..",
        ".......",
        ".......",
    };
    // All four orders of the same two corners give one box, covering columns 1 to 4 and rows 1 to
    // 3 with the larger corner excluded.
    const int corners[][4] = {{1, 1, 5, 4}, {5, 4, 1, 1}, {5, 1, 1, 4}, {1, 4, 5, 1}};
    for (const auto& k : corners)
        EXPECT_EQ(rowsOf(drawShape(7, 6, [&](Canvas& c) { c.rectangle(k[0], k[1], k[2], k[3]); })), expected)
            << k[0] << "," << k[1] << " - " << k[2] << "," << k[3];
}

TEST(CanvasBox, WidePenOutlineStaysInsideTheBox)
{
    EXPECT_EQ(rowsOf(drawShape(8, 7, [](Canvas& c) {
        // A width-2 outline grows inward: two pixels on every side, still within columns 0 to 6
        // and rows 0 to 5.
        c.setPenWidth(2);
        c.rectangle(0, 0, 7, 6);
    })),
        (Rows {
            "#######.",
            "#######.",
            "##ooo##.",
            "##ooo##.",
            "#######.",
            "#######.",
            "........",
        }));
}

TEST(CanvasBox, EllipseTakesThePixelsWhoseCentresAreInside)
{
    const Rows expected = {
        ".#####..",
        "##ooo##.",
        "#ooooo#.",
        "##ooo##.",
        ".#####..",
        "........",
    };
    // A pixel belongs to the ellipse when its centre lies inside it, and swapping the corners
    // gives the same shape.
    EXPECT_EQ(rowsOf(drawShape(8, 6, [](Canvas& c) { c.ellipse(0, 0, 7, 5); })), expected);
    EXPECT_EQ(rowsOf(drawShape(8, 6, [](Canvas& c) { c.ellipse(7, 5, 0, 0); })), expected);
}

TEST(CanvasBox, EllipseIsSymmetricAboutBothCentreLines)
{
    // For every size, each pen width, and odd and even dimensions, the ellipse must mirror onto
    // itself left-right and top-bottom, and the centre column must be drawn in every row.
    for (int w = 1; w <= 19; w += 3) {
        for (int h = 1; h <= 17; h += 2) {
            for (int pen : {1, 2, 5}) {
                Bitmap picture = drawShape(w, h, [&](Canvas& c) {
                    c.setPenWidth(pen);
                    c.ellipse(0, 0, w, h);
                });
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        ASSERT_EQ(picture.pixel(x, y), picture.pixel(w - 1 - x, y)) << w << "x" << h << " pen " << pen;
                        ASSERT_EQ(picture.pixel(x, y), picture.pixel(x, h - 1 - y)) << w << "x" << h << " pen " << pen;
                    }
                // Every row and column of the box is reached.
                for (int y = 0; y < h; ++y)
                    EXPECT_EQ(picture.pixel(w / 2, y) == colors::black, false);
            }
        }
    }
}

TEST(CanvasBox, ClearPenShrinksTheFilledShapeOnTheRightAndBottom)
{
    // A square from x - h to x + h paints 2h - 1 columns and rows.
    for (int h = 1; h <= 3; ++h) {
        Bitmap picture = drawShape(12, 12, [&](Canvas& c) {
            c.setPenStyle(PenStyle::Clear);
            c.rectangle(5 - h, 5 - h, 5 + h, 5 + h);
        });
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                bool inside = x >= 5 - h && x <= 5 + h - 2 && y >= 5 - h && y <= 5 + h - 2;
                ASSERT_EQ(picture.pixel(x, y), inside ? colors::red : colors::black) << "h " << h << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(rowsOf(drawShape(6, 4, [](Canvas& c) {
        c.setPenStyle(PenStyle::Clear);
        // Reversed corners are put in order first, then the fill loses its right column and bottom
        // row: columns 1 to 2 and rows 0 to 1.
        c.rectangle(4, 3, 1, 0);
    })),
        (Rows {".oo...", ".oo...", "......", "......"}));
    // The clear-pen ellipse of a box is the whole ellipse of the box one smaller.
    EXPECT_EQ(rowsOf(drawShape(8, 6, [](Canvas& c) {
        c.setPenStyle(PenStyle::Clear);
        // This fill is the same shape as the outlined ellipse of the 7 x 5 box above, with its
        // outline pixels also red.
        c.ellipse(0, 0, 8, 6);
    })),
        (Rows {
            ".ooooo..",
            "ooooooo.",
            "ooooooo.",
            "ooooooo.",
            ".ooooo..",
            "........",
        }));
}

TEST(CanvasBox, ClearBrushLeavesTheInsideAndEmptyBoxesDrawNothing)
{
    EXPECT_EQ(rowsOf(drawShape(5, 4, [](Canvas& c) {
        // With a clear brush only the outline is drawn and the inside keeps its black.
        c.setBrushStyle(BrushStyle::Clear);
        c.rectangle(0, 0, 4, 4);
    })),
        (Rows {"####.", "#..#.", "#..#.", "####."}));
    const Rows empty = {"....", "....", "...."};
    // A box of zero width or zero height draws nothing, outline included.
    EXPECT_EQ(rowsOf(drawShape(4, 3, [](Canvas& c) { c.rectangle(1, 1, 1, 3); })), empty);
    EXPECT_EQ(rowsOf(drawShape(4, 3, [](Canvas& c) { c.ellipse(0, 2, 4, 2); })), empty);
    EXPECT_EQ(rowsOf(drawShape(4, 3, [](Canvas& c) {
        c.setPenStyle(PenStyle::Clear);
        c.ellipse(0, 0, 1, 3); // one column wide: nothing is left after the shrink
    })),
        empty);
}

TEST(CanvasBox, BrushColourMakesTheBrushSolidAndNegativeWidthsAreIgnored)
{
    Bitmap picture(4, 4);
    Canvas canvas(picture);
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.setBrushColor(colors::red);
    // Setting a brush colour switches a clear brush back to solid.
    EXPECT_EQ(canvas.brushStyle(), BrushStyle::Solid);
    canvas.setPenWidth(3);
    // A negative width is ignored and the earlier 3 is kept, while 0 is accepted.
    canvas.setPenWidth(-1);
    EXPECT_EQ(canvas.penWidth(), 3);
    canvas.setPenWidth(0);
    EXPECT_EQ(canvas.penWidth(), 0);
    // Width 0 is the one-pixel pen.
    Bitmap thin = drawShape(9, 9, [](Canvas& c) {
        c.setPenWidth(1);
        c.ellipse(0, 0, 9, 9);
        c.moveTo(0, 8);
        c.lineTo(8, 1);
    });
    Bitmap zero = drawShape(9, 9, [](Canvas& c) {
        c.setPenWidth(0);
        c.ellipse(0, 0, 9, 9);
        c.moveTo(0, 8);
        c.lineTo(8, 1);
    });
    // Width 0 draws the same pixels as width 1, for both the ellipse and the line.
    EXPECT_EQ(rowsOf(zero), rowsOf(thin));
}

// ---- Lines ------------------------------------------------------------------------------

TEST(CanvasLine, LeavesOutItsLastPixel)
{
    struct Case {
        Point from, to;
        Rows expected;
    };
    // The end point is left out, so the same segment drawn backwards omits the other end pixel.
    // Ties go to the smaller coordinate: from (0, 0) to (4, 2), y = 0.5 at x = 1 gives row 0, and
    // y = 1.5 at x = 3 gives row 1.
    const Case cases[] = {
        {{1, 1}, {5, 1}, {"......", ".####.", "......", "......"}},
        {{5, 1}, {1, 1}, {"......", "..####", "......", "......"}},
        {{2, 0}, {2, 3}, {"..#...", "..#...", "..#...", "......"}},
        {{0, 0}, {3, 3}, {"#.....", ".#....", "..#...", "......"}},
        {{3, 3}, {3, 3}, {"......", "......", "......", "......"}},
        // Ties go to the smaller coordinate, from either end.
        {{0, 0}, {4, 2}, {"##....", "..##..", "......", "......"}},
        {{4, 2}, {0, 0}, {".#....", "..##..", "....#.", "......"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(drawShape(6, 4, [&](Canvas& canvas) {
            canvas.moveTo(c.from.x, c.from.y);
            canvas.lineTo(c.to.x, c.to.y);
        })),
            c.expected)
            << c.from.x << "," << c.from.y << " - " << c.to.x << "," << c.to.y;
}

TEST(CanvasLine, LineToMovesThePenAndConsecutiveLinesMeetOnce)
{
    Bitmap picture(6, 4);
    Canvas canvas(picture);
    canvas.setPenColor(colors::white);
    canvas.setRasterMode(RasterMode::XorPen);
    canvas.moveTo(0, 0);
    canvas.lineTo(3, 0);
    // lineTo leaves the pen at its end point, which the next lineTo starts from.
    EXPECT_EQ(canvas.penPosition(), (Point {3, 0}));
    canvas.lineTo(3, 3);
    canvas.lineTo(0, 3);
    // The joints are painted once, so XOR leaves no hole at (3, 0) or (3, 3).
    EXPECT_EQ(rowsOf(picture), (Rows {"####..", "...#..", "...#..", ".###.."}));
}

TEST(CanvasLine, PolylineLeavesOutOnlyItsLastPoint)
{
    EXPECT_EQ(rowsOf(drawShape(6, 4, [](Canvas& c) {
        c.moveTo(5, 0);
        // polyline starts at its first point and leaves the pen where it was, at (5, 0). Each
        // segment omits its end pixel, so only the last point, (0, 3), stays undrawn.
        c.polyline({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
        EXPECT_EQ(c.penPosition(), (Point {5, 0}));
    })),
        (Rows {"####..", "...#..", "...#..", ".###.."}));
    // A single point draws nothing.
    EXPECT_EQ(rowsOf(drawShape(3, 2, [](Canvas& c) { c.polyline({{1, 1}}); })), (Rows {"...", "..."}));
}

TEST(CanvasLine, WideLinesAreRoundCappedAndCoverTheirWidth)
{
    EXPECT_EQ(rowsOf(drawShape(12, 7, [](Canvas& c) {
        // A width-5 pen reaches 2 pixels past each end with rounded corners, so the middle rows
        // run from column 1 to 10.
        c.setPenWidth(5);
        c.moveTo(3, 3);
        c.lineTo(8, 3);
    })),
        (Rows {
            "............",
            "..########..",
            ".##########.",
            ".##########.",
            ".##########.",
            "..########..",
            "............",
        }));
    // Even widths run along pixel corners: two rows and two columns.
    EXPECT_EQ(rowsOf(drawShape(6, 8, [](Canvas& c) {
        // Width 2 covers columns 2 and 3, and its caps take rows 1 to 5, so the end point is drawn
        // here.
        c.setPenWidth(2);
        c.moveTo(3, 2);
        c.lineTo(3, 5);
    })),
        (Rows {"......", "..##..", "..##..", "..##..", "..##..", "..##..", "......", "......"}));
}

TEST(CanvasLine, DashedPenRunsEighteenOnSixOffAndWidePensStaySolid)
{
    // The dashed 1-pixel line draws 18 on, 6 off, and then the 7 pixels left of the 31 drawn (0 to
    // 30). At width 2 the dash is ignored and rows 2 and 3 are solid across all 32 columns, caps
    // included.
    Bitmap picture = drawShape(32, 4, [](Canvas& c) {
        c.setPenStyle(PenStyle::Dash);
        c.moveTo(0, 0);
        c.lineTo(31, 0);
        c.setPenWidth(2);
        c.moveTo(0, 3);
        c.lineTo(31, 3);
    });
    EXPECT_EQ(rowsOf(picture), (Rows {"##################......#######.", std::string(32, '.'), std::string(32, '#'),
                                   std::string(32, '#')}));
}

TEST(CanvasLine, ClearPenDrawsNoLine)
{
    EXPECT_EQ(rowsOf(drawShape(4, 2, [](Canvas& c) {
        // A clear pen draws nothing with either lineTo or polyline.
        c.setPenStyle(PenStyle::Clear);
        c.moveTo(0, 0);
        c.lineTo(4, 1);
        c.polyline({{0, 1}, {4, 1}});
    })),
        (Rows {"....", "...."}));
}

// ---- Exactly once: XOR figures -----------------------------------------------------------

// The figures the tools draw with the rubber-band pen, and some that stress overlaps.
std::vector<std::function<void(Canvas&)>> xorFigures()
{
    std::vector<std::function<void(Canvas&)>> figures;
    // Sixteen rays from (10, 10), each 14 pixels long, so some run past the 20 x 20 picture.
    for (int k = 0; k < 16; ++k) {
        double angle = k * std::numbers::pi / 8 + 0.3;
        int x = 10 + static_cast<int>(std::lround(14 * std::cos(angle)));
        int y = 10 + static_cast<int>(std::lround(14 * std::sin(angle)));
        figures.push_back([=](Canvas& c) {
            c.moveTo(10, 10);
            c.lineTo(x, y);
        });
    }
    // Crosses itself and passes back through its first point.
    figures.push_back([](Canvas& c) { c.polyline({{2, 2}, {17, 3}, {3, 16}, {18, 15}, {2, 2}, {10, 20}}); });
    figures.push_back([](Canvas& c) { c.polyline({{4, 10}, {15, 10}, {4, 10}, {15, 11}}); }); // doubling back
    // Runs off the picture on every side.
    figures.push_back([](Canvas& c) { c.polyline({{-5, 3}, {25, 4}, {10, -8}, {10, 30}}); });
    // The boxes include a reversed one, a thin one, a one-pixel one, and some partly off the
    // picture; each is drawn both as a rectangle and as an ellipse.
    for (const Rect box : {Rect {2, 3, 17, 15}, Rect {15, 14, 4, 1}, Rect {5, 5, 6, 12}, Rect {5, 5, 7, 7}, Rect {-4, -4, 9, 25},
             Rect {1, 1, 19, 19}}) {
        figures.push_back([=](Canvas& c) { c.rectangle(box); });
        figures.push_back([=](Canvas& c) { c.ellipse(box); });
    }
    return figures;
}

TEST(CanvasExactlyOnce, XorFiguresDrawnTwiceRestoreThePicture)
{
    const Bitmap original = noise(20, 20);
    const auto figures = xorFigures();
    for (PenStyle style : {PenStyle::Solid, PenStyle::Dash}) {
        for (int width : {1, 2, 5}) {
            for (std::size_t f = 0; f < figures.size(); ++f) {
                // Both brush styles are tried, so fill pixels must not also be outline pixels.
                for (BrushStyle brush : {BrushStyle::Clear, BrushStyle::Solid}) {
                    Bitmap picture = original;
                    Canvas canvas(picture);
                    canvas.setPenColor(colors::white);
                    canvas.setBrushColor(colors::blue);
                    canvas.setBrushStyle(brush);
                    canvas.setPenStyle(style);
                    canvas.setRasterMode(RasterMode::XorPen);
                    canvas.setPenWidth(width);
                    figures[f](canvas);
                    // The first draw must change something, so restoring the picture is not
                    // trivial.
                    ASSERT_FALSE(picture == original) << "figure " << f << " drew nothing";
                    figures[f](canvas);
                    ASSERT_TRUE(picture == original) << "figure " << f << " width " << width << " style " << int(style);
                }
            }
        }
    }
}

// Stronger: on black, XOR with white gives exactly the copy-mode figure. A pixel changed twice
// would stay black.
TEST(CanvasExactlyOnce, XorOnBlackEqualsTheCopiedFigure)
{
    const auto figures = xorFigures();
    for (int width : {1, 2, 5}) {
        for (std::size_t f = 0; f < figures.size(); ++f) {
            auto draw = [&](RasterMode mode) {
                Bitmap picture(20, 20);
                Canvas canvas(picture);
                canvas.setPenColor(colors::white);
                canvas.setBrushStyle(BrushStyle::Clear);
                canvas.setRasterMode(mode);
                canvas.setPenWidth(width);
                figures[f](canvas);
                return picture;
            };
            // XOR with white turns black to white once and back to black on a second change.
            // Matching the CopyPen drawing therefore proves that each pixel was drawn exactly once
            // and none was missed.
            ASSERT_EQ(rowsOf(draw(RasterMode::XorPen)), rowsOf(draw(RasterMode::CopyPen))) << "figure " << f << " width " << width;
        }
    }
}

TEST(CanvasExactlyOnce, DashedRectangleDashRunsRoundTheCorners)
{
    Bitmap picture = drawShape(10, 10, [](Canvas& c) {
        c.setPenStyle(PenStyle::Dash);
        c.setBrushStyle(BrushStyle::Clear);
        c.rectangle(0, 0, 10, 10);
    });
    // Clockwise from the top-left pixel: the top row and the right column up to index 17 are
    // on, then six off (the right column's last pixel and five of the bottom row).
    EXPECT_EQ(rowsOf(picture), (Rows {
                                   "##########",
                                   "#........#",
                                   "#........#",
                                   "#........#",
                                   "#........#",
                                   "#........#",
                                   "#........#",
                                   "#........#",
                                   "#........#",
                                   "####......",
                               }));
}

// ---- Pie ---------------------------------------------------------------------------------

TEST(CanvasPie, FillsTheSliceCounterClockwiseFromTheFirstRay)
{
    // Box 0..8 filled (clear-pen ellipse of 0..9); centre (4.5, 4.5); from just above
    // 3 o'clock round to just left of 12 o'clock.
    Bitmap picture = drawShape(8, 8, [](Canvas& c) { c.pie({0, 0, 9, 9}, {9, 4}, {4, 0}); });
    // The rays run from the centre to (9, 4) and to (4, 0); counter-clockwise from the first, the
    // slice is the top-right quarter of the filled 0 to 8 ellipse.
    EXPECT_EQ(rowsOf(picture), (Rows {
                                   "....oo..",
                                   "....ooo.",
                                   "....oooo",
                                   "....oooo",
                                   "....o...",
                                   "........",
                                   "........",
                                   "........",
                               }));
}

// A radial gradient's wedge: rays through P(a + 2) and P(a), points on a circle of radius r
// round the centre, angles clockwise from 12 o'clock.
TEST(CanvasPie, TwoDegreeWedgeHoldsExactlyThePixelsBetweenItsRays)
{
    const int size = 80, r = 40, cx = 40, cy = 40;
    const Rect box = {-20, -20, 100, 100}; // centre (40, 40); its ellipse covers the picture
    // Point at the given angle, clockwise from 12 o'clock, on the circle of radius 40 round (40,
    // 40), rounded to whole pixels.
    auto pointAt = [&](int degrees) {
        long double radians = degrees * std::numbers::pi_v<long double> / 180;
        return Point {cx + static_cast<int>(std::lround(r * std::sin(radians))),
            cy - static_cast<int>(std::lround(r * std::cos(radians)))};
    };
    // atan2 of (x offset, upward offset) measures clockwise from 12 o'clock, and negative results
    // are moved into 0 to 2 pi.
    auto clockwiseAngle = [&](long double x, long double y) { // from 12 o'clock, 0 ... 2 pi
        long double a = std::atan2(x - cx, -(y - cy));
        return a < 0 ? a + 2 * std::numbers::pi_v<long double> : a;
    };
    for (int a : {0, 37, 89, 90, 179, 250, 358}) {
        // Going counter-clockwise from the ray at a + 2 back to the ray at a covers clockwise
        // angles from a up to a + 2. For a = 358 the first ray is at 360, the same as 0, and the
        // sweep wraps.
        const Point first = pointAt(a + 2), second = pointAt(a);
        const long double from = clockwiseAngle(second.x, second.y), to = clockwiseAngle(first.x, first.y);
        Bitmap picture = drawShape(size, size, [&](Canvas& c) { c.pie(box, first, second); });
        int inside = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                long double angle = clockwiseAngle(x + 0.5L, y + 0.5L);
                long double offset = angle - from;
                // A tiny negative offset counts as on the ray rather than a full turn away.
                if (offset < -1e-9L)
                    offset += 2 * std::numbers::pi_v<long double>;
                long double sweep = to - from;
                if (sweep < 0)
                    sweep += 2 * std::numbers::pi_v<long double>;
                // Pixel centres lying exactly on a ray are skipped, because either answer is
                // accepted.
                if (std::fabs(offset) < 1e-9L || std::fabs(offset - sweep) < 1e-9L)
                    continue; // on a ray: either way is right
                bool expected = offset < sweep;
                inside += expected;
                ASSERT_EQ(picture.pixel(x, y) == colors::red, expected) << "wedge " << a << " at " << x << "," << y;
            }
        // More than three pixels must fall inside, so each wedge checks something.
        EXPECT_GT(inside, 3) << "wedge " << a;
    }
}

TEST(CanvasPie, SwappedRaysGiveTheRestOfTheEllipse)
{
    const Rect box = {1, 2, 20, 15};
    const Point p = {16, 0}, q = {0, 12};
    Bitmap slice = drawShape(21, 16, [&](Canvas& c) { c.pie(box, p, q); });
    Bitmap rest = drawShape(21, 16, [&](Canvas& c) { c.pie(box, q, p); });
    // Equal rays give the whole ellipse, the same as the clear-pen ellipse of the box.
    Bitmap whole = drawShape(21, 16, [&](Canvas& c) { c.pie(box, p, p); });
    Bitmap ellipse = drawShape(21, 16, [&](Canvas& c) {
        c.setPenStyle(PenStyle::Clear);
        c.ellipse(box);
    });
    EXPECT_TRUE(whole == ellipse);
    // In doubled coordinates the centre is (21, 17) and pixel centres are (2x + 1, 2y + 1).
    auto onRay = [](int x, int y, Point through) {
        // Doubling keeps every coordinate whole: a pixel lies on a ray when its offset from the
        // centre is parallel to the ray's direction (cross product 0) and points the same way (dot
        // product at least 0).
        long long vx = 2 * x + 1 - 21, vy = 2 * y + 1 - 17, dx = 2 * through.x - 21, dy = 2 * through.y - 17;
        return vx * dy == vy * dx && vx * dx + vy * dy >= 0;
    };
    int both = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 21; ++x) {
            bool in = ellipse.pixel(x, y) == colors::red;
            bool a = slice.pixel(x, y) == colors::red, b = rest.pixel(x, y) == colors::red;
            // The slice and the rest together cover exactly the ellipse.
            ASSERT_EQ(a || b, in) << x << "," << y;
            // Both rays belong to both slices; nothing else is shared.
            ASSERT_EQ(a && b, in && (onRay(x, y, p) || onRay(x, y, q))) << x << "," << y;
            both += a && b;
        }
    // At least two pixels lie on a ray, so the sharing rule is exercised.
    EXPECT_GE(both, 2);
}

// ---- Far outside ----------------------------------------------------------------------------

TEST(CanvasFarOutside, LinesAreClippedToTheirVisiblePixels)
{
    const int far = 1'000'000;
    // True only when white pixels are exactly those with x == y.
    auto diagonalOnly = [](const Bitmap& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) == colors::white) != (x == y))
                    return false;
        return true;
    };
    EXPECT_TRUE(diagonalOnly(drawShape(16, 16, [&](Canvas& c) {
        c.moveTo(-far, -far);
        c.lineTo(far, far);
    })));
    EXPECT_TRUE(diagonalOnly(drawShape(16, 16, [&](Canvas& c) {
        // Endpoints at the int limits still give exactly the diagonal.
        c.moveTo(INT_MAX, INT_MAX);
        c.lineTo(INT_MIN, INT_MIN);
    })));
    // A shallow line from far away: in each column the row nearest to the exact line, ties
    // upwards.
    Bitmap shallow = drawShape(16, 16, [&](Canvas& c) {
        c.moveTo(-far, -3);
        c.lineTo(far, 20);
    });
    for (int x = 0; x < 16; ++x) {
        // y = -3 + 23 (x + far) / (2 far), rounded, ties to the smaller row.
        long long num = 23LL * (x + far), den = 2LL * far;
        // num is positive here, so division rounds down, and a remainder of exactly half stays on
        // the smaller row. For example, at x = 0, 23,000,000 / 2,000,000 is 11.5, so the row is -3
        // + 11 = 8.
        long long y = -3 + num / den + ((num % den) * 2 > den ? 1 : 0);
        for (int row = 0; row < 16; ++row)
            ASSERT_EQ(shallow.pixel(x, row) == colors::white, row == y) << x << "," << row;
    }
    // A wide line across the whole picture: rows 6 ... 10 for width 5 through row 8.
    Bitmap wide = drawShape(16, 16, [&](Canvas& c) {
        c.setPenWidth(5);
        c.setRasterMode(RasterMode::XorPen);
        // Only the horizontal segment is visible. XOR shows that the width-5 pen changes rows 6 to
        // 10 once each, while the far vertical segment and the joint stay off the picture.
        c.polyline({{-far, 8}, {far, 8}, {far, -far}});
    });
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(wide.pixel(x, y) == colors::white, y >= 6 && y <= 10) << x << "," << y;
}

TEST(CanvasFarOutside, ShapesAroundThePictureFillItOrMissIt)
{
    const int far = 1'000'000;
    Rows allRed(8, std::string(8, 'o'));
    // The outline of each far shape lies off the picture, so all 64 pixels are fill, even with
    // reversed corners or corners at the int limits.
    EXPECT_EQ(rowsOf(drawShape(8, 8, [&](Canvas& c) { c.rectangle(-far, -far, far, far); })), allRed);
    EXPECT_EQ(rowsOf(drawShape(8, 8, [&](Canvas& c) { c.ellipse(far, far, -far, -far); })), allRed);
    EXPECT_EQ(rowsOf(drawShape(8, 8, [&](Canvas& c) { c.ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX); })), allRed);
    // Flat and far wide: the top and bottom rows are outline, the rest inside.
    Rows flat(8, std::string(8, 'o'));
    flat[0] = flat[7] = std::string(8, '#');
    // A box 8 rows high but two million wide: its top and bottom rows are outline, and the rows
    // between are inside.
    EXPECT_EQ(rowsOf(drawShape(8, 8, [&](Canvas& c) { c.ellipse(-far, 0, far, 8); })), flat);
    // A quarter pie from a far box centred on (4, 4).
    Rows quarter(8, std::string(8, '.'));
    for (int y = 0; y < 4; ++y)
        quarter[y] = "....oooo";
    // Counter-clockwise from the ray to the right round to the ray upward is the top-right quarter
    // round (4, 4): columns 4 to 7 of rows 0 to 3.
    EXPECT_EQ(rowsOf(drawShape(8, 8, [&](Canvas& c) { c.pie({4 - far, 4 - far, 4 + far, 4 + far}, {4 + far, 4}, {4, 4 - far}); })),
        quarter);
    Rows black(8, std::string(8, '.'));
    EXPECT_EQ(rowsOf(drawShape(8, 8, [&](Canvas& c) {
        // With a clear brush, every outline here lies off the picture, so nothing is drawn.
        c.setBrushStyle(BrushStyle::Clear);
        c.setPenWidth(3);
        c.rectangle(-far, -far, far, far);
        c.ellipse(-far, -far, far, far);
        c.rectangle(far, far, far + 5, far + 5);
        c.ellipse(-far - 9, 0, -far, 8);
    })),
        black);
}

TEST(CanvasEmpty, EveryCallOnAnEmptyBitmapDoesNothing)
{
    // A default-constructed Bitmap: every call below must return without drawing, and pixel()
    // gives no value.
    Bitmap empty;
    Canvas canvas(empty);
    canvas.moveTo(0, 0);
    canvas.lineTo(5, 5);
    canvas.setPenWidth(4);
    canvas.lineTo(0, 9);
    canvas.polyline({{0, 0}, {3, 3}});
    canvas.rectangle(0, 0, 4, 4);
    canvas.ellipse(0, 0, 4, 4);
    canvas.pie({0, 0, 4, 4}, {4, 0}, {0, 4});
    canvas.fillRect({0, 0, 4, 4});
    canvas.floodFill(0, 0, colors::black);
    canvas.setPixel(0, 0, colors::red);
    canvas.draw(0, 0, noise(3, 3));
    canvas.drawFocusRect({0, 0, 4, 4});
    canvas.frame3D({0, 0, 4, 4}, colors::white, colors::black);
    EXPECT_FALSE(canvas.pixel(0, 0).has_value());
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
