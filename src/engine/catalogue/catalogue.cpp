/*
 * Holds the effect catalogue and the seamless-tiling commands as two tables built once on first
 * use, and converts command-line ARG text to and from the values each row's run lambda reads. Each
 * row joins an id, captions, a shortcut, a command-line name, its fields and a lambda that reads
 * values by field index. Lookups by id, name, merge source and field place all search these tables
 * and return references into them. Ids fall in blocks of a hundred per group, which firstEffectId
 * and effectCount depend on. SeededRun fixes the generator's seed and clock for one run of a
 * random effect, and its destructor puts the clock back.
 */
#include "catalogue/catalogue.h"

#include "catalogue/routines.h"
#include "effects/cells.h"
#include "effects/color.h"
#include "effects/filters.h"
#include "effects/gaussian_blur.h"
#include "effects/patterns.h"
#include "effects/plasma.h"
#include "effects/polar.h"
#include "effects/seamless.h"
#include "effects/sine_wave.h"
#include "effects/tileable.h"
#include "error.h"
#include "numeric/random.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace cpx {

namespace {

using C = EffectContext;
using V = Values;
using F = FieldPlace;
using K = FieldKind;
using R = Remembered;
namespace r = routines;

// The one integer field most effects have: eAmtMain, remembered in EffectVal of its ID.
EffectField mainInteger(const char* arg, const char* caption, std::int32_t start, int id, const char* range)
{
    // Only the named members are set, so every other member keeps EffectField's default. The slot
    // is effectVal(id), so each catalogue row passes its own id to keep one remembered value per
    // effect.
    return {.arg = arg, .caption = caption, .start = start, .slot = effectVal(id), .range = range};
}

// The Set Size dialog's two fields, which open on the picture's size.
std::vector<EffectField> sizeFields()
{
    // Neither field has a start or a slot; an ARG that is missing takes the picture's width or
    // height through startFrom. The order width, height matches the {v.integer(0), v.integer(1)}
    // that both resize lambdas pass.
    return {{.arg = "WIDTH", .place = F::SizeDialog, .startFrom = FieldStart::PictureWidth},
            {.arg = "HEIGHT", .place = F::SizeDialog, .startFrom = FieldStart::PictureHeight}};
}

// Sine waves by peaks or by wavelength, as "Use Peaks" says; Execute reads the height first.
// The default button leaves the peaks and the wavelength alone.
std::vector<EffectField> sineWaveFields(int id, std::int32_t height, const char* range, float peaks, R peaksSlot, float wavelength,
                                        R wavelengthSlot)
{
    // Index 0 is the integer height and index 1 the real peaks value, which the single-wave
    // lambdas read as v.integer(0) and v.real(1). withoutPeaks supplies the caption, start and
    // slot that are used in place of the peaks ones when peaks are off.
    return {{.arg = "Height", .place = F::Second, .caption = "Height", .start = height, .slot = effectVal(id), .range = range},
            {.arg = "Peaks-or-Wavelength",
             .kind = K::Real,
             .caption = "Peaks",
             .start = peaks,
             .slot = remembered(peaksSlot),
             .withoutPeaks = WithoutPeaks{"Wavelength", wavelength, remembered(wavelengthSlot)},
             .restoredByDefault = false}};
}

// Mosaic and Circle Mosaic both read the cell size here, so the size check and the run always see
// the same value.
std::int32_t cellOf(const V& v) { return v.integer(0); }

// The table is a function-local static, built on the first call and kept for the whole program, so
// pointers and references handed out by the lookups below stay valid. Ids 100–113, 200–214,
// 300–307, 400–407 and 500–506 sit in the blocks that effectCount counts. The eighth string is the
// command-line name that the name lookups compare.
const std::vector<EffectInfo>& rows()
{
    static const std::vector<EffectInfo> catalogue{
        // Filters
        EffectInfo{100, "Soften More", "SoftenMore1", "Soften More", "Ctrl+Alt+Y", "Soften More", "", "soften-more", {}, [](C& c, const V&) { framed(c, effects::softenMore); }},
        EffectInfo{101, "Soften Less", "SoftenLess1", "Soften Less", "Ctrl+Y", "Soften Less", "", "soften-less", {}, [](C& c, const V&) { framed(c, effects::softenLess); }},
        EffectInfo{102, "Edge Enhance More", "EdgeEnhanceMore1", "Edge Enhance More", "Ctrl+Alt+A", "Edge Enhance More", "", "edge-enhance-more", {},
         [](C& c, const V&) { framed(c, effects::edgeEnhanceMore); }},
        EffectInfo{103, "Edge Enhance Less", "EdgeEnhanceLess1", "Edge Enhance Less", "Ctrl+Alt+B", "Edge Enhance Less", "", "edge-enhance-less", {},
         [](C& c, const V&) { framed(c, effects::edgeEnhanceLess); }},
        EffectInfo{104, "Edge Emboss More", "EdgeEmbossMore1", "Edge Emboss More", "Ctrl+Alt+C", "Edge Emboss More", "", "edge-emboss-more", {}, [](C& c, const V&) { framed(c, effects::edgeEmbossMore); }},
        EffectInfo{105, "Edge Emboss Less", "EdgeEmbossLess1", "Edge Emboss Less", "Ctrl+Alt+D", "Edge Emboss Less", "", "edge-emboss-less", {}, [](C& c, const V&) { framed(c, effects::edgeEmbossLess); }},
        EffectInfo{106, "Classic Emboss", "ClassicEmboss1", "Classic Emboss", "Ctrl+Alt+E", "Classic Emboss", "Range: 1 - 510", "classic-emboss",
         {mainInteger("Lightness", "Lightness", 250, 106, "1 - 510")}, [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap& texture) { effects::classicEmboss(work, v.integer(0), texture); }); }},
        EffectInfo{107, "Hi Pass", "HiPass1", "HiPass", "Ctrl+I", "HiPass", "", "hi-pass", {}, [](C& c, const V&) { framed(c, effects::hiPass); }},
        EffectInfo{108, "Sharpen", "Sharpen1", "Sharpen", "Ctrl+S", "Sharpen", "", "sharpen", {}, [](C& c, const V&) { framed(c, effects::sharpen); }},
        EffectInfo{109, "Laplace", "Laplace1", "Laplace", "Ctrl+P", "Laplace", "", "laplace", {}, [](C& c, const V&) { framed(c, effects::laplace); }},
        EffectInfo{110, "Blur", "Blur1", "Blur", "Ctrl+Alt+H", "Blur", "", "blur", {}, [](C& c, const V&) { framed(c, effects::blur); }},
        EffectInfo{111, "Find Edges", "FindEdges1", "Find Edges", "Ctrl+Alt+F", "Find Edges", "", "find-edges", {}, [](C& c, const V&) { framed(c, effects::findEdges); }},
        EffectInfo{112, "Gaussian Soft", "GaussianSoft1", "Gaussian Soft", "Ctrl+Alt+G", "Gaussian Soft", "", "gaussian-soft", {}, [](C& c, const V&) { framed(c, effects::gaussianSoft); }},
        EffectInfo{113, "Gaussian Blur", "GaussianBlur1", "Gaussian Blur", "Ctrl+G", "Gaussian Blur", "Range: 1 - 5", "gaussian-blur",
         {{.arg = "Blurriness", .caption = "Blurriness", .start = 2, .slot = effectVal(113), .correction = Correction::AboveFiveIsOne,
           .range = "1 - 5"}},
         [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap&) { effects::gaussianBlur(work, v.integer(0)); }); }},

        // Distortions
        EffectInfo{200, "SineWave U/D", "SineWaveUpDown1", "Sine Wave Up/Down", "Ctrl+D", "SineWave Up/Down", "Range: 1 - Height", "sinewave-u-d",
         sineWaveFields(200, 50, "1 - Height", 3.0f, R::PeaksUD, 32.0f, R::WaveLenUD), [](C& c, const V& v) { r::sineWave(c, r::WaveAxis::UpDown, v.integer(0), v.real(1), 0); }},
        EffectInfo{201, "SineWave L/R", "SineWaveLeftRight1", "SineWave Left/Right", "Ctrl+E", "SineWave Left/Right", "Range: 1 - Width",
         "sinewave-l-r", sineWaveFields(201, 64, "1 - Width", 2.0f, R::PeaksLR, 17.0f, R::WaveLenLR), [](C& c, const V& v) { r::sineWave(c, r::WaveAxis::LeftRight, v.integer(0), v.real(1), 0); }},
        // Both waves by peaks, with the heights of the two single waves.
        EffectInfo{202, "SineWave Both", "SineWaveBoth1", "SineWave Both", "Ctrl+X", "SineWave Both", "", "sinewave-both",
         {{.arg = "PeaksUD", .kind = K::Real, .caption = "Peaks U/D", .start = 3.0f, .slot = remembered(R::PeaksUD)},
          {.arg = "HeightUD", .place = F::Second, .caption = "Height", .start = 50, .slot = effectVal(200)},
          {.arg = "PeaksLR", .kind = K::Real, .place = F::Third, .caption = "Peaks L/R", .start = 2.0f, .slot = remembered(R::PeaksLR)},
          {.arg = "HeightLR", .place = F::Fourth, .caption = "Height", .start = 64, .slot = effectVal(201)}},
         [](C& c, const V& v) {
             // The indices follow the field list, not the dialog places: values 1 and 3 are the
             // heights, which share the remembered slots of effects 200 and 201, and values 0 and
             // 2 are the peaks.
             framed(c, [&](Bitmap& work, Bitmap& texture) {
                 effects::sineWaveBoth(work, texture, v.integer(1), v.integer(3), v.real(0), v.real(2));
             });
         }},
        EffectInfo{203, "Twist", "Twist1", "Twist", "Ctrl+T", "Twist", "Range: 1 - 500", "twist", {mainInteger("Looseness", "Looseness", 100, 203, "1 - 500")},
         [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap& texture) { effects::twist(work, texture, v.integer(0)); }); }},
        // FishEye's default is no EffectDef entry but FishMagDef.
        EffectInfo{204, "Fisheye", "FishEye1", "FishEye", "Ctrl+F", "FishEye", "Range: 0.01 - 5.00", "fisheye",
         {{.arg = "Magnification", .kind = K::Real, .caption = "Magnification", .start = 0.75f, .slot = remembered(R::FishMag),
           .range = "0.01 - 5.00"}},
         [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap& texture) { effects::fishEye(work, texture, v.real(0)); }); }},
        EffectInfo{205, "Circular", "Circular1", "Circular", "Ctrl+W", "Circular", "", "circular", {}, [](C& c, const V&) { r::circular(c); }},
        EffectInfo{206, "Astroid", "Astroid1", "Astroid", "Ctrl+A", "Astroid", "Range: 1 - 7 (Odd)", "astroid",
         {{.arg = "Thickness", .caption = "Thickness", .start = 5, .slot = effectVal(206), .correction = Correction::OddAtMostSeven,
           .range = "1 - 7 (Odd)"}},
         [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap& texture) { effects::astroid(work, texture, v.integer(0)); }); }},
        EffectInfo{207, "Concentric Rects", "ConcentricRects1", "Concentric Rects", "Ctrl+Alt+O", "Concentric Rects", "Range: 1 - 100", "concentric-rects",
         {mainInteger("SizeDifference", "Size Difference", 25, 207, "1 - 100")}, [](C& c, const V& v) {
             // A size difference that is refused leaves the picture alone, because framed is never
             // called.
             if (!effects::concentricRectsAccepts(v.integer(0)))
                 return;
             framed(c, [&](Bitmap& work, Bitmap& texture) { effects::concentricRects(work, texture, v.integer(0)); });
         }},
        EffectInfo{208, "Mosaic", "Mosaic1", "Mosaic", "Ctrl+Alt+M", "Mosaic", "Range: 2 - 30", "mosaic", {mainInteger("Cell", "Size of Cell", 3, 208, "2 - 30")},
         [](C& c, const V& v) {
             // Acceptance depends on the picture's width and height, so a cell size that passes
             // for one picture can be refused for a smaller one. The check comes before framed, so
             // a refusal changes nothing.
             if (!effects::cellSizeAccepted(cellOf(v), c.doc.work.width(), c.doc.work.height()))
                 return;
             framed(c, [&](Bitmap& work, Bitmap& texture) { effects::mosaic(work, texture, cellOf(v)); });
         }},
        EffectInfo{209, "Circle Mosaic", "CircleMosaic1", "Circle Mosaic", "Ctrl+Alt+N", "Circle Mosaic", "Range: 4 - 40", "circle-mosaic",
         {mainInteger("Cell", "Size of Circle", 6, 209, "4 - 40")}, [](C& c, const V& v) {
             // The same check as Mosaic's, with the picture's current size.
             if (!effects::cellSizeAccepted(cellOf(v), c.doc.work.width(), c.doc.work.height()))
                 return;
             framed(c, [&](Bitmap& work, Bitmap& texture) { effects::circleMosaic(work, texture, cellOf(v)); });
         }},
        EffectInfo{210, "Color Noise", "ColorNoise1", "Color Noise", "Ctrl+Alt+P", "Color Noise", "Range: 1 - 500", "color-noise",
         {mainInteger("Noisiness", "Noisiness", 50, 210, "1 - 500")}, [](C& c, const V& v) {
             // A refused noisiness returns before framed, so the generator is not drawn from
             // either.
             if (!effects::colorNoiseAccepts(v.integer(0)))
                 return;
             // Randomness::State on this row lets SeededRun fix the generator's seed before this
             // lambda draws from c.random.
             framed(c, [&](Bitmap& work, Bitmap&) { effects::colorNoise(work, c.random, v.integer(0)); });
         },
         false, MergeSource::None, Randomness::State},
        EffectInfo{211, "Spray", "Spray1", "Spray", "Ctrl+Alt+Q", "Spray", "Range: 1 - 250", "spray", {mainInteger("Scatterosity", "Scatterosity", 15, 211, "1 - 250")},
         [](C& c, const V& v) {
             // A refused scatterosity returns before any pixels or random draws are touched.
             if (!effects::sprayAccepts(v.integer(0)))
                 return;
             framed(c, [&](Bitmap& work, Bitmap& texture) { effects::spray(work, texture, c.random, v.integer(0)); });
         },
         false, MergeSource::None, Randomness::State},
        EffectInfo{212, "ChromaSwizzle", "ChromaSwizzle1", "ChromaSwizzle", "Ctrl+H", "ChromaSwizzle", "Range: 1 - 200", "chromaswizzle",
         {mainInteger("SwizzleWidth", "SwizzleWidth", 64, 212, "1 - 200")}, [](C& c, const V& v) { r::swizzle(c, v.integer(0)); }},
        // The brightness is remembered in tenths.
        EffectInfo{213, "Map Texture", "MapTexture1", "Map Texture", "Ctrl+F2", "Map Texture", "Range: 10 - 30", "map-texture",
         {mainInteger("Brightness", "Brightness", 18, 213, "10 - 30")}, [](C& c, const V& v) { r::mapTexture(c, static_cast<float>(static_cast<long double>(v.integer(0)) * 0.1L)); }},
        EffectInfo{214, "Marble", "Marble1", "Marble", "Ctrl+F3", "Marble", "Marble Ctls", "marble",
         {{.arg = "Graininess", .caption = "Graininess", .start = 700, .slot = effectVal(214)},
          {.arg = "Scale", .kind = K::Real, .place = F::Second, .caption = "Scale", .start = 2.0f, .slot = remembered(R::MarbleScale)},
          {.arg = "Turbulence", .place = F::Third, .caption = "Turbulence", .start = 120, .slot = remembered(R::MarbleTurb)}},
         [](C& c, const V& v) {
             // Argument order matters: graininess is value 0, turbulence value 2 and the real
             // scale value 1. Randomness::Clock makes SeededRun fix the clock reading that the
             // generator uses.
             framed(c, [&](Bitmap& work, Bitmap& texture) {
                 effects::marble(work, texture, v.integer(0), v.integer(2), v.real(1), c.random);
             });
         },
         false, MergeSource::None, Randomness::Clock},

        // Color
        EffectInfo{300, "Color Rotate", "ColorRotate1", "Color Rotate", "Ctrl+O", "Color Rotate", "", "color-rotate", {}, [](C& c, const V&) { framed(c, [](Bitmap& work, Bitmap&) { effects::colorRotate(work); }); }},
        EffectInfo{301, "Negative", "Negative1", "Negative", "Ctrl+N", "Negative", "", "negative", {}, [](C& c, const V&) { r::negative(c); }},
        EffectInfo{302, "Brighten", "Brighten1", "Brighten", "Ctrl+B", "Brighten", "", "brighten", {}, [](C& c, const V&) { framed(c, [](Bitmap& work, Bitmap&) { effects::brighten(work); }); }},
        EffectInfo{303, "Lighten", "Lighten1", "Lighten", "Ctrl+Alt+T", "Lighten", "", "lighten", {}, [](C& c, const V&) { framed(c, [&](Bitmap& work, Bitmap&) { effects::lighten(work, c.tables.lighten); }); }},
        // The tint is the colour chosen in the colour dialog.
        EffectInfo{304, "Tint", "Tint1", "Tint", "Ctrl+Alt+U", "Tint", "", "tint",
         {{.arg = "RRGGBB", .kind = K::Color, .place = F::ColorDialog, .start = Rgb{0}, .startFrom = FieldStart::Required}}, [](C& c, const V& v) {
             // The colour comes from the colour dialog or the RRGGBB ARG and is split into its
             // three channels for tintPixels.
             const Rgb color = v.color(0);
             framed(c, [&](Bitmap& work, Bitmap&) { effects::tintPixels(work, redOf(color), greenOf(color), blueOf(color)); });
         }},
        EffectInfo{305, "Gray Scale", "GrayScale1", "GrayScale", "Ctrl+Alt+V", "GrayScale", "", "gray-scale", {}, [](C& c, const V&) { framed(c, [](Bitmap& work, Bitmap&) { effects::grayScale(work); }); }},
        EffectInfo{306, "Erase to Black", "Erase1", "Erase to Black", "Ctrl+K", "Erase to Black", "", "erase-to-black", {}, [](C& c, const V&) { r::eraseToBlack(c); }},
        // Only the low 16 bits of the tolerance count.
        EffectInfo{307, "Exchange Color", "ExchangeColor1", "Exchange Color", "", "Exchange Color", "Exchg Pen < Brush", "exchange-color",
         {mainInteger("Tolerance", "Tolerance Amt", 25, 307, "")}, [](C& c, const V& v) {
             // The mask keeps only the low 16 bits; for example, 65561 (0x10019) becomes 25.
             const auto tolerance = static_cast<std::uint16_t>(v.integer(0) & 0xFFFF);
             // The pen colour is exchanged for the brush colour within the tolerance, as the row's
             // "Exchg Pen < Brush" note says.
             framed(c, [&](Bitmap& work, Bitmap&) { effects::exchangeColor(work, c.pen, c.brush, tolerance); });
         }},

        // Size/Aspect
        EffectInfo{400, "ReSize Fast", "ReSizeFast1", "ReSize Fast", "Ctrl+Q", "ReSize Fast", "", "resize-fast", sizeFields(), [](C& c, const V& v) { r::reSizeFast(c, {v.integer(0), v.integer(1)}); }},
        EffectInfo{401, "ReSize Smooth", "ReSizeSmooth1", "ReSize Smooth", "Ctrl+R", "ReSize Smooth", "", "resize-smooth", sizeFields(), [](C& c, const V& v) { r::reSizeSmooth(c, {v.integer(0), v.integer(1)}); }},
        EffectInfo{402, "Rotate 90 Clockwise", "Rotate901", "Rotate 90", "Ctrl+Alt+X", "Rotate 90", "", "rotate-90-clockwise", {}, [](C& c, const V&) { r::rotate90(c); }},
        EffectInfo{403, "Mirror L/R", "MirrorLeftRight1", "Mirror Left/Right", "Ctrl+L", "Mirror L/R", "", "mirror-l-r", {}, [](C& c, const V&) { r::mirror(c, r::Mirror::LeftRight); }},
        EffectInfo{404, "Mirror U/D", "MirrorUpDown1", "Mirror Up/Down", "Ctrl+M", "Mirror U/D", "", "mirror-u-d", {}, [](C& c, const V&) { r::mirror(c, r::Mirror::UpDown); }},
        EffectInfo{405, "Rotate Angle", "RoatetAngle1", "Rotate Angle", "Ctrl+Alt+R", "Rotate Angle", "Range: 1 - 359", "rotate-angle",
         {mainInteger("Angle", "Angle", 45, 405, "1 - 359")}, [](C& c, const V& v) { r::rotateAngle(c, v.integer(0)); }},
        EffectInfo{406, "Rotate Seamless", "RotateSeamless1", "Rotate Seamless", "Ctrl+Alt+S", "Rotate Seamless", "", "rotate-seamless", {}, [](C& c, const V&) { r::rotateSeamless(c); }},
        // Runs only from the arrows: Execute stores the amount, the menu only selects.
        EffectInfo{407, "Scroll", "Scroll1", "Scroll", "Ctrl+Alt+K", "Scroll", "Range: 1 - 100", "scroll",
         {mainInteger("AMOUNT", "Scroll Amt", 64, 407, "1 - 100"),
          {.arg = "DIRECTION",
           .kind = K::Choice,
           .place = F::ScrollArrows,
           .startFrom = FieldStart::Required,
           .choices = {{"up", static_cast<std::int32_t>(ScrollDirection::Up)},
                       {"down", static_cast<std::int32_t>(ScrollDirection::Down)},
                       {"left", static_cast<std::int32_t>(ScrollDirection::Left)},
                       {"right", static_cast<std::int32_t>(ScrollDirection::Right)}}}},
         [](C& c, const V& v) { r::scroll(c, v.integer(0), static_cast<ScrollDirection>(v.integer(1))); }},

        // Draw
        EffectInfo{500, "Cycloid Mosaic", "CycloidMosaic1", "Cycloid Mosaic", "Ctrl+Alt+L", "Cycloid Mosaic", "Range: 3 - 30", "cycloid-mosaic",
         {mainInteger("Cell", "Size of Cell", 3, 500, "3 - 30")}, [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap&) { effects::cycloidMosaic(work, v.integer(0)); }); }},
        EffectInfo{501, "Gradient Bars", "GradientBars1", "Gradient Bars", "Ctrl+Alt+W", "Gradient Bars", "Range: 1 - 50", "gradient-bars",
         {mainInteger("Bars", "Number of Bars", 3, 501, "1 - 50")}, [](C& c, const V& v) {
             // The bars run between the gradient's begin and end colours, read when the effect
             // runs.
             framed(c, [&](Bitmap& work, Bitmap&) {
                 effects::gradientBars(work, v.integer(0), c.gradient.beginColor(), c.gradient.endColor());
             });
         }},
        EffectInfo{502, "Gradient", "Gradient2", "Gradient", "Ctrl+J", "Draw Gradient", "", "gradient", {}, [](C& c, const V&) { r::drawGradient(c); }},
        EffectInfo{503, "Merge Gradient", "MergeGradient1", "Merge Gradient", "Ctrl+Alt+I", "Merge Gradient", "Range: 1 - 99", "merge-gradient",
         {mainInteger("Percent", "% of Gradient", 50, 503, "1 - 99")}, [](C& c, const V& v) { r::mergeGradient(c, v.integer(0)); }, false,
         MergeSource::Gradient},
        EffectInfo{504, "Merge Buffer", "MergeBuffer1", "Merge Buffer", "Ctrl+Alt+J", "Merge Buffer", "Range: 1 - 99", "merge-buffer",
         {mainInteger("Percent", "% of Buffer", 50, 504, "1 - 99")}, [](C& c, const V& v) { r::mergeBuffer(c, v.integer(0)); }, false,
         MergeSource::Buffer},
        // The pen colour shades, the brush colour lights.
        EffectInfo{505, "Buttonize", "Buttonize1", "Buttonize", "Ctrl+U", "Buttonize", "Range: 1 - 45", "buttonize",
         {mainInteger("EdgeSize", "Edge Size", 20, 505, "1 - 45")},
         [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap&) { effects::buttonize(work, v.integer(0), c.pen, c.brush); }); },
         /*colorNote*/ true},
        EffectInfo{506, "Plasma Cloud", "Plasma1", "Plasma Cloud", "Ctrl+F4", "Plasma Cloud", "Lower = Smoother", "plasma-cloud",
         {mainInteger("Graininess", "Graininess", 700, 506, "")}, [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap&) { effects::plasma(work, v.integer(0), c.random); }); },
         false, MergeSource::None, Randomness::Clock},
    };
    // The same vector on every call; callers hold spans and pointers into it.
    return catalogue;
}

