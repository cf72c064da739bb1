#pragma once

#include "image/bitmap.h"

namespace cpx::messages {
inline constexpr const char* imageMustBeSquare = "Image must be square.  ReSize and try again.";
inline constexpr const char* pictureSizeBelowOne = "Width and height must be at least 1";
inline constexpr const char* pictureSizeTooLarge = "That picture size is too large";
} // namespace cpx::messages

namespace cpx::effects {

// Why a picture of width x height cannot be made (one of the messages above), or null when it
// can. A zero-sized picture is never a state of the editor.
const char* pictureSizeProblem(long long width, long long height);

// Resizes in place by bilinear interpolation in single precision. The last output column and
// row stop short of the last source column and row, so the same size is not an identity. A
// source one pixel wide or high divides by zero (0/0 when the new size is 0 as well); the
// error is raised before anything changes.
void bilinearResize(Bitmap& target, int toWidth, int toHeight);

// ReSize Fast's picture: `source` stretched to width x height by nearest pixels, whole rows
// and columns repeated or dropped, no colours blended.
Bitmap stretchFast(const Bitmap& source, int width, int height);

// Pixel (x, y) takes pixel (W - 1 - x, y), or (x, H - 1 - y).
void mirrorLeftRight(Bitmap& picture);
void mirrorUpDown(Bitmap& picture);

// A quarter turn clockwise: the top row becomes the right column.
void rotateBitmap90(Bitmap& target);

// Turns `source` by `degrees` clockwise about (W/2, H/2) into `target` (made the same size),
// reading the source as an endlessly repeated tile: there is no background colour.
void rotateAngle(Bitmap& target, const Bitmap& source, int degrees);
void rotateAngle(Bitmap& picture, int degrees);

// Rotate Seamless in steps, so that the editor can run its own Rotate Angle in between:
// the shrunken tile's side E, the 2E x 2E tiling the turn works on, and the N x N window cut
// from the turned tiling.
struct SeamlessLayout {
    int tileWidth = 0;  // E
    int tileHeight = 0; // G
    int windowX = 0;    // (2E - N) div 2
    int windowY = 0;
};
SeamlessLayout seamlessLayout(int width, int height);
// Shrinks the picture to E x G and tiles it 2 x 2, shifted by half a tile.
Bitmap seamlessTiling(const Bitmap& picture, const SeamlessLayout& layout);
// The window of the turned tiling made at once, read straight from the shrunken tile.
Bitmap seamlessTurn(const Bitmap& picture, const SeamlessLayout& layout);
// All of it on a square picture; a picture that is not square raises "Image must be square".
void rotateSeamless(Bitmap& picture);

// The part of `source` from (left, top), width x height, copied unscaled; the window must lie
// inside the source.
Bitmap copyWindow(const Bitmap& source, int left, int top, int width, int height);

} // namespace cpx::effects
