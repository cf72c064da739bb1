/*
 * Checks the 3x3 convolution filters and the classic emboss against a slow reference and
 * hand-worked pictures, then through the editor. referenceConvolution spells out the wrap rule
 * with its corner exception. The parameterised suite runs each named filter both through its own
 * function and through convolve3x3 with its kernel, and both must equal the reference byte for
 * byte. Further tests pin truncating division, clamping, 32-bit wrap of the weighted sum, the
 * bordered copy left in scratch, refusal of a zero divisor, empty pictures, and the menu and
 * execute paths with their snapshot, undo and busy calls.
 */
#include "editor/editor.h"
#include "effects/filters.h"
#include "error.h"
#include "numeric/numeric.h"
#include "test_host.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace cpx;
using effects::ConvolutionKernel;

namespace {

// Reads channel c (0 to 2) of pixel x in row y from a packed row of three bytes per pixel.
int channel(const Bitmap& picture, int x, int y, int c) { return picture.row(y)[3 * x + c]; }

// The filter in picture terms: every tap reads the pixel at ((x + dx) mod W, (y + dy) mod H),
// except that a tap leaving the picture across a corner (out in both directions) reads the
// pixel itself.
Bitmap referenceConvolution(const Bitmap& source, const ConvolutionKernel& kernel)
{
    const int w = source.width();
    const int h = source.height();
    Bitmap result(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The sum is 64-bit and never wraps; the 32-bit wrap of convolve3x3 is pinned
                // separately by GenericKernelsDivideTruncateAndWrapIn32Bits.
                std::int64_t sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        bool outX = x + dx < 0 || x + dx >= w;
                        bool outY = y + dy < 0 || y + dy >= h;
                        // In a 5 x 4 picture, pixel (0, 0) reads itself for tap (-1, -1) but pixel
                        // (4, 0) for tap (-1, 0); adding w and h before the modulo keeps -1 from
                        // giving a negative index.
                        int sx = outX && outY ? x : (x + dx + w) % w;
                        int sy = outX && outY ? y : (y + dy + h) % h;
                        // Weights run row by row, so dy = -1, dx = -1 is index 0 and the centre
                        // tap is index 4.
                        sum += kernel.weights[static_cast<std::size_t>(3 * (dy + 1) + dx + 1)] * channel(source, sx, sy, c);
                    }
                }
                // Integer division truncates toward zero before the clamp, so a sum of -7 with
                // divisor 2 gives -3 and then 0.
                result.row(y)[3 * x + c] = static_cast<std::uint8_t>(clampByte(static_cast<int>(sum / kernel.divisor)));
            }
        }
    }
    return result;
}

// Pairs a filter function with the kernel it must apply; flatTurnsBlack says whether a
// single-colour picture must come out black instead of unchanged.
struct NamedFilter {
    const char* name;
    void (*filter)(Bitmap&, Bitmap&);
    ConvolutionKernel kernel;
    bool flatTurnsBlack;
};

const std::vector<NamedFilter>& namedFilters()
{
    namespace k = effects::kernels;
    static const std::vector<NamedFilter> filters = {
        {"SoftenMore", effects::softenMore, k::softenMore, false},
        {"SoftenLess", effects::softenLess, k::softenLess, false},
        {"EdgeEnhanceMore", effects::edgeEnhanceMore, k::edgeEnhanceMore, false},
        {"EdgeEnhanceLess", effects::edgeEnhanceLess, k::edgeEnhanceLess, false},
        {"EdgeEmbossMore", effects::edgeEmbossMore, k::edgeEmbossMore, false},
        {"EdgeEmbossLess", effects::edgeEmbossLess, k::edgeEmbossLess, false},
        {"HiPass", effects::hiPass, k::hiPass, false},
        {"Sharpen", effects::sharpen, k::sharpen, false},
        {"Laplace", effects::laplace, k::laplace, true},
        {"Blur", effects::blur, k::blur, false},
        {"FindEdges", effects::findEdges, k::findEdges, true},
        {"GaussianSoft", effects::gaussianSoft, k::gaussianSoft, false},
    };
    return filters;
}

// Lets gtest print a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const NamedFilter& filter, std::ostream* os) { *os << filter.name; }

class KernelFilter : public ::testing::TestWithParam<NamedFilter> {};

// The name generator gives each instance the filter's name, such as
// Filters/KernelFilter.WrapsAroundTheEdgesWithTheCornerRule/Sharpen.
INSTANTIATE_TEST_SUITE_P(Filters, KernelFilter, ::testing::ValuesIn(namedFilters()),
                         [](const ::testing::TestParamInfo<NamedFilter>& info) { return std::string(info.param.name); });

