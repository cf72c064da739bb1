/*
 * Tests the scroll effect on pictures whose pixels encode their own coordinates. Each direction
 * wraps pixels around the edges, amounts are taken modulo the side, and negative amounts, INT_MIN
 * included, go the other way. The ScrollRoutine fixture drives scrolling through the editor: SetUp
 * puts a 16x8 coordinate picture in work and a 3x3 one in undo, then selects menu entry 407. Each
 * test types into the amount box and presses scroll, then checks the stored setting, the undo
 * picture and the busy count.
 */
#include "editor/editor.h"
#include "effects/scroll.h"
#include "error.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

using namespace cpx;

namespace {

// Pixel (x, y) holds red x, green y, so every pixel tells where it came from.
Bitmap coordinatePicture(int width, int height)
{
    // Channels stop at 255, so each pixel names its place only in pictures up to 256 on a side, as
    // every picture here is.
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x, y, 200));
    return picture;
}

// Scrolls a copy, so the source stays available for comparison.
Bitmap scrolled(const Bitmap& source, ScrollDirection direction, int amount)
{
    Bitmap picture = source;
    effects::scroll(picture, direction, amount);
    return picture;
}

// C++ % keeps the dividend's sign, so adding n and taking % again lands in 0..n-1: wrap(-2, 5)
// gives -2 + 5 = 3, then 3 % 5 = 3.
int wrap(long long value, int n)
{
    return static_cast<int>(((value % n) + n) % n);
}

} // namespace

TEST(Scroll, EachDirectionMovesThePictureWithWrapAround)
{
    const int w = 7, h = 5;
    const Bitmap source = coordinatePicture(w, h);
    const int a = 2;
    const Bitmap up = scrolled(source, ScrollDirection::Up, a);
    const Bitmap down = scrolled(source, ScrollDirection::Down, a);
    const Bitmap right = scrolled(source, ScrollDirection::Right, a);
    const Bitmap left = scrolled(source, ScrollDirection::Left, a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Up leaves at row y what was at row y + a, so the content moves up; Down takes it
            // from y - a, wrapped; Left and Right do the same along x.
            EXPECT_EQ(up.pixel(x, y), source.pixel(x, (y + a) % h));
            EXPECT_EQ(down.pixel(x, y), source.pixel(x, wrap(y - a, h)));
            EXPECT_EQ(right.pixel(x, y), source.pixel(wrap(x - a, w), y));
            EXPECT_EQ(left.pixel(x, y), source.pixel((x + a) % w, y));
        }
}

TEST(Scroll, AmountsThatGiveThePictureBack)
{
    const Bitmap source = coordinatePicture(256, 256);
    for (ScrollDirection direction : {ScrollDirection::Up, ScrollDirection::Down, ScrollDirection::Left, ScrollDirection::Right}) {
        // A zero amount or one full side (256) leaves every pixel in place.
        EXPECT_EQ(scrolled(source, direction, 0), source);
        EXPECT_EQ(scrolled(source, direction, 256), source);
        // Four scrolls of 64 add up to 256, one full side.
        Bitmap fourTimes = source;
        for (int i = 0; i < 4; ++i)
            effects::scroll(fourTimes, direction, 64);
        EXPECT_EQ(fourTimes, source);
    }
    // Opposite directions by the same amount cancel out.
    EXPECT_EQ(scrolled(scrolled(source, ScrollDirection::Up, 64), ScrollDirection::Down, 64), source);
    EXPECT_EQ(scrolled(scrolled(source, ScrollDirection::Left, 64), ScrollDirection::Right, 64), source);
}

