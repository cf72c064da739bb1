#include "image/bitmap.h"
#include "image/canvas.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace cpx;

namespace {

// The smallest rectangle holding every pixel where the two pictures differ.
Rect differences(const Bitmap& a, const Bitmap& b)
{
    Rect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area = unite(area, {x, y, x + 1, y + 1});
    return area;
}

bool holds(const Rect& outer, const Rect& inner)
{
    return inner.isEmpty() || (outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom);
}

struct Drawing {
    const char* name;
    std::function<void(Canvas&, std::mt19937&)> draw;
};

int coordinate(std::mt19937& random) { return std::uniform_int_distribution<int>(-12, 52)(random); }

// Every drawing of the canvas, with random places, pens and raster modes.
const std::vector<Drawing>& drawings()
{
    static const std::vector<Drawing> table = {
        {"lineTo", [](Canvas& c, std::mt19937& r) { c.moveTo(coordinate(r), coordinate(r)); c.lineTo(coordinate(r), coordinate(r)); }},
        {"polyline", [](Canvas& c, std::mt19937& r) { c.polyline({{coordinate(r), coordinate(r)}, {coordinate(r), coordinate(r)}, {coordinate(r), coordinate(r)}}); }},
        {"rectangle", [](Canvas& c, std::mt19937& r) { c.rectangle(coordinate(r), coordinate(r), coordinate(r), coordinate(r)); }},
        {"ellipse", [](Canvas& c, std::mt19937& r) { c.ellipse(coordinate(r), coordinate(r), coordinate(r), coordinate(r)); }},
        {"pie", [](Canvas& c, std::mt19937& r) { c.pie({coordinate(r), coordinate(r), coordinate(r), coordinate(r)}, {coordinate(r), coordinate(r)}, {coordinate(r), coordinate(r)}); }},
        {"fillRect", [](Canvas& c, std::mt19937& r) { c.fillRect({coordinate(r), coordinate(r), coordinate(r), coordinate(r)}); }},
        {"floodFill", [](Canvas& c, std::mt19937& r) {
             const int x = coordinate(r), y = coordinate(r);
             if (auto surface = c.pixel(x, y))
                 c.floodFill(x, y, *surface);
         }},
        {"copyRect", [](Canvas& c, std::mt19937& r) {
             const Bitmap source = test::noise(17, 13, r());
             c.copyRect({coordinate(r), coordinate(r), coordinate(r), coordinate(r)}, source, {0, 0, 17, 13});
         }},
        {"invert", [](Canvas& c, std::mt19937& r) {
             c.copyRect({coordinate(r), coordinate(r), coordinate(r), coordinate(r)}, c.bitmap(), {0, 0, 1, 1}, CopyMode::DestinationInvert);
         }},
        {"drawTransparent", [](Canvas& c, std::mt19937& r) { c.drawTransparent(coordinate(r), coordinate(r), test::noise(9, 7, r()), colors::black); }},
        {"drawFocusRect", [](Canvas& c, std::mt19937& r) { c.drawFocusRect({coordinate(r), coordinate(r), coordinate(r), coordinate(r)}); }},
        {"frame3D", [](Canvas& c, std::mt19937& r) { c.frame3D({coordinate(r), coordinate(r), coordinate(r), coordinate(r)}, colors::white, 0x123456, 3); }},
    };
    return table;
}

void choosePen(Canvas& canvas, std::mt19937& random)
{
    canvas.setPenWidth(std::uniform_int_distribution<int>(0, 7)(random));
    canvas.setPenColor(random() & 0xFFFFFF);
    canvas.setBrushColor(random() & 0xFFFFFF);
    canvas.setPenStyle(static_cast<PenStyle>(random() % 3));
    canvas.setBrushStyle(random() % 4 == 0 ? BrushStyle::Clear : BrushStyle::Solid);
    canvas.setRasterMode(random() % 2 ? RasterMode::CopyPen : RasterMode::XorPen);
}

} // namespace