TEST_P(KernelFilter, WrapsAroundTheEdgesWithTheCornerRule)
{
    const NamedFilter& f = GetParam();
    // In the 1 x 1, 1 x 4 and 4 x 1 sizes every tap in the one-pixel direction lands back on the
    // same column or row, and in 37 x 2 both vertical taps of each row reach the other row.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {3, 3}, {5, 3}, {19, 7}, {37, 2}};
    // The seed rises per size, so each picture gets different noise.
    std::uint32_t seed = 7;
    for (auto [w, h] : sizes) {
        const Bitmap source = test::noise(w, h, seed++);
        const Bitmap expected = referenceConvolution(source, f.kernel);
        // One scratch serves both calls, so whatever the first call leaves in it must not change
        // the second result.
        Bitmap named = source, generic = source, scratch;
        f.filter(named, scratch);
        effects::convolve3x3(f.kernel.weights, f.kernel.divisor, generic, scratch);
        EXPECT_TRUE(named == expected) << w << " x " << h;
        EXPECT_TRUE(generic == expected) << w << " x " << h;
    }
}

TEST_P(KernelFilter, KeepsFlatPicturesOrTurnsThemBlack)
{
    const NamedFilter& f = GetParam();
    // Distinct channel values catch a filter that mixes channels up.
    const Rgb color = makeRgb(200, 100, 37);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {6, 5}}) {
        Bitmap picture = test::filled(w, h, color), scratch;
        f.filter(picture, scratch);
        EXPECT_TRUE(picture == test::filled(w, h, f.flatTurnsBlack ? colors::black : color)) << w << " x " << h;
    }
}

// Expected channel values of a whole picture, row by row; the same value in every channel.
void expectGray(const Bitmap& picture, const std::vector<std::vector<int>>& rows)
{
    // The size checks are ASSERT, so a mismatch stops before rows are indexed out of range.
    ASSERT_EQ(picture.height(), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.height(); ++y) {
        ASSERT_EQ(picture.width(), static_cast<int>(rows[static_cast<std::size_t>(y)].size()));
        for (int x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(channel(picture, x, y, c), rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) << "x " << x << " y " << y;
    }
}

TEST(ConvolutionFilters, SoftenMoreSpreadsAWhiteCornerPixelAcrossTheWrap)
{
    // The top-left pixel's own diagonal tap across the corner reads itself, so it becomes
    // 2 * 255 / 16 = 31 like its neighbours; the opposite corner's diagonal tap reads the
    // opposite corner, which stays black.
    Bitmap picture(5, 4), scratch;
    picture.setPixel(0, 0, colors::white);
    effects::softenMore(picture, scratch);
    // Row 3 and column 4 are lit through the plain vertical and horizontal wrap, which the corner
    // rule does not touch.
    expectGray(picture, {{31, 31, 0, 0, 31},
                         {31, 31, 0, 0, 31},
                         {0, 0, 0, 0, 0},
                         {31, 31, 0, 0, 0}});
}

TEST(ConvolutionFilters, CentreWeightsOnASinglePixel)
{
    // Laplace: 8 * 255 clamps to 255 and the neighbours' negative sums clamp to 0.
    // Sharpen: 16 * 100 / 8 = 200.
    struct Case {
        const char* name;
        void (*filter)(Bitmap&, Bitmap&);
        int value;
        int expected;
    };
    for (const Case& c : {Case{"Laplace", effects::laplace, 255, 255}, Case{"Sharpen", effects::sharpen, 100, 200}}) {
        Bitmap picture(5, 5), scratch;
        picture.setPixel(2, 2, makeRgb(c.value, c.value, c.value));
        c.filter(picture, scratch);
        std::vector<std::vector<int>> expected(5, std::vector<int>(5, 0));
        expected[2][2] = c.expected;
        SCOPED_TRACE(c.name);
        expectGray(picture, expected);
    }
}

TEST(ConvolutionFilters, SoftenLessTruncatesItsQuotient)
{
    // Only the pixel above the centre is lit, with weight 1 and divisor 6.
    for (auto [above, expected] : std::vector<std::pair<int, int>>{{5, 0}, {6, 1}, {11, 1}, {12, 2}}) {
        Bitmap picture(3, 3), scratch;
        picture.setPixel(1, 0, makeRgb(above, above, above));
        effects::softenLess(picture, scratch);
        EXPECT_EQ(channel(picture, 1, 1, 0), expected) << above;
    }
}

TEST(ConvolutionFilters, ScratchHoldsTheBorderedCopy)
{
    // Distinct pixels a..f in a 3 x 2 picture:  a b c / d e f.
    Bitmap picture(3, 2), scratch;
    const Rgb a = makeRgb(1, 0, 0), b = makeRgb(2, 0, 0), c = makeRgb(3, 0, 0);
    const Rgb d = makeRgb(4, 0, 0), e = makeRgb(5, 0, 0), f = makeRgb(6, 0, 0);
    const Rgb source[2][3] = {{a, b, c}, {d, e, f}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, source[y][x]);
    effects::softenMore(picture, scratch);
    // Scratch is the picture with a one-pixel border: each edge repeats the opposite side, and
    // each border corner repeats the nearest picture corner, so the top-left is a and the
    // bottom-right is f.
    const std::vector<std::vector<Rgb>> expected = {{a, d, e, f, c},
                                                    {c, a, b, c, a},
                                                    {f, d, e, f, d},
                                                    {d, a, b, c, f}};
    // A 3 x 2 picture gives a 5 x 4 scratch, one pixel wider on every side.
    ASSERT_EQ(scratch.width(), 5);
    ASSERT_EQ(scratch.height(), 4);
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 5; ++u)
            EXPECT_EQ(scratch.pixel(u, v), expected[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)]) << u << ", " << v;
}

