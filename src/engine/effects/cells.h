#pragma once

#include "image/bitmap.h"
#include "numeric/random.h"

namespace cpx::effects {

// The values each effect works with; the routines return at once for any other value.
bool concentricRectsAccepts(int step);
// 2 <= cell <= width div 2 and cell <= height div 2 (Mosaic and Circle Mosaic).
bool cellSizeAccepted(int cell, int width, int height);
// Noisiness and Scatterosity below zero are refused.
bool colorNoiseAccepts(int amount);
bool sprayAccepts(int reach);

// Nested, centred copies of the whole picture, each `step` pixels smaller than the one before,
// drawn while the offset stays below width div 2 - step and the copy keeps at least one row.
void concentricRects(Bitmap& picture, Bitmap& scratch, int step);

// Square cells filled with the colour of their centre pixel; the strips at the right and
// bottom that hold no full cell take the colour of the last column or row.
void mosaic(Bitmap& picture, Bitmap& scratch, int cell);

// One filled disc per cell in the colour of the cell's centre pixel; the strips at the right
// and bottom get discs that overlap the last full cells.
void circleMosaic(Bitmap& picture, Bitmap& scratch, int cell);

// Every channel of every pixel moves by random.below(amount) - amount div 2, clamped; the
// draws go red, green, blue, pixel by pixel from the top left.
void colorNoise(Bitmap& picture, RandomGenerator& random, int amount);

// Every pixel takes the colour of a random pixel at most `reach` - 1 away along each axis
// (three draws per pixel); a source outside the picture leaves the pixel as it was.
void spray(Bitmap& picture, Bitmap& scratch, RandomGenerator& random, int reach);

} // namespace cpx::effects