const std::vector<EffectInfo>& commandRows()
{
    // Every command row has id 0 and no group, so findEffect and effectCount never see them. They
    // are reached only through their command-line names.
    static const std::vector<EffectInfo> commands{
        // The fraction is the menu item's: 1/16, 1/8 or 1/4.
        EffectInfo{0, "", "", "", "", "", "", "edge-merge",
         {{.arg = "FRACTION",
           .kind = K::Choice,
           .place = F::MenuItem,
           .startFrom = FieldStart::Required,
           .choices = {{"16", 16}, {"8", 8}, {"4", 4}}}},
         [](C& c, const V& v) { framed(c, [&](Bitmap& work, Bitmap& texture) { effects::edgeMerge(work, texture, v.integer(0)); }); }},
        EffectInfo{0, "", "", "", "", "", "", "4-way-flip", {}, [](C& c, const V&) { r::fourWayFlip(c); }},
        // The tree label is the History line.
        EffectInfo{0, "Offset Half", "OffsetHalf1", "&Offset Half", "", "", "", "offset-half", {},
         [](C& c, const V&) { framed(c, [](Bitmap& work, Bitmap&) { effects::offsetHalf(work); }); }},
        // Band and patch as a 512-pixel photograph of bricks or grass wants them; one draw of
        // the generator seeds the choice among equally good patches. The tree label is the
        // History line's start.
        EffectInfo{0, "Make Tileable", "MakeTileable1", "Make &Tileable...", "", "", "", "make-tileable",
         {{.arg = "BAND", .place = F::CommandDialog, .caption = "Band", .start = 32, .range = "4 - 256"},
          {.arg = "PATCH", .place = F::CommandDialog, .caption = "Patch", .start = 48, .range = "8 - 512"}},
         [](C& c, const V& v) {
             // The seed is drawn once, outside framed. Because the row is Randomness::State,
             // SeededRun has already fixed the generator's seed, so a repeated run with the same
             // seed draws the same patch choice.
             const std::uint32_t seed = c.random.below(0xFFFFFFFFu);
             framed(c, [&](Bitmap& work, Bitmap&) { effects::makeTileable(work, v.integer(0), v.integer(1), seed); });
         },
         false, MergeSource::None, Randomness::State},
    };
    return commands;
}

