/*
 * Tests the sine-wave distortion from its smallest parts up to the editor routines. shiftColumns
 * and shiftRows move one column or row by a whole-pixel offset, either wrapping round or repeating
 * the edge pixel. sineDivisor and sineOffsets turn a peaks count or wavelength plus an amplitude
 * into one rounded offset per column or row, and sineWaveUpDown, sineWaveLeftRight and
 * sineWaveBoth chain these together. Every numberedPicture pixel records its own coordinates, read
 * back with sourceX and sourceY, and faults are checked by their failureOf message and an
 * unchanged picture.
 */
#include "distortion_fixtures.h"
#include "test_host.h"

#include "editor/editor.h"
#include "effects/sine_wave.h"
#include "error.h"

#include "test_pictures.h"

#include "run_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cpx;
using cpx::test::runEffect;
using namespace cpx::effects;
using cpx::test::loadPicture;
using cpx::test::numberedPicture;
using cpx::test::failureOf;
using cpx::test::ScriptedHost;
using cpx::test::sourceX;
using cpx::test::sourceY;

namespace {

// One table row: the offset given to the first line of a two-line picture, the edge mode, and the
// expected source index of each of its four pixels.
struct ShiftCase {
    int offset;
    WaveEdges edges;
    std::vector<int> sources; // where the four pixels of the moved line come from
};

// The same table serves columns and rows because the moved line is four pixels long in both tests.
// With Wrap, index i shows source (i − offset) mod 4, kept in 0 … 3: offset −7 gives (i + 7) mod
// 4, so index 0 shows 3. With Repeat, i − offset is clamped to 0 … 3: offset 1 gives −1, 0, 1, 2,
// clamped to 0, 0, 1, 2. The int minimum and maximum hold the index arithmetic to these results at
// the ends of the range.
const std::vector<ShiftCase> shiftCases = {
    {0, WaveEdges::Wrap, {0, 1, 2, 3}},
    {1, WaveEdges::Wrap, {3, 0, 1, 2}},
    {-1, WaveEdges::Wrap, {1, 2, 3, 0}},
    {4, WaveEdges::Wrap, {0, 1, 2, 3}},  // a full turn
    {-4, WaveEdges::Wrap, {0, 1, 2, 3}},
    {6, WaveEdges::Wrap, {2, 3, 0, 1}},
    {-7, WaveEdges::Wrap, {3, 0, 1, 2}},
    {0, WaveEdges::Repeat, {0, 1, 2, 3}},
    {1, WaveEdges::Repeat, {0, 0, 1, 2}},
    {-1, WaveEdges::Repeat, {1, 2, 3, 3}}, // moved up by 1: the lowest pixel repeats the bottom
    {-2, WaveEdges::Repeat, {2, 3, 3, 3}},
    {3, WaveEdges::Repeat, {0, 0, 0, 0}},
    {4, WaveEdges::Repeat, {0, 0, 0, 0}},
    {7, WaveEdges::Repeat, {0, 0, 0, 0}},  // amplitude plus offset beyond the height
    {-9, WaveEdges::Repeat, {3, 3, 3, 3}},
    {std::numeric_limits<int>::min(), WaveEdges::Repeat, {3, 3, 3, 3}},
    {std::numeric_limits<int>::max(), WaveEdges::Wrap, {1, 2, 3, 0}}, // 2^31 - 1 = 3 mod 4
};

} // namespace

// Only column 0 is moved; column 1 gets offset 0 and serves as the control that must come out
// untouched.
TEST(SineWaveShift, ColumnMovesDownByItsOffset)
{
    for (const ShiftCase& c : shiftCases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + (c.edges == WaveEdges::Wrap ? " wrap" : " repeat"));
        Bitmap picture = numberedPicture(2, 4);
        Bitmap scratch;
        std::vector<int> offsets = {c.offset, 0};
        shiftColumns(picture, scratch, offsets, c.edges);
        ASSERT_EQ(picture.width(), 2);
        ASSERT_EQ(picture.height(), 4);
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(sourceX(picture.pixel(0, y)), 0);
            EXPECT_EQ(sourceY(picture.pixel(0, y)), c.sources[static_cast<std::size_t>(y)]) << "row " << y;
            // numberedPicture builds the same picture on every call, so a fresh one is the
            // reference for the column that must not move.
            EXPECT_EQ(picture.pixel(1, y), numberedPicture(2, 4).pixel(1, y));
        }
    }
}