TEST(ChangeLog, EveryCanvasDrawingNotesAnAreaHoldingWhatItChanged)
{
    std::mt19937 random(11);
    for (const Drawing& drawing : drawings())
        for (int round = 0; round < 40; ++round) {
            // A few flat patches, so that fills find areas to fill.
            Bitmap picture = test::noise(41, 37, random());
            Canvas(picture).fillRect({5, 5, 30, 20});
            const Bitmap before = picture;
            const ChangeStamp stamp = picture.changeStamp();
            Canvas canvas(picture);
            choosePen(canvas, random);
            drawing.draw(canvas, random);
            const std::optional<Rect> changed = picture.changedSince(stamp);
            ASSERT_TRUE(changed) << drawing.name;
            EXPECT_TRUE(holds(*changed, differences(before, picture))) << drawing.name << " round " << round;
        }
}

TEST(ChangeLog, TellsTheAreaOnlyWhileEveryWriteWasNoted)
{
    Bitmap picture = test::noise(30, 20, 5);
    const ChangeStamp first = picture.changeStamp();
    EXPECT_NE(first, ChangeStamp{0});
    EXPECT_EQ(picture.changedSince(first), Rect{});

    // A copy shares the pixels and so the stamp; drawing on one copies the pixels, and the
    // drawn copy tells what changed since.
    const Bitmap shared = picture;
    EXPECT_EQ(shared.changeStamp(), first);
    Canvas canvas(picture);
    canvas.fillRect({2, 3, 6, 8});
    const ChangeStamp second = picture.changeStamp();
    EXPECT_NE(second, first);
    EXPECT_EQ(shared.changeStamp(), first);
    EXPECT_EQ(picture.changedSince(first), (Rect{2, 3, 6, 8}));
    EXPECT_EQ(shared.changedSince(second), std::nullopt) << "a stamp of another picture";

    // Several drawings after a stamp was taken add up, and a stamp taken between them tells
    // only the later ones.
    canvas.fillRect({10, 1, 12, 2});
    canvas.fillRect({11, 4, 13, 6});
    EXPECT_EQ(picture.changedSince(second), (Rect{10, 1, 13, 6}));
    const ChangeStamp third = picture.changeStamp();
    canvas.fillRect({20, 15, 25, 18});
    EXPECT_EQ(picture.changedSince(third), (Rect{20, 15, 25, 18}));
    EXPECT_EQ(picture.changedSince(second), (Rect{10, 1, 25, 18}));
    EXPECT_EQ(picture.changedSince(first), (Rect{2, 1, 25, 18}));
    picture.setPixel(0, 0, colors::white); // not noted
    EXPECT_EQ(picture.changedSince(third), std::nullopt) << "a write that noted no area";
    EXPECT_EQ(picture.changedSince(second), std::nullopt);

    // Once a stamp is taken again, noted drawings are known again from there.
    const ChangeStamp fourth = picture.changeStamp();
    canvas.fillRect({1, 1, 3, 3});
    EXPECT_EQ(picture.changedSince(fourth), (Rect{1, 1, 3, 3}));

    // An unnoted write while nobody holds the current stamp still breaks the chain of those
    // who hold older ones.
    canvas.fillRect({4, 4, 5, 5});
    picture.row(19)[0] ^= 1;
    EXPECT_EQ(picture.changedSince(fourth), std::nullopt);

    // Drawing that stays off the picture changes nothing.
    const ChangeStamp fifth = picture.changeStamp();
    canvas.fillRect({40, 40, 50, 50});
    EXPECT_EQ(picture.changedSince(fifth), Rect{});

    // A watcher far behind learns nothing rather than too little.
    const ChangeStamp old = picture.changeStamp();
    for (int i = 0; i < 40; ++i) {
        canvas.fillRect({i % 30, 0, i % 30 + 1, 1});
        (void)picture.changeStamp();
    }
    EXPECT_EQ(picture.changedSince(old), std::nullopt);
    EXPECT_EQ(Bitmap().changeStamp(), ChangeStamp{0});
    EXPECT_EQ(Bitmap().changedSince(0), std::nullopt);
}
