#pragma once

// How well a tile made from a photograph repeats: whether its wrap seams show, whether it is
// folded into a mirror image there, and whether it holds content the photograph does not
// (ghosts of blended copies, smears). Shared by the table test and bench/tools/tile_quality.

#include "image/bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cpx::tilequality {

// The goals a good tile meets.
inline constexpr double seamPercentileLow = 5.0;
inline constexpr double seamPercentileHigh = 95.0;
inline constexpr int gradientBand = 12;
inline constexpr double gradientTolerance = 0.10;
inline constexpr int mirrorBand = 16;
inline constexpr int windowSide = 8;
inline constexpr double seamWindowMedianHigh = 0.05;
inline constexpr double windowP90High = 0.08;

// Where value lies among values, 0 to 100: the share below it, ties counting half.
double percentileOf(double value, const std::vector<double>& values);

// Seam visibility. A boundary's difference is the mean absolute difference of the pixels on
// its two sides over the three channels (0 to 255). Column boundary x lies between columns
// x and x + 1; the wrap seam between the last column and the first. Each seam is placed among
// the inner boundaries of its own direction, so a picture with strong horizontal grain does not
// hide a vertical seam.
struct SeamFigures {
    double columnSeam = 0;
    double rowSeam = 0;
    double columnPercentile = 0;
    double rowPercentile = 0;
};
SeamFigures seamVisibility(const Bitmap& tile);
std::vector<double> innerColumnDifferences(const Bitmap& tile);
std::vector<double> innerRowDifferences(const Bitmap& tile);

// The mean squared central-difference gradient (both directions, all channels, wrapping) of
// the pixels less than `band` pixels from a wrap seam, over that of all other pixels. A seam
// raises it, a smoothed band lowers it.
double seamGradientRatio(const Bitmap& tile, int band = gradientBand);

// Mirror symmetry around a vertical axis between columns a - 1 and a: the Pearson correlation,
// over all rows and channels, of the pixel pairs (a - 1 - j, a + j) for j below `band`,
// wrapping. Axis 0 is the wrap seam. Rows likewise with an axis between rows.
double columnMirrorCorrelation(const Bitmap& picture, int axis, int band = mirrorBand);
double rowMirrorCorrelation(const Bitmap& picture, int axis, int band = mirrorBand);
// The correlations around every inner axis at least `band` from the picture's edges.
std::vector<double> innerColumnMirrors(const Bitmap& picture, int band = mirrorBand);
std::vector<double> innerRowMirrors(const Bitmap& picture, int band = mirrorBand);

struct MirrorFigures {
    double columnSeam = 0; // the tile's correlation around its wrap seams
    double rowSeam = 0;
    double columnPercentile = 0; // ... among the photo's own inner axes of that direction
    double rowPercentile = 0;
    double photoColumnMedian = 0;
    double photoRowMedian = 0;
    // A fold is symmetry beyond any the photo shows by itself: the goal is at most its highest.
    double photoColumnHighest = 0;
    double photoRowHighest = 0;
};
MirrorFigures mirrorSymmetry(const Bitmap& tile, const Bitmap& photo, int band = mirrorBand);

// Every 8 × 8 window lying wholly inside the photo, for exact nearest-window questions. Each
// window is stored as its coordinates on the 32 leading principal axes of the photo's windows
// plus the length of what those axes leave out, in a k-d tree. A search visits the nearer
// cells first and drops a cell or a window as soon as a lower bound of its distance (the
// distance in those 33 coordinates: the axes are orthonormal) exceeds the best so far; the
// rest are decided by the exact integer sum of squared differences. So the nearest window is
// the true one, not an approximation.
class PhotoWindows {
public:
    explicit PhotoWindows(const Bitmap& photo);
    ~PhotoWindows();
    PhotoWindows(const PhotoWindows&) = delete;
    PhotoWindows& operator=(const PhotoWindows&) = delete;

    // The photo's standard deviation over all pixels, each channel about its own mean.
    double deviation() const;
    // The smallest sum of squared differences between the 8 × 8 window of `tile` at (x, y),
    // wrapping around its edges as the tile repeated does, and a window of the photo.
    std::int64_t nearestSquaredDistance(const Bitmap& tile, int x, int y) const;
    // That as a root mean square over the window's 192 values, over deviation().
    double nearestDistance(const Bitmap& tile, int x, int y) const;

    struct Data;

private:
    std::unique_ptr<Data> m_data;
};

// Ghosting and invented content. Query windows: the tile's wrapped windows at every `stride`
// pixels in both directions (all windows), and those crossing a wrap seam at every offset
// across it and every `stride` pixels along it (seam windows).
struct WindowFigures {
    double seamMedian = 0;
    double allP90 = 0;
    int seamWindows = 0;
    int allWindows = 0;
};
WindowFigures windowDistances(const Bitmap& tile, const PhotoWindows& photo, int stride = 4);

struct Figures {
    SeamFigures seam;
    double gradientRatio = 0;
    MirrorFigures mirror;
    WindowFigures windows;
};
Figures measure(const Bitmap& tile, const Bitmap& photo, const PhotoWindows& windows, int stride = 4);

bool seamInvisible(const SeamFigures& figures);
bool gradientEven(double ratio);
bool noMirror(const MirrorFigures& figures);
bool seamWindowsFound(const WindowFigures& figures);
bool allWindowsFound(const WindowFigures& figures);

} // namespace cpx::tilequality