// The same table along a row: row 0 of a 4 × 2 picture moves right and row 1 is the control.
TEST(SineWaveShift, RowMovesRightByItsOffset)
{
    for (const ShiftCase& c : shiftCases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + (c.edges == WaveEdges::Wrap ? " wrap" : " repeat"));
        Bitmap picture = numberedPicture(4, 2);
        Bitmap scratch;
        std::vector<int> offsets = {c.offset, 0};
        shiftRows(picture, scratch, offsets, c.edges);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(sourceY(picture.pixel(x, 0)), 0);
            EXPECT_EQ(sourceX(picture.pixel(x, 0)), c.sources[static_cast<std::size_t>(x)]) << "column " << x;
            EXPECT_EQ(picture.pixel(x, 1), numberedPicture(4, 2).pixel(x, 1));
        }
    }
}

// One peak spreads half a sine period over the 255 steps from column 0 to column 255, so both ends
// land on a node. Offsets are rounded to the nearest integer: 10 · sin(127π/255) = 9.998 gives 10,
// and 7.08 gives 7.
TEST(SineWaveOffsets, PeaksPutWholeHalfWavesBetweenTheEnds)
{
    const std::vector<int> offsets = sineOffsets(256, 10, sineDivisor(256, 1.0f, WaveParameter::Peaks));
    EXPECT_EQ(offsets.front(), 0);
    EXPECT_EQ(offsets.back(), 0);
    EXPECT_EQ(offsets[127], 10);
    EXPECT_EQ(offsets[128], 10);
    EXPECT_EQ(offsets[64], 7); // 10 * sin(64 pi / 255) = 7.08
    for (int offset : offsets)
        EXPECT_GE(offset, 0);

    // Three half-waves of 85 columns each; column 127 lies in the second, where the sine is
    // negative: 50 · sin(381π/255) ≈ −49.99 rounds to −50.
    const std::vector<int> three = sineOffsets(256, 50, sineDivisor(256, 3.0f, WaveParameter::Peaks));
    EXPECT_EQ(three[0], 0);
    EXPECT_EQ(three[85], 0);  // 50 * sin(pi) after 85 of 255 columns: a node
    EXPECT_EQ(three[42], 50); // 50 * sin(126 pi / 255) = 49.98
    EXPECT_EQ(three[127], -50);
}

// In Wavelength mode 32 pixels make one radian: column 50 gives sin(50/32) ≈ 0.99997, so every
// amplitude tried comes out whole.
TEST(SineWaveOffsets, WavelengthIsPixelsPerRadian)
{
    const long double divisor = sineDivisor(256, 32.0f, WaveParameter::Wavelength);
    for (int amplitude : {1, 10, 30}) {
        const std::vector<int> offsets = sineOffsets(256, amplitude, divisor);
        EXPECT_EQ(offsets[50], amplitude) << amplitude;
        EXPECT_EQ(offsets[100], 0) << amplitude; // 30 * sin(100 / 32) = 0.499
    }
    EXPECT_EQ(sineOffsets(256, 31, divisor)[100], 1); // 31 * 0.0166 = 0.516
}

// Every offset must flip exactly with the sign of the amplitude, so the rounding has to treat −x
// like x; 2.5 peaks give stretches of both signs.
TEST(SineWaveOffsets, NegativeAmplitudeMirrorsTheWave)
{
    const long double divisor = sineDivisor(200, 2.5f, WaveParameter::Peaks);
    const std::vector<int> up = sineOffsets(200, 37, divisor);
    const std::vector<int> down = sineOffsets(200, -37, divisor);
    for (std::size_t t = 0; t < up.size(); ++t)
        EXPECT_EQ(down[t], -up[t]) << t;
}

// Column 128 moves by 10 (10 · sin(128π/255) ≈ 9.998) while the end columns stay. Up/down moves
// content down: row y shows row y − 10, written (y + 246) % 256 under Wrap to stay non-negative,
// while under Repeat the first ten rows repeat row 0.
TEST(SineWaveUpDown, PeaksOneMovesTheMiddleColumnsDown)
{
    const Bitmap source = numberedPicture(256, 256);
    Bitmap wrapped = source, repeated = source, scratch;
    sineWaveUpDown(wrapped, scratch, 10, 1.0f, WaveParameter::Peaks, WaveEdges::Wrap);
    sineWaveUpDown(repeated, scratch, 10, 1.0f, WaveParameter::Peaks, WaveEdges::Repeat);
    for (int y = 0; y < 256; ++y) {
        for (int x : {0, 255}) {
            EXPECT_EQ(wrapped.pixel(x, y), source.pixel(x, y));
            EXPECT_EQ(repeated.pixel(x, y), source.pixel(x, y));
        }
        // Column 128 moves down by the full 10 pixels.
        EXPECT_EQ(sourceY(wrapped.pixel(128, y)), (y + 246) % 256);
        EXPECT_EQ(sourceY(repeated.pixel(128, y)), y < 10 ? 0 : y - 10);
        EXPECT_EQ(sourceX(repeated.pixel(128, y)), 128);
    }
}

