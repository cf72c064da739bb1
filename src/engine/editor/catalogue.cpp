/*
 * Holds the fixed table of 52 effects and the 5 effect groups, with lookups into them. Each row
 * gives an id, several names and labels, a shortcut, a panel layout, an execute rule, a default
 * value and the routine to run; only Scroll has no routine. Ids are grouped by hundreds, from the
 * 100s to the 500s, and the group functions rely on that banding. Every lookup searches the table
 * in order and returns a pointer into it. The table has static storage, so these pointers stay
 * valid for the whole run.
 */
#include "editor/catalogue.h"

#include "editor/editor.h"
#include "editor/routines.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace cpx {

namespace {

using L = PanelLayout;
using R = ExecuteRule;
namespace r = routines;

// Reads the setting stored under an effect id at the moment a routine runs, not when the table is
// built. Most rows read their own id, but SineWave Both reads the heights kept under 200 and 201.
// Map Texture scales its value by 0.1, so the default of 18 becomes 1.8, and Exchange Color keeps
// only the low 16 bits of its value.
int val(Editor& e, int id) { return e.settings().val(id); }
// The panel's peaks checkbox decides whether the single sine waves get the peaks setting or the
// wavelength setting. SineWave Both always passes the peaks settings.
bool usePeaks(Editor& e) { return e.panel().ckbxPeaks.checked; }

// clang-format off
const std::array<EffectInfo, 52> catalogue{{
    {100, "Soften More", "SoftenMore1", "Soften More", "Ctrl+Alt+Y", "Soften More", "", "", L::None, R::None, 0, "soften-more", "", [](Editor& e) { r::softenMore(e); }},
    {101, "Soften Less", "SoftenLess1", "Soften Less", "Ctrl+Y", "Soften Less", "", "", L::None, R::None, 0, "soften-less", "", [](Editor& e) { r::softenLess(e); }},
    {102, "Edge Enhance More", "EdgeEnhanceMore1", "Edge Enhance More", "Ctrl+Alt+A", "Edge Enhance More", "", "", L::None, R::None, 0, "edge-enhance-more", "", [](Editor& e) { r::edgeEnhanceMore(e); }},
    {103, "Edge Enhance Less", "EdgeEnhanceLess1", "Edge Enhance Less", "Ctrl+Alt+B", "Edge Enhance Less", "", "", L::None, R::None, 0, "edge-enhance-less", "", [](Editor& e) { r::edgeEnhanceLess(e); }},
    {104, "Edge Emboss More", "EdgeEmbossMore1", "Edge Emboss More", "Ctrl+Alt+C", "Edge Emboss More", "", "", L::None, R::None, 0, "edge-emboss-more", "", [](Editor& e) { r::edgeEmbossMore(e); }},
    {105, "Edge Emboss Less", "EdgeEmbossLess1", "Edge Emboss Less", "Ctrl+Alt+D", "Edge Emboss Less", "", "", L::None, R::None, 0, "edge-emboss-less", "", [](Editor& e) { r::edgeEmbossLess(e); }},
    {106, "Classic Emboss", "ClassicEmboss1", "Classic Emboss", "Ctrl+Alt+E", "Classic Emboss", "Range: 1 - 510", "Lightness", L::Single, R::MainInteger, 250, "classic-emboss", "Lightness", [](Editor& e) { r::classicEmboss(e, val(e, 106)); }},
    {107, "Hi Pass", "HiPass1", "HiPass", "Ctrl+I", "HiPass", "", "", L::None, R::None, 0, "hi-pass", "", [](Editor& e) { r::hiPass(e); }},
    {108, "Sharpen", "Sharpen1", "Sharpen", "Ctrl+S", "Sharpen", "", "", L::None, R::None, 0, "sharpen", "", [](Editor& e) { r::sharpen(e); }},
    {109, "Laplace", "Laplace1", "Laplace", "Ctrl+P", "Laplace", "", "", L::None, R::None, 0, "laplace", "", [](Editor& e) { r::laplace(e); }},
    {110, "Blur", "Blur1", "Blur", "Ctrl+Alt+H", "Blur", "", "", L::None, R::None, 0, "blur", "", [](Editor& e) { r::blur(e); }},
    {111, "Find Edges", "FindEdges1", "Find Edges", "Ctrl+Alt+F", "Find Edges", "", "", L::None, R::None, 0, "find-edges", "", [](Editor& e) { r::findEdges(e); }},
    {112, "Gaussian Soft", "GaussianSoft1", "Gaussian Soft", "Ctrl+Alt+G", "Gaussian Soft", "", "", L::None, R::None, 0, "gaussian-soft", "", [](Editor& e) { r::gaussianSoft(e); }},
    {113, "Gaussian Blur", "GaussianBlur1", "Gaussian Blur", "Ctrl+G", "Gaussian Blur", "Range: 1 - 5", "Blurriness", L::Single, R::BlurRadius, 2, "gaussian-blur", "Blurriness", [](Editor& e) { r::gaussianBlur(e, val(e, 113)); }},

    {200, "SineWave U/D", "SineWaveUpDown1", "Sine Wave Up/Down", "Ctrl+D", "SineWave Up/Down", "Range: 1 - Height", "Peaks", L::SineWave, R::SineUpDown, 50, "sinewave-u-d", "Peaks-or-Wavelength,Height",
        [](Editor& e) { r::sineWaveUpDown(e, val(e, 200), usePeaks(e) ? e.settings().peaksUD : e.settings().waveLenUD); }},
    {201, "SineWave L/R", "SineWaveLeftRight1", "SineWave Left/Right", "Ctrl+E", "SineWave Left/Right", "Range: 1 - Width", "Peaks", L::SineWave, R::SineLeftRight, 64, "sinewave-l-r", "Peaks-or-Wavelength,Height",
        [](Editor& e) { r::sineWaveLeftRight(e, val(e, 201), usePeaks(e) ? e.settings().peaksLR : e.settings().waveLenLR); }},
    {202, "SineWave Both", "SineWaveBoth1", "SineWave Both", "Ctrl+X", "SineWave Both", "", "Peaks U/D", L::SineBoth, R::SineBoth, 0, "sinewave-both", "PeaksUD,HeightUD,PeaksLR,HeightLR",
        [](Editor& e) { r::sineWaveBoth(e, val(e, 200), val(e, 201), e.settings().peaksUD, e.settings().peaksLR); }},
    {203, "Twist", "Twist1", "Twist", "Ctrl+T", "Twist", "Range: 1 - 500", "Looseness", L::Single, R::MainInteger, 100, "twist", "Looseness", [](Editor& e) { r::twist(e, val(e, 203)); }},
    {204, "Fisheye", "FishEye1", "FishEye", "Ctrl+F", "FishEye", "Range: 0.01 - 5.00", "Magnification", L::FishEye, R::FishEye, 0, "fisheye", "Magnification", [](Editor& e) { r::fishEye(e, e.settings().fishMag); }},
    {205, "Circular", "Circular1", "Circular", "Ctrl+W", "Circular", "", "", L::None, R::None, 0, "circular", "", [](Editor& e) { r::circular(e); }},
    {206, "Astroid", "Astroid1", "Astroid", "Ctrl+A", "Astroid", "Range: 1 - 7 (Odd)", "Thickness", L::Single, R::AstroidThickness, 5, "astroid", "Thickness", [](Editor& e) { r::astroid(e, val(e, 206)); }},
    {207, "Concentric Rects", "ConcentricRects1", "Concentric Rects", "Ctrl+Alt+O", "Concentric Rects", "Range: 1 - 100", "Size Difference", L::Single, R::MainInteger, 25, "concentric-rects", "SizeDifference", [](Editor& e) { r::concentricRects(e, val(e, 207)); }},
    {208, "Mosaic", "Mosaic1", "Mosaic", "Ctrl+Alt+M", "Mosaic", "Range: 2 - 30", "Size of Cell", L::Single, R::MainInteger, 3, "mosaic", "Cell", [](Editor& e) { r::mosaic(e, val(e, 208)); }},
    {209, "Circle Mosaic", "CircleMosaic1", "Circle Mosaic", "Ctrl+Alt+N", "Circle Mosaic", "Range: 4 - 40", "Size of Circle", L::Single, R::MainInteger, 6, "circle-mosaic", "Cell", [](Editor& e) { r::circleMosaic(e, val(e, 209)); }},
    {210, "Color Noise", "ColorNoise1", "Color Noise", "Ctrl+Alt+P", "Color Noise", "Range: 1 - 500", "Noisiness", L::Single, R::MainInteger, 50, "color-noise", "Noisiness", [](Editor& e) { r::colorNoise(e, val(e, 210)); }},
    {211, "Spray", "Spray1", "Spray", "Ctrl+Alt+Q", "Spray", "Range: 1 - 250", "Scatterosity", L::Single, R::MainInteger, 15, "spray", "Scatterosity", [](Editor& e) { r::spray(e, val(e, 211)); }},
    {212, "ChromaSwizzle", "ChromaSwizzle1", "ChromaSwizzle", "Ctrl+H", "ChromaSwizzle", "Range: 1 - 200", "SwizzleWidth", L::Single, R::MainInteger, 64, "chromaswizzle", "SwizzleWidth", [](Editor& e) { r::swizzle(e, val(e, 212)); }},
    {213, "Map Texture", "MapTexture1", "Map Texture", "Ctrl+F2", "Map Texture", "Range: 10 - 30", "Brightness", L::Single, R::MainInteger, 18, "map-texture", "Brightness",
        [](Editor& e) { r::mapTexture(e, static_cast<float>(static_cast<long double>(val(e, 213)) * 0.1L)); }},
    {214, "Marble", "Marble1", "Marble", "Ctrl+F3", "Marble", "Marble Ctls", "Graininess", L::Marble, R::Marble, 700, "marble", "Graininess,Scale,Turbulence",
        [](Editor& e) { r::marble(e, val(e, 214), e.settings().marbleTurb, e.settings().marbleScale); }},

    {300, "Color Rotate", "ColorRotate1", "Color Rotate", "Ctrl+O", "Color Rotate", "", "", L::None, R::None, 0, "color-rotate", "", [](Editor& e) { r::colorRotate(e); }},
    {301, "Negative", "Negative1", "Negative", "Ctrl+N", "Negative", "", "", L::None, R::None, 0, "negative", "", [](Editor& e) { r::negative(e); }},
    {302, "Brighten", "Brighten1", "Brighten", "Ctrl+B", "Brighten", "", "", L::None, R::None, 0, "brighten", "", [](Editor& e) { r::brighten(e); }},
    {303, "Lighten", "Lighten1", "Lighten", "Ctrl+Alt+T", "Lighten", "", "", L::None, R::None, 0, "lighten", "", [](Editor& e) { r::lighten(e); }},
    {304, "Tint", "Tint1", "Tint", "Ctrl+Alt+U", "Tint", "", "", L::None, R::None, 0, "tint", "RRGGBB", [](Editor& e) { r::tint(e); }},
    {305, "Gray Scale", "GrayScale1", "GrayScale", "Ctrl+Alt+V", "GrayScale", "", "", L::None, R::None, 0, "gray-scale", "", [](Editor& e) { r::grayScale(e); }},
    {306, "Erase to Black", "Erase1", "Erase to Black", "Ctrl+K", "Erase to Black", "", "", L::None, R::None, 0, "erase-to-black", "", [](Editor& e) { r::eraseToBlack(e); }},
    {307, "Exchange Color", "ExchangeColor1", "Exchange Color", "", "Exchange Color", "Exchg Pen < Brush", "Tolerance Amt", L::Single, R::MainInteger, 25, "exchange-color", "Tolerance",
        [](Editor& e) { r::exchangeColor(e, e.penColor(), e.brushColor(), static_cast<std::uint16_t>(val(e, 307) & 0xFFFF)); }},

    {400, "ReSize Fast", "ReSizeFast1", "ReSize Fast", "Ctrl+Q", "ReSize Fast", "", "", L::None, R::None, 0, "resize-fast", "WIDTH,HEIGHT", [](Editor& e) { r::reSizeFast(e); }},
    {401, "ReSize Smooth", "ReSizeSmooth1", "ReSize Smooth", "Ctrl+R", "ReSize Smooth", "", "", L::None, R::None, 0, "resize-smooth", "WIDTH,HEIGHT", [](Editor& e) { r::reSizeSmooth(e); }},
    {402, "Rotate 90 Clockwise", "Rotate901", "Rotate 90", "Ctrl+Alt+X", "Rotate 90", "", "", L::None, R::None, 0, "rotate-90-clockwise", "", [](Editor& e) { r::rotate90(e); }},
    {403, "Mirror L/R", "MirrorLeftRight1", "Mirror Left/Right", "Ctrl+L", "Mirror L/R", "", "", L::None, R::None, 0, "mirror-l-r", "", [](Editor& e) { r::mirrorLeftRight(e); }},
    {404, "Mirror U/D", "MirrorUpDown1", "Mirror Up/Down", "Ctrl+M", "Mirror U/D", "", "", L::None, R::None, 0, "mirror-u-d", "", [](Editor& e) { r::mirrorUpDown(e); }},
    {405, "Rotate Angle", "RoatetAngle1", "Rotate Angle", "Ctrl+Alt+R", "Rotate Angle", "Range: 1 - 359", "Angle", L::Single, R::MainInteger, 45, "rotate-angle", "Angle", [](Editor& e) { r::rotateAngle(e, val(e, 405)); }},
    {406, "Rotate Seamless", "RotateSeamless1", "Rotate Seamless", "Ctrl+Alt+S", "Rotate Seamless", "", "", L::None, R::None, 0, "rotate-seamless", "", [](Editor& e) { r::rotateSeamless(e); }},
    {407, "Scroll", "Scroll1", "Scroll", "Ctrl+Alt+K", "Scroll", "Range: 1 - 100", "Scroll Amt", L::Scroll, R::ScrollAmount, 64, "scroll", "AMOUNT,up|down|left|right", nullptr},

    {500, "Cycloid Mosaic", "CycloidMosaic1", "Cycloid Mosaic", "Ctrl+Alt+L", "Cycloid Mosaic", "Range: 3 - 30", "Size of Cell", L::Single, R::MainInteger, 3, "cycloid-mosaic", "Cell", [](Editor& e) { r::cycloidMosaic(e, val(e, 500)); }},
    {501, "Gradient Bars", "GradientBars1", "Gradient Bars", "Ctrl+Alt+W", "Gradient Bars", "Range: 1 - 50", "Number of Bars", L::Single, R::MainInteger, 3, "gradient-bars", "Bars", [](Editor& e) { r::gradientBars(e, val(e, 501)); }},
    {502, "Gradient", "Gradient2", "Gradient", "Ctrl+J", "Draw Gradient", "", "", L::None, R::None, 0, "gradient", "", [](Editor& e) { r::drawGradient(e); }},
    {503, "Merge Gradient", "MergeGradient1", "Merge Gradient", "Ctrl+Alt+I", "Merge Gradient", "Range: 1 - 99", "% of Gradient", L::Single, R::MainInteger, 50, "merge-gradient", "Percent", [](Editor& e) { r::mergeGradient(e, val(e, 503)); }},
    {504, "Merge Buffer", "MergeBuffer1", "Merge Buffer", "Ctrl+Alt+J", "Merge Buffer", "Range: 1 - 99", "% of Buffer", L::Single, R::MainInteger, 50, "merge-buffer", "Percent", [](Editor& e) { r::mergeBuffer(e, val(e, 504)); }},
    {505, "Buttonize", "Buttonize1", "Buttonize", "Ctrl+U", "Buttonize", "Range: 1 - 45", "Edge Size", L::Buttonize, R::MainInteger, 20, "buttonize", "EdgeSize", [](Editor& e) { r::buttonize(e, val(e, 505)); }},
    {506, "Plasma Cloud", "Plasma1", "Plasma Cloud", "Ctrl+F4", "Plasma Cloud", "Lower = Smoother", "Graininess", L::Single, R::MainInteger, 700, "plasma-cloud", "Graininess", [](Editor& e) { r::plasma(e, val(e, 506)); }},
}};
// clang-format on

const std::array<EffectGroupInfo, 5> groups{{
    {EffectGroup::Filters, "Filters", "Filters1"},
    {EffectGroup::Distortions, "Distortions", "Distortions1"},
    {EffectGroup::Color, "Color", "Color1"},
    {EffectGroup::SizeAspect, "Size/Aspect", "SizeAspect1"},
    {EffectGroup::Draw, "Draw", "Draw1"},
}};

} // namespace

