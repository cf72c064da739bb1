#pragma once

#include "image/color.h"

#include <cstdint>

namespace cpx {

class Editor;

// The effect routines: each runs one effect on the editor's picture inside the effect frame,
// with its parameters passed explicitly as the menu command and Execute pass them.
namespace routines {

// Convolution filters and the Gaussian blur (100-113).
void softenMore(Editor&);
void softenLess(Editor&);
void edgeEnhanceMore(Editor&);
void edgeEnhanceLess(Editor&);
void edgeEmbossMore(Editor&);
void edgeEmbossLess(Editor&);
void classicEmboss(Editor&, int lightness);
void hiPass(Editor&);
void sharpen(Editor&);
void laplace(Editor&);
void blur(Editor&);
void findEdges(Editor&);
void gaussianSoft(Editor&);
void gaussianBlur(Editor&, int size);

// Distortions (200-211).
void sineWaveUpDown(Editor&, int amplitude, float wave);
void sineWaveLeftRight(Editor&, int amplitude, float wave);
void sineWaveBoth(Editor&, int amplitudeUD, int amplitudeLR, float peaksUD, float peaksLR);
void twist(Editor&, int looseness);
void fishEye(Editor&, float magnification);
void circular(Editor&);
void astroid(Editor&, int exponent);
void concentricRects(Editor&, int step);
void mosaic(Editor&, int cell);
void circleMosaic(Editor&, int cell);
void colorNoise(Editor&, int amount);
void spray(Editor&, int reach);

// Seamless tiling (212 and the Image > Seamless commands).
void swizzle(Editor&, int amplitude);
void edgeMerge(Editor&, int fraction);
void fourWayFlip(Editor&);

// Texture, plasma and marble (213, 214, 506).
void mapTexture(Editor&, float factor);
void marble(Editor&, int graininess, int turbulence, float scale);
void plasma(Editor&, int graininess);

// Colour (300-307).
void colorRotate(Editor&);
void negative(Editor&);
void brighten(Editor&);
void lighten(Editor&);
void tint(Editor&);
void grayScale(Editor&);
void eraseToBlack(Editor&);
void exchangeColor(Editor&, Rgb penColor, Rgb brushColor, std::uint16_t tolerance);

// Size and aspect (400-406) and the scroll arrows of 407.
void reSizeFast(Editor&);
void reSizeSmooth(Editor&);
void rotate90(Editor&);
void mirrorLeftRight(Editor&);
void mirrorUpDown(Editor&);
void rotateAngle(Editor&, int angle);
void rotateSeamless(Editor&);
enum class ScrollDirection { Up, Down, Left, Right };
void scrollPress(Editor&, ScrollDirection direction);

// Drawing (500-505).
void cycloidMosaic(Editor&, int half);
void gradientBars(Editor&, int bars);
void drawGradient(Editor&);
void mergeGradient(Editor&, int percent);
void mergeBuffer(Editor&, int percent);
void buttonize(Editor&, int edge);

} // namespace routines

} // namespace cpx