// Each case runs with both edge modes and in both directions; an empty message marks a case that
// must finish without error. Peaks 0 or −0 divides by zero; a width of 1 makes peaks 0 a 0 / 0,
// and peaks 3 a zero divisor that fails at the first pixel.
TEST(SineWaveUpDown, FaultsStopBeforeAnyPixelChanges)
{
    struct Case {
        int width;
        float wave;
        WaveParameter parameter;
        std::string message;
    };
    const std::string zero = messages::divisionByZero;
    const std::string invalid = messages::invalidOperation;
    const std::vector<Case> cases = {
        {5, 0.0f, WaveParameter::Peaks, zero},
        {5, -0.0f, WaveParameter::Peaks, zero},
        {1, 0.0f, WaveParameter::Peaks, invalid},  // 0 / 0 in the divisor
        {1, 3.0f, WaveParameter::Peaks, invalid},  // divisor 0, 0 / 0 at the first pixel
        {5, 0.0f, WaveParameter::Wavelength, invalid},
        {5, -3.0f, WaveParameter::Peaks, ""},
        {1, 32.0f, WaveParameter::Wavelength, ""},
        {5, std::numeric_limits<float>::infinity(), WaveParameter::Peaks, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " wave " + std::to_string(c.wave));
        const Bitmap source = numberedPicture(c.width, 6);
        for (WaveEdges edges : {WaveEdges::Wrap, WaveEdges::Repeat}) {
            Bitmap picture = source, scratch;
            EXPECT_EQ(failureOf([&] { sineWaveUpDown(picture, scratch, 3, c.wave, c.parameter, edges); }), c.message);
            if (!c.message.empty()) {
                EXPECT_EQ(picture, source);
            }
            // Left/Right meets the same faults along the height.
            Bitmap turned = numberedPicture(6, c.width);
            const Bitmap turnedSource = turned;
            EXPECT_EQ(failureOf([&] { sineWaveLeftRight(turned, scratch, 3, c.wave, c.parameter, edges); }), c.message);
            if (!c.message.empty()) {
                EXPECT_EQ(turned, turnedSource);
            }
        }
    }
}

// Each pixel (x, y) reads column x + offLR[y] and row y + offUD[x] of the unmoved source, both
// wrapped, so neither move sees the other's result.
TEST(SineWaveBoth, ReadsFromBothOffsetsAndWraps)
{
    const Bitmap source = numberedPicture(40, 30);
    Bitmap picture = source, scratch;
    sineWaveBoth(picture, scratch, 7, -5, 2.0f, 1.5f);
    const std::vector<int> offUD = sineOffsets(40, 7, sineDivisor(40, 2.0f, WaveParameter::Peaks));
    const std::vector<int> offLR = sineOffsets(30, -5, sineDivisor(30, 1.5f, WaveParameter::Peaks));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Adding the size before the second % brings negative sums into range: −3 gives (−3 %
            // 40 + 40) % 40 = 37.
            const int sx = ((x + offLR[static_cast<std::size_t>(y)]) % 40 + 40) % 40;
            const int sy = ((y + offUD[static_cast<std::size_t>(x)]) % 30 + 30) % 30;
            ASSERT_EQ(picture.pixel(x, y), source.pixel(sx, sy)) << x << "," << y;
        }
    // Positive offsets move the content up and to the left: column 10 (offset 7 > 0) shows
    // at row 0 what was 7 rows lower.
    EXPECT_GT(offUD[10], 0);
    EXPECT_EQ(sourceY(picture.pixel(10, 0)), offUD[10]);
}

// Amplitudes are cut to the picture with their signs kept: up/down to the height, 1000 to 9, and
// left/right to the width, −1000 to −16.
TEST(SineWaveBoth, AmplitudesAreLimitedToThePicture)
{
    const Bitmap source = numberedPicture(16, 9);
    Bitmap limited = source, clamped = source, scratch;
    sineWaveBoth(limited, scratch, 1000, -1000, 1.0f, 1.0f);
    sineWaveBoth(clamped, scratch, 9, -16, 1.0f, 1.0f);
    EXPECT_EQ(limited, clamped);
}

