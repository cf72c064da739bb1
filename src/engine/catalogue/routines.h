#pragma once

#include "catalogue/effect_context.h"
#include "effects/scroll.h"

#include <cstdint>
#include <optional>

namespace cpx {

// The effect routines that do more than change WorkBmp inside the effect frame: they ask
// something, guard against values the effect refuses, or move the picture between the
// document's bitmaps in their own way. Each runs on the context's picture with its
// parameters passed explicitly. The catalogue's rows call them; the simpler effects are run
// by the rows themselves.
namespace routines {

// Colour (routines/color.cpp).
void negative(EffectContext&);
void eraseToBlack(EffectContext&);

// Sine waves (routines/sine_wave.cpp). The amplitude is limited by the picture on screen;
// the outcome reports a limited amplitude as the value of field `amplitudeField`.
enum class WaveAxis { UpDown, LeftRight };
void sineWave(EffectContext&, WaveAxis axis, int amplitude, float wave, std::optional<std::size_t> amplitudeField);

// Polar warps (routines/polar.cpp).
void circular(EffectContext&);

// Seamless tiling (routines/seamless.cpp).
void fourWayFlip(EffectContext&);
void swizzle(EffectContext&, int amplitude);

// Size and aspect (routines/size.cpp). Resizing refuses a size the editor cannot make before
// anything changes.
void reSizeFast(EffectContext&, Size size);
void reSizeSmooth(EffectContext&, Size size);
void rotate90(EffectContext&);
enum class Mirror { LeftRight, UpDown };
void mirror(EffectContext&, Mirror mirror);
void rotateAngle(EffectContext&, int angle);
void rotateSeamless(EffectContext&);
// One press of a scroll arrow (routines/scroll.cpp).
void scroll(EffectContext&, int amount, ScrollDirection direction);

// Texture, gradient and Buffer (routines/texture.cpp, routines/merge.cpp).
void mapTexture(EffectContext&, float factor);
void mergeBuffer(EffectContext&, int percent);
void mergeGradient(EffectContext&, int percent);
void drawGradient(EffectContext&);

// Gradient > Design...: the designer on the gradient at the picture's size; true for OK.
bool designGradient(Document& doc, Host& host, GradientState& gradient);
// Gradient > Paste to Image.
void pasteGradientToImage(Document& doc, const GradientState& gradient);

} // namespace routines

} // namespace cpx