// firstEffectId maps each group to (value + 1) * 100. With Filters as value 0, the blocks are 100,
// 200, 300, 400 and 500, matching the row ids.
const std::array<EffectGroupInfo, 5> groups{{
    {EffectGroup::Filters, "Filters", "Filters1"},
    {EffectGroup::Distortions, "Distortions", "Distortions1"},
    {EffectGroup::Color, "Color", "Color1"},
    {EffectGroup::SizeAspect, "Size/Aspect", "SizeAspect1"},
    {EffectGroup::Draw, "Draw", "Draw1"},
}};

// Returns a pointer into the static table, or nullptr when no row matches. Takes any predicate
// over EffectInfo.
const EffectInfo* findIn(const std::vector<EffectInfo>& list, auto matches)
{
    auto it = std::find_if(list.begin(), list.end(), matches);
    return it == list.end() ? nullptr : &*it;
}

// A missing command name raises std::logic_error instead of returning null, so the named accessors
// below can return references.
const EffectInfo& commandNamed(std::string_view name)
{
    const EffectInfo* command = findIn(commandRows(), [name](const EffectInfo& info) { return name == info.cliName; });
    if (!command)
        throw std::logic_error("no command " + std::string(name));
    return *command;
}

// Words for 0 to 4, and "many" from 5 up; for example, 2 gives "two".
const char* countWord(std::size_t count)
{
    static const char* const words[] = {"no", "one", "two", "three", "four"};
    return count < std::size(words) ? words[count] : "many";
}