// Both divisors are computed before any pixel, up/down first. With width 1 and peaks 3 the up/down
// divisor is 0 and would fail only at the first pixel, so peaksLR 0 reports division by zero
// first.
TEST(SineWaveBoth, FaultsComeInTheOrderOfTheDivisors)
{
    struct Case {
        int width, height;
        float peaksUD, peaksLR;
        std::string message;
    };
    const std::string zero = messages::divisionByZero;
    const std::string invalid = messages::invalidOperation;
    const std::vector<Case> cases = {
        {5, 5, 0.0f, 2.0f, zero},
        {5, 5, 2.0f, 0.0f, zero},
        {1, 5, 0.0f, 2.0f, invalid},
        {1, 5, 3.0f, 0.0f, zero},   // the horizontal divisor fails before the first pixel
        {1, 5, 3.0f, 2.0f, invalid},
        {5, 1, 3.0f, 2.0f, invalid},
        {5, 5, -3.0f, 2.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Bitmap source = numberedPicture(c.width, c.height);
        Bitmap picture = source, scratch;
        EXPECT_EQ(failureOf([&] { sineWaveBoth(picture, scratch, 3, 3, c.peaksUD, c.peaksLR); }), c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(picture, source);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The routines with the panel

class SineWaveRoutine : public ::testing::Test {
protected:
    // Members are built in declaration order, so host exists before editor is given it.
    ScriptedHost host;
    Editor editor{host};
};

// Peaks 1 and amplitude 300 on a 256 × 256 picture: the run limits the amplitude to the height and
// writes 256 back into the panel, but the settings keep 300. The result goes into both work and
// shown, the source into undo.
TEST_F(SineWaveRoutine, ExecuteShowsTheLimitedHeightAndKeepsTheRemembered)
{
    const Bitmap source = numberedPicture(256, 256);
    loadPicture(editor, source);
    editor.selectFromTree(200, "SineWave U/D");
    editor.panel().amtMain.text = "1";
    editor.panel().amtSecond.text = "300";
    editor.execute();
    EXPECT_EQ(editor.panel().amtSecond.text, "256");
    EXPECT_EQ(editor.settings().val(200), 300);
    EXPECT_EQ(editor.settings().peaksUD, 1.0f);
    Bitmap expected = source, scratch;
    sineWaveUpDown(expected, scratch, 256, 1.0f, WaveParameter::Peaks, WaveEdges::Wrap);
    EXPECT_EQ(editor.doc().work, expected);
    EXPECT_EQ(editor.doc().shown, expected);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyDepth, 0);

    // The menu entry runs with the remembered 300 again, limited again.
    editor.runFromMenu(200);
    // The menu run works on the first result, so the expectation is the first one waved again.
    Bitmap twice = expected;
    sineWaveUpDown(twice, scratch, 256, 1.0f, WaveParameter::Peaks, WaveEdges::Wrap);
    EXPECT_EQ(editor.doc().work, twice);
    EXPECT_EQ(editor.panel().amtSecond.text, "300"); // the panel was rebuilt
}

// Left/Right limits against the width with the sign kept: −100 on a width of 16 becomes −16, while
// the settings keep −100.
TEST_F(SineWaveRoutine, NegativeHeightIsLimitedTheSameWay)
{
    loadPicture(editor, numberedPicture(16, 9));
    editor.selectFromTree(201, "SineWave L/R");
    editor.panel().amtMain.text = "2";
    editor.panel().amtSecond.text = "-100";
    editor.execute();
    EXPECT_EQ(editor.panel().amtSecond.text, "-16");
    EXPECT_EQ(editor.settings().val(201), -100);
    Bitmap expected = numberedPicture(16, 9), scratch;
    sineWaveLeftRight(expected, scratch, -16, 2.0f, WaveParameter::Peaks, WaveEdges::Wrap);
    EXPECT_EQ(editor.doc().work, expected);
}

// runEffect's values here are the amplitude, then the wave value; amplitude 0 moves nothing, yet
// the busy section still runs once.
TEST_F(SineWaveRoutine, ZeroAmplitudeChangesNothingButTakesTheSnapshot)
{
    const Bitmap source = numberedPicture(20, 10);
    loadPicture(editor, source);
    runEffect(editor, "sinewave-u-d", {0, 3.0f});
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(host.busyCalls, 1);
}

// The peaks box chooses Peaks or Wavelength and the wrap box Wrap or Repeat; amplitude 12 is below
// both height 40 and width 64, so no limiting enters.
TEST_F(SineWaveRoutine, CheckBoxesChooseWavelengthAndEdges)
{
    const Bitmap source = numberedPicture(64, 40);
    for (bool peaks : {true, false})
        for (bool wrap : {true, false}) {
            loadPicture(editor, source);
            editor.panel().ckbxPeaks.checked = peaks;
            editor.panel().ckbxWrap.checked = wrap;
            runEffect(editor, "sinewave-u-d", {12, 5.0f});
            Bitmap expected = source, scratch;
            sineWaveUpDown(expected, scratch, 12, 5.0f, peaks ? WaveParameter::Peaks : WaveParameter::Wavelength,
                           wrap ? WaveEdges::Wrap : WaveEdges::Repeat);
            EXPECT_EQ(editor.doc().work, expected) << peaks << wrap;

            loadPicture(editor, source);
            runEffect(editor, "sinewave-l-r", {12, 5.0f});
            expected = source;
            sineWaveLeftRight(expected, scratch, 12, 5.0f, peaks ? WaveParameter::Peaks : WaveParameter::Wavelength,
                              wrap ? WaveEdges::Wrap : WaveEdges::Repeat);
            EXPECT_EQ(editor.doc().work, expected) << peaks << wrap;
        }
}

TEST_F(SineWaveRoutine, WorksOnWhatTheScreenShows)
{
    // A tool has drawn on the screen picture that WorkBmp does not hold yet.
    loadPicture(editor, numberedPicture(30, 20));
    Bitmap drawn = numberedPicture(30, 20);
    drawn.setPixel(5, 5, colors::white);
    editor.doc().shown = drawn;
    runEffect(editor, "sinewave-u-d", {0, 3.0f});
    // With amplitude 0 the result is the starting picture itself, so work equal to drawn shows the
    // routine read shown, while undo holds the loaded work.
    EXPECT_EQ(editor.doc().work, drawn);
    EXPECT_EQ(editor.doc().undo, numberedPicture(30, 20));
}

// Peaks 0 fails in the divisor before the amplitude is limited, so the panel text survives; the
// inner catch checks the message and rethrows so EXPECT_THROW still sees the Error.
TEST_F(SineWaveRoutine, FaultLeavesPictureAndSnapshotEqual)
{
    const Bitmap source = numberedPicture(16, 9);
    loadPicture(editor, source);
    editor.panel().amtSecond.text = "unchanged";
    EXPECT_THROW(
        {
            try {
                runEffect(editor, "sinewave-u-d", {300, 0.0f});
            } catch (const Error& error) {
                EXPECT_STREQ(error.what(), messages::divisionByZero);
                throw;
            }
        },
        Error);
    EXPECT_EQ(editor.doc().work, source);
    EXPECT_EQ(editor.doc().undo, source);
    EXPECT_EQ(editor.panel().amtSecond.text, "unchanged"); // the divisor fails before the limit
    EXPECT_EQ(host.busyDepth, 0);

    // On a one-pixel-wide picture the fault comes at the first pixel, after the limit.
    const Bitmap thin = numberedPicture(1, 7);
    loadPicture(editor, thin);
    EXPECT_EQ(failureOf([&] { runEffect(editor, "sinewave-u-d", {300, 3.0f}); }), messages::invalidOperation);
    EXPECT_EQ(editor.doc().work, thin);
    EXPECT_EQ(editor.panel().amtSecond.text, "7");
}

// The "sinewave-both" values are peaks and amplitude for up/down, then for left/right: 300 is
// limited to the height 30 and −500 to the width, −50, matching the expected run.
TEST_F(SineWaveRoutine, BothIgnoresTheCheckBoxesAndThePanel)
{
    const Bitmap source = numberedPicture(50, 30);
    Bitmap expected = source, scratch;
    sineWaveBoth(expected, scratch, 30, -50, 3.0f, 2.0f);
    for (bool flags : {true, false}) {
        loadPicture(editor, source);
        editor.panel().ckbxPeaks.checked = flags;
        editor.panel().ckbxWrap.checked = flags;
        editor.panel().amtSecond.text = "x";
        runEffect(editor, "sinewave-both", {3.0f, 300, 2.0f, -500});
        EXPECT_EQ(editor.doc().work, expected);
        EXPECT_EQ(editor.panel().amtSecond.text, "x");
    }
}
