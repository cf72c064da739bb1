#pragma once

#include "image/bitmap.h"

#include <span>
#include <vector>

namespace cpx::effects {

// What the wave number of SineWave Up/Down and Left/Right means ("Use Peaks").
enum class WaveParameter {
    Peaks,      // half-waves between the first and the last pixel of the line
    Wavelength, // pixels per radian
};

// What a shifted column or row shows where the picture has moved away ("Wrap").
enum class WaveEdges {
    Wrap,   // the pixels pushed out at one end come back at the other
    Repeat, // the line's own end pixel is repeated
};

// The divisor D of the wave along a line of `length` pixels: (length - 1) / pi / wave for
// peaks, the wave itself for a wavelength. Zero peaks fail with "Floating point division by
// zero", or with "Invalid floating point operation" on a one-pixel line (0 / 0).
long double sineDivisor(int length, float wave, WaveParameter parameter);

// off(t) = Round(amplitude * sin(t / divisor)) for t = 0 ... length - 1. A zero divisor fails
// with "Invalid floating point operation" (0 / 0 at the first pixel).
std::vector<int> sineOffsets(int length, int amplitude, long double divisor);

// The amplitude limited to -dimension ... dimension. A negative amplitude mirrors the wave.
int clampAmplitude(int amplitude, int dimension);

// Moves column x down by offsets[x] (up when negative); the result is built in `scratch`,
// which then shares its pixels with `picture`. offsets has one entry per column.
void shiftColumns(Bitmap& picture, Bitmap& scratch, std::span<const int> offsets, WaveEdges edges);
// Moves row y right by offsets[y]; offsets has one entry per row.
void shiftRows(Bitmap& picture, Bitmap& scratch, std::span<const int> offsets, WaveEdges edges);

// The whole effects on one picture, the amplitude limited to the picture's height (Up/Down)
// or width (Left/Right). Every failure comes before any pixel changes.
void sineWaveUpDown(Bitmap& picture, Bitmap& scratch, int amplitude, float wave, WaveParameter parameter, WaveEdges edges);
void sineWaveLeftRight(Bitmap& picture, Bitmap& scratch, int amplitude, float wave, WaveParameter parameter, WaveEdges edges);

// Both waves at once, by peaks and with wrap-around: pixel (x, y) takes the source pixel at
// (x + offLR(y), y + offUD(x)), so the content moves up and left for positive amplitudes.
void sineWaveBoth(Bitmap& picture, Bitmap& scratch, int amplitudeUD, int amplitudeLR, float peaksUD, float peaksLR);

} // namespace cpx::effects