// A choice's names as words: "16, 8 or 4".
std::string choiceWords(const EffectField& field)
{
    // Each name after the first is preceded by ", ", and the last by " or ". For three choices
    // this gives "16" + ", 8" + " or 4", for two "a or b", and for one just its name.
    std::string words;
    for (std::size_t i = 0; i < field.choices.size(); ++i)
        words += std::string(i == 0 ? "" : i + 1 == field.choices.size() ? " or " : ", ") + field.choices[i].name;
    return words;
}

} // namespace

// True when at least one field is placed on the panel; false for rows with no fields.
bool EffectInfo::hasPanelFields() const
{
    return std::any_of(fields.begin(), fields.end(), [](const EffectField& field) { return onPanel(field.place); });
}

// Starts from the identity order 0..n-1 and stably sorts it by rank. Panel fields rank by their
// place's value and all others by 4, so the others end up after the panel places only while those
// values stay below 4. For example, a field at Third followed by one at Second gives the order [1,
// 0].
std::vector<std::size_t> EffectInfo::argumentOrder() const
{
    std::vector<std::size_t> order(fields.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The panel's places come first, from the top; the others keep their order.
    auto rank = [this](std::size_t i) { return onPanel(fields[i].place) ? static_cast<int>(fields[i].place) : 4; };
    // stable_sort keeps fields of equal rank in list order, so off-panel fields keep their
    // declared order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    return order;
}

// Does nothing for effects without randomness. Otherwise it uses the given seed, or the one
// seedTakenNow reads; that dereference relies on random() being true only when seedTakenNow
// returns a value. The same number becomes both the seed and the fixed clock, so State and Clock
// effects are both pinned. The previous fixed clock is saved, and the seed used is recorded in the
// outcome.
SeededRun::SeededRun(const EffectInfo& effect, EffectContext& context, std::optional<std::uint32_t> seed)
{
    if (!effect.random())
        return;
    const std::uint32_t used = seed ? *seed : *seedTakenNow(effect, context.random);
    m_random = &context.random;
    m_fixedClock = m_random->fixedClock();
    m_random->setSeed(used);
    m_random->setFixedClock(used);
    context.outcome.seed = used;
}

// Only the fixed clock is restored; the seed set in the constructor stays in the generator.
SeededRun::~SeededRun()
{
    if (m_random)
        m_random->setFixedClock(m_fixedClock);
}

// A State effect reports the generator's current seed, a Clock effect the current clock reading,
// and a None effect nothing.
std::optional<std::uint32_t> seedTakenNow(const EffectInfo& effect, const RandomGenerator& random)
{
    switch (effect.randomness) {
    case Randomness::State:
        return random.seed();
    case Randomness::Clock:
        return random.clockReading();
    case Randomness::None:
        break;
    }
    return std::nullopt;
}

// The spans view the static vectors directly, so they stay valid for the whole program.
std::span<const EffectInfo> effectCatalogue() { return rows(); }
std::span<const EffectGroupInfo> effectGroups() { return groups; }
std::span<const EffectInfo> seamlessCommands() { return commandRows(); }

// Id 0 is refused outright, so a numeric "0" never matches anything.
const EffectInfo* findEffect(int id)
{
    if (id == 0)
        return nullptr;
    return findIn(rows(), [id](const EffectInfo& info) { return info.id == id; });
}

// A name made up wholly of digits, such as "208", is looked up by id. Text like "208x" fails the
// end check and is looked up by name instead. A numeric name never reaches the commands, and a
// name in both tables resolves to the catalogue row, since it is searched first.
const EffectInfo* findEffectByName(std::string_view name)
{
    int id = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error == std::errc() && end == name.data() + name.size())
        return findEffect(id);
    auto named = [name](const EffectInfo& info) { return name == info.cliName; };
    const EffectInfo* effect = findIn(rows(), named);
    return effect ? effect : findIn(commandRows(), named);
}