TEST(Scroll, AmountsBeyondThePictureAreTakenModuloAndNegativeOnesGoTheOtherWay)
{
    const Bitmap source = coordinatePicture(7, 5);
    struct Case {
        ScrollDirection direction;
        int amount;
        ScrollDirection sameAs;
        int sameAmount;
    };
    // Right by 1000 equals Right by 6, since 1000 - 142 * 7 = 6. Down by -7 is Up by 7, and 7 mod
    // 5 gives Up 2. INT_MIN is compared with its wrapped amount, so it must not overflow inside
    // scroll.
    const Case cases[] = {
        {ScrollDirection::Up, 12, ScrollDirection::Up, 2},       // 12 mod 5
        {ScrollDirection::Up, -2, ScrollDirection::Down, 2},
        {ScrollDirection::Down, -7, ScrollDirection::Up, 2},     // -7 mod 5
        {ScrollDirection::Left, 16, ScrollDirection::Left, 2},   // 16 mod 7
        {ScrollDirection::Right, -3, ScrollDirection::Left, 3},
        {ScrollDirection::Right, 1000, ScrollDirection::Right, 6},
        {ScrollDirection::Up, INT_MIN, ScrollDirection::Up, wrap(INT_MIN, 5)},
        {ScrollDirection::Left, INT_MIN, ScrollDirection::Left, wrap(INT_MIN, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrolled(source, c.direction, c.amount), scrolled(source, c.sameAs, c.sameAmount)) << c.amount;
}

namespace {

class ScrollRoutine : public ::testing::Test {
protected:
    cpx::test::ScriptedHost host;
    Editor editor{host};

    void SetUp() override
    {
        Document& doc = editor.doc();
        doc.work = coordinatePicture(16, 8);
        doc.showWork();
        // undo gets a 3x3 picture unlike any result, so a test can tell whether a press replaced
        // the snapshot.
        doc.undo = beforeEffect;
        // Selects entry 407, whose amount box starts at "64" and whose stored setting the tests
        // read as val(407).
        editor.selectFromMenu(407);
    }

    // What the user typed into the amount box.
    void typeAmount(std::string text) { editor.panel().amtMain.text = std::move(text); }

    // SetUp reads this member; SetUp runs only after every member is built, so its place after
    // editor is fine.
    const Bitmap beforeEffect = coordinatePicture(3, 3);
};

} // namespace

// A press stores the typed amount and scrolls work, and shown follows. undo still holds the 3x3
// picture, so no snapshot was taken, and busyCalls stays 0.
TEST_F(ScrollRoutine, PressReadsTheAmountAndStoresItWithoutSnapshotOrHourglass)
{
    EXPECT_EQ(editor.panel().amtMain.text, "64");
    const Bitmap source = editor.doc().work;
    typeAmount("3");
    editor.scroll(ScrollDirection::Left);
    EXPECT_EQ(editor.settings().val(407), 3);
    EXPECT_EQ(editor.doc().work, scrolled(source, ScrollDirection::Left, 3));
    EXPECT_EQ(editor.doc().shown, editor.doc().work);
    EXPECT_EQ(editor.doc().undo, beforeEffect);
    EXPECT_EQ(host.busyCalls, 0);

    // The second press scrolls the already scrolled picture, so the two moves add up.
    typeAmount("5");
    editor.scroll(ScrollDirection::Down);
    EXPECT_EQ(editor.settings().val(407), 5);
    EXPECT_EQ(editor.doc().work, scrolled(scrolled(source, ScrollDirection::Left, 3), ScrollDirection::Down, 5));
}

// Parsing the amount fails before anything changes: work is untouched and the setting keeps 64.
TEST_F(ScrollRoutine, TextThatIsNotANumberStopsThePressBeforeAnyChange)
{
    const Bitmap source = editor.doc().work;
    typeAmount("4x");
    try {
        editor.scroll(ScrollDirection::Up);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "'4x' is not a valid integer value");
    }
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.settings().val(407), 64);
}

// Menu entry 403 takes a snapshot of source, then entry 407 is selected again before typing so the
// presses go through it.
TEST_F(ScrollRoutine, UndoAfterSeveralPressesGoesBackBeforeTheLastRealEffect)
{
    const Bitmap source = editor.doc().work;
    editor.runFromMenu(403); // Mirror L/R takes the snapshot
    editor.selectFromMenu(407);
    typeAmount("2");
    editor.scroll(ScrollDirection::Up);
    editor.scroll(ScrollDirection::Right);
    editor.scroll(ScrollDirection::Right);
    EXPECT_NE(editor.doc().work, source);
    // Since no press took its own snapshot, one undo goes past all three presses back to the
    // snapshot taken before entry 403.
    editor.undo();
    EXPECT_EQ(editor.doc().work, source);
}

// Execute stores the amount under 407 but leaves the picture as it was.
TEST_F(ScrollRoutine, ExecuteOnlyStoresTheAmount)
{
    const Bitmap source = editor.doc().work;
    typeAmount("9");
    editor.execute();
    EXPECT_EQ(editor.settings().val(407), 9);
    EXPECT_EQ(editor.doc().work, source);
}