TEST(ConvolutionFilters, GenericKernelsDivideTruncateAndWrapIn32Bits)
{
    struct Case {
        std::array<std::int32_t, 9> weights;
        std::uint16_t divisor;
        int value;
        int expected;
    };
    const std::array<std::int32_t, 9> ones = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::array<std::int32_t, 9> big = {0, 0, 0, 0, 1 << 24, 0, 0, 0, 0};
    // The sum is formed in 32-bit signed arithmetic before dividing: -2^31 / 32768 = -65536 and
    // -2^24 / 32768 = -512, and both clamp to 0.
    for (const Case& c : {
             Case{ones, 3, 20, 60},          // a 1 x 1 picture: value * weight sum / divisor
             Case{ones, 3, 100, 255},        // 900 / 3 clamps
             Case{ones, 7, 100, 128},        // 900 / 7 = 128.57 truncates
             Case{big, 32768, 127, 255},     // 127 * 2^24 fits 32 bits
             Case{big, 32768, 128, 0},       // 128 * 2^24 wraps to -2^31
             Case{big, 32768, 255, 0},       // 255 * 2^24 wraps to -2^24
         }) {
        // In a 1 x 1 picture every tap reads the one pixel, either by wrap or by the corner rule.
        Bitmap picture = test::filled(1, 1, makeRgb(c.value, c.value, c.value)), scratch;
        effects::convolve3x3(c.weights, c.divisor, picture, scratch);
        EXPECT_EQ(channel(picture, 0, 0, 0), c.expected) << c.value << " / " << c.divisor;
    }
}