// Found once and cached in a static reference. The dereference relies on exactly one row, Scroll,
// having a ScrollArrows field.
const EffectInfo& scrollArrowsEffect()
{
    static const EffectInfo& scroll = *findIn(rows(), [](const EffectInfo& info) {
        return std::any_of(info.fields.begin(), info.fields.end(), [](const EffectField& field) { return field.place == FieldPlace::ScrollArrows; });
    });
    return scroll;
}

// The None check is needed because most rows carry MergeSource::None, so findIn would otherwise
// return the first of them. Gradient gives row 503 and Buffer gives row 504.
const EffectInfo& mergeEffect(MergeSource source)
{
    const EffectInfo* effect = findIn(rows(), [source](const EffectInfo& info) { return info.merges == source; });
    if (!effect || source == MergeSource::None)
        throw std::logic_error("no effect merges that");
    return *effect;
}

// Each accessor throws if its name is missing from commandRows.
const EffectInfo& edgeMergeCommand() { return commandNamed("edge-merge"); }
const EffectInfo& fourWayFlipCommand() { return commandNamed("4-way-flip"); }
const EffectInfo& offsetHalfCommand() { return commandNamed("offset-half"); }
const EffectInfo& makeTileableCommand() { return commandNamed("make-tileable"); }

// For example, a group with value 2 starts at (2 + 1) * 100 = 300.
int firstEffectId(EffectGroup group)
{
    return (static_cast<int>(group) + 1) * 100;
}