// All 52 rows, in table order.
std::span<const EffectInfo> effectCatalogue() { return catalogue; }
// The five groups, in the order the table lists them.
std::span<const EffectGroupInfo> effectGroups() { return groups; }

// Returns null when no row has the id.
const EffectInfo* findEffect(int id)
{
    // A linear search that stops at the first row with a matching id.
    auto it = std::find_if(catalogue.begin(), catalogue.end(), [id](const EffectInfo& info) { return info.id == id; });
    return it == catalogue.end() ? nullptr : &*it;
}

// A name made up only of decimal digits is treated as an id, so "106" finds Classic Emboss.
// Anything else is matched against each row's cliName.
const EffectInfo* findEffectByName(std::string_view name)
{
    int id = 0;
    // from_chars accepts no sign or leading spaces, so a text such as "+106" fails here and is
    // looked up by name instead. A number too large for an int also fails and falls through to the
    // name search.
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole text must be consumed: "106x" stops after three characters and goes to the name
    // search. A full number with no matching row returns null and never falls back to the name
    // search.
    if (error == std::errc() && end == name.data() + name.size())
        return findEffect(id);
    // The comparison is exact, with case and hyphens counting.
    auto it = std::find_if(catalogue.begin(), catalogue.end(), [name](const EffectInfo& info) { return name == info.cliName; });
    return it == catalogue.end() ? nullptr : &*it;
}

int firstEffectId(EffectGroup group)
{
    // Each group owns one hundred ids, starting at its value plus one, times 100. A group whose
    // value is 2 starts at 300.
    return (static_cast<int>(group) + 1) * 100;
}

int effectCount(EffectGroup group)
{
    int first = firstEffectId(group);
    // Counts the ids from first up to, but not including, first + 100. For the band starting at
    // 100 this covers ids 100 to 113, so it returns 14.
    return static_cast<int>(std::count_if(catalogue.begin(), catalogue.end(),
                                          [first](const EffectInfo& info) { return info.id >= first && info.id < first + 100; }));
}

} // namespace cpx