TEST(ConvolutionFilters, ZeroDivisorIsRefusedBeforeAnyChange)
{
    const Bitmap source = test::noise(4, 3, 99);
    Bitmap picture = source, scratch;
    // convolve3x3 must throw Error on divisor 0 before writing any pixel.
    EXPECT_THROW(effects::convolve3x3({0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, picture, scratch), Error);
    EXPECT_TRUE(picture == source);
}

TEST(ConvolutionFilters, EmptyPicturePassesThrough)
{
    Bitmap picture, scratch;
    // Both calls on an empty picture return without throwing and without giving it a size.
    effects::sharpen(picture, scratch);
    effects::classicEmboss(picture, 250, scratch);
    EXPECT_TRUE(picture.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Classic Emboss

TEST(ClassicEmboss, FlatPicturesBecomeHalfTheLightness)
{
    // In a flat picture the diagonal neighbour and the pixel's own value cancel, leaving half the
    // lightness clamped to 0..255: 3 gives 1, 600 gives 300 and then 255, and -4 gives -2 and then
    // 0.
    for (auto [lightness, expected] : std::vector<std::pair<int, int>>{
             {250, 125}, {1, 0}, {0, 0}, {3, 1}, {510, 255}, {600, 255}, {-4, 0}}) {
        Bitmap picture = test::filled(4, 3, makeRgb(90, 17, 240)), scratch;
        effects::classicEmboss(picture, lightness, scratch);
        EXPECT_TRUE(picture == test::filled(4, 3, makeRgb(expected, expected, expected))) << lightness;
    }
}

TEST(ClassicEmboss, HalvesTheLightnessTowardZero)
{
    // Columns 10 10 0 0: pixel 2 reads 10 two pixels on (across the wrap) and 0 itself.
    for (auto [lightness, expected] : std::vector<std::pair<int, int>>{{250, 135}, {3, 11}, {1, 10}, {-1, 10}, {-3, 9}}) {
        Bitmap picture(4, 1), scratch;
        picture.setPixel(0, 0, makeRgb(10, 10, 10));
        picture.setPixel(1, 0, makeRgb(10, 10, 10));
        effects::classicEmboss(picture, lightness, scratch);
        EXPECT_EQ(channel(picture, 2, 0, 1), expected) << lightness;
    }
}

TEST(ClassicEmboss, MarksBothBoundariesOfAWhiteLeftHalf)
{
    Bitmap picture(8, 3), scratch;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, colors::white);
    effects::classicEmboss(picture, 250, scratch);
    // x = 2 reads x = 4: 0 - 255 + 125 clamps to 0; x = 6 reads x = 0 across the wrap: 255 - 0 +
    // 125 clamps to 255; x = 0 and x = 4 read pixels equal to their own and keep 125.
    const std::vector<int> row = {125, 125, 0, 0, 125, 125, 255, 255};
    expectGray(picture, {row, row, row});
}

TEST(ClassicEmboss, ReadsTwoPixelsOnDiagonallyWithWrap)
{
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 1}, {5, 4}, {21, 6}}) {
        const Bitmap source = test::noise(w, h, static_cast<std::uint32_t>(w * 31 + h));
        Bitmap picture = source, scratch;
        effects::classicEmboss(picture, 101, scratch);
        // Scratch ends holding an unchanged copy of the source picture.
        EXPECT_TRUE(scratch == source);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(channel(picture, x, y, c), clampByte(channel(source, (x + 2) % w, (y + 2) % h, c) + 50 - channel(source, x, y, c)))
                        << w << " x " << h << " at " << x << ", " << y;
    }
}

// ---------------------------------------------------------------------------------------------
// Through the editor

TEST(FilterRoutines, MenuCommandTakesTheSnapshotFiltersAndShows)
{
    cpx::test::ScriptedHost host;
    Editor editor(host);
    const Bitmap before = test::noise(6, 4, 5);
    editor.doc().work = before;
    editor.doc().showWork();

    // Menu id 100 is Soften More, as effectName below confirms.
    editor.runFromMenu(100);

    Bitmap expected = before, scratch;
    effects::softenMore(expected, scratch);
    EXPECT_TRUE(editor.doc().work == expected);
    EXPECT_TRUE(editor.doc().shown == expected);
    // Undo holds the picture from before the filter, so the menu command snapshots first.
    EXPECT_TRUE(editor.doc().undo == before);
    // The texture is 8 x 6 for a 6 x 4 picture, two more in each direction.
    EXPECT_EQ(editor.doc().texture.width(), 8);
    EXPECT_EQ(editor.doc().texture.height(), 6);
    EXPECT_EQ(editor.curEffect(), 100);
    EXPECT_EQ(editor.effectName(), "Soften More");
    // The busy state is entered once and left again, so the depth ends at 0.
    EXPECT_EQ(host.busyCalls, 1);
    EXPECT_EQ(host.busyDepth, 0);

    editor.undo();
    EXPECT_TRUE(editor.doc().work == before);
}

TEST(FilterRoutines, ExecuteStoresTheLightnessAndEmbosses)
{
    cpx::test::ScriptedHost host;
    Editor editor(host);
    editor.doc().work = test::filled(5, 5, makeRgb(10, 20, 30));
    // Classic Emboss is id 106; execute reads 41 from the main amount field and stores it in the
    // settings.
    editor.selectFromTree(106, "Classic Emboss");
    editor.panel().amtMain.text = "41";

    editor.execute();

    EXPECT_EQ(editor.settings().val(106), 41);
    // Every channel of a flat picture becomes 41 / 2 = 20, whatever its own value.
    EXPECT_TRUE(editor.doc().work == test::filled(5, 5, makeRgb(20, 20, 20)));
    EXPECT_TRUE(editor.doc().shown == editor.doc().work);
    EXPECT_TRUE(editor.doc().undo == test::filled(5, 5, makeRgb(10, 20, 30)));
}

} // namespace