// Counts catalogue ids in [first, first + 100); for the Color block that is 300–307, eight rows.
// Both rows() calls return the same static vector, so begin and end belong together.
int effectCount(EffectGroup group)
{
    int first = firstEffectId(group);
    return static_cast<int>(
        std::count_if(rows().begin(), rows().end(), [first](const EffectInfo& info) { return info.id >= first && info.id < first + 100; }));
}

// The k-th argument goes to field order[k], and arguments beyond the field count are ignored.
// Values are then built in field-list order, which is the order the run lambdas index.
Values valuesFromArguments(const EffectInfo& effect, std::span<const std::string> arguments, bool usePeaks, Size picture)
{
    const std::vector<std::size_t> order = effect.argumentOrder();
    std::vector<const std::string*> texts(effect.fields.size(), nullptr);
    for (std::size_t k = 0; k < arguments.size() && k < order.size(); ++k)
        texts[order[k]] = &arguments[k];
    // Converted in the order Execute reads the panel, so that the same text fails first.
    Values values;
    // A field with no argument takes its start value. When neither source yields a value, Error
    // names the effect and the field's ARG. Every value passes through corrected, so for example
    // an Astroid thickness gets its odd, at-most-seven correction.
    for (std::size_t i = 0; i < effect.fields.size(); ++i) {
        const EffectField& field = effect.fields[i];
        std::optional<Value> value = texts[i] ? valueFromText(field, *texts[i]) : startValue(field, usePeaks, picture);
        if (!value)
            throw Error(std::string(effect.cliName) + " needs " + field.arg);
        values.push_back(corrected(field, *value));
    }
    return values;
}

// The inverse of valuesFromArguments: values are indexed by field and the texts come out in
// argument order, so values needs one entry per field.
std::vector<std::string> argumentsFromValues(const EffectInfo& effect, const Values& values)
{
    std::vector<std::string> texts;
    for (std::size_t i : effect.argumentOrder())
        texts.push_back(textFromValue(effect.fields[i], values[i]));
    return texts;
}

// Returns an empty string when the arguments can run. Too many gives, for example, "twist takes 1
// ARG, not 2", or "takes no ARG" for fieldless rows. needed is the position just after the last
// Required field, so for edge-merge with no arguments it is 1 and the message reads "edge-merge
// needs one ARG: 16, 8 or 4".
std::string argumentsProblem(const EffectInfo& effect, std::span<const std::string> arguments)
{
    const std::vector<std::size_t> order = effect.argumentOrder();
    if (arguments.size() > order.size()) {
        if (order.empty())
            return std::string(effect.cliName) + " takes no ARG";
        return std::string(effect.cliName) + " takes " + std::to_string(order.size()) + " ARG" + (order.size() == 1 ? "" : "s") +
               ", not " + std::to_string(arguments.size());
    }
    // Every ARG up to the last required one must be given, and colours and choices must be
    // what they name; numbers are converted when the step runs, as Execute converts them.
    std::size_t needed = 0;
    bool wellFormed = true;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const EffectField& field = effect.fields[order[k]];
        if (field.startFrom == FieldStart::Required)
            needed = k + 1;
        // Only colour and choice texts are tried here; valueFromText throws ConversionError on a
        // bad one, which only marks the list as malformed. Given arguments after the last required
        // field are checked too.
        if (k < arguments.size() && (field.kind == FieldKind::Color || field.kind == FieldKind::Choice)) {
            try {
                valueFromText(field, arguments[k]);
            } catch (const ConversionError&) {
                wellFormed = false;
            }
        }
    }
    if (arguments.size() >= needed && wellFormed)
        return {};
    // "16, 8 or 4" and "a colour RRGGBB" alone, "AMOUNT,up|down|left|right" in a row.
    std::string names;
    // The message lists the fields up to needed, not the ones given: a lone choice is spelt out
    // with choiceWords, while a choice among several fields takes its listing text.
    for (std::size_t k = 0; k < needed; ++k) {
        const EffectField& field = effect.fields[order[k]];
        std::string name = field.arg;
        if (field.kind == FieldKind::Color)
            name = "a colour " + name;
        else if (field.kind == FieldKind::Choice && needed > 1)
            name = listingText(field);
        else if (field.kind == FieldKind::Choice)
            name = choiceWords(field);
        names += (k == 0 ? "" : ",") + name;
    }
    return std::string(effect.cliName) + " needs " + countWord(needed) + " ARG" + (needed == 1 ? "" : "s") + ": " + names;
}

// Joins each field's listing text with commas, in argument order.
std::string argumentListing(const EffectInfo& effect)
{
    std::string listing;
    for (std::size_t i : effect.argumentOrder())
        listing += (listing.empty() ? "" : ",") + listingText(effect.fields[i]);
    return listing;
}

// Fields whose range is an empty string are skipped, for example the Exchange Color tolerance. The
// others appear as "Angle: 1 - 359", joined with ", ".
std::string rangeListing(const EffectInfo& effect)
{
    std::string listing;
    for (std::size_t i : effect.argumentOrder())
        if (*effect.fields[i].range)
            listing += (listing.empty() ? "" : ", ") + std::string(effect.fields[i].arg) + ": " + effect.fields[i].range;
    return listing;
}

} // namespace cpx
