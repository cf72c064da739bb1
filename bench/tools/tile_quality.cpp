// Prints how well a tile made from a photograph repeats, against the photograph itself: its
// wrap seams, the gradient near them, mirror folds and windows the photograph does not hold.
//   tile_quality PHOTO TILE [STRIDE]
// STRIDE (4 unless given) spaces the 8 × 8 query windows; every photo window is searched.

#include "../../tests/support/tile_quality.h"
#include "codecs/picture_file.h"
#include "error.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns each goal's test into the word that ends its printed line.
const char* mark(bool met) { return met ? "ok" : "MISSED"; }

} // namespace

int main(int argc, char** argv)
{
    namespace q = cpx::tilequality;
    int stride = 4;
    // atoi returns 0 for text with no leading digits, and the stride < 1 check below rejects that,
    // as well as negative values.
    if (argc == 4)
        stride = std::atoi(argv[3]);
    // This runs after the optional stride is read, so a wrong argument count still gets the usage
    // message. Exit code 2 means usage, 1 means a failure to read or measure, and 0 means success.
    if ((argc != 3 && argc != 4) || stride < 1) {
        std::fprintf(stderr, "usage: tile_quality PHOTO TILE [STRIDE]\n");
        return 2;
    }
    try {
        // Both files are read before the clock starts, so the printed time leaves out decoding.
        const cpx::Bitmap photo = cpx::readPictureFile(argv[1]);
        const cpx::Bitmap tile = cpx::readPictureFile(argv[2]);
        const auto start = std::chrono::steady_clock::now();
        // The timing covers building the photo's windows as well as measure.
        const q::PhotoWindows windows(photo);
        const q::Figures f = q::measure(tile, photo, windows, stride);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // Each line pairs measured figures with the goal constants from the tile-quality support
        // code, and the verdict comes from the matching test.
        std::printf("seam difference     columns %.2f (percentile %.1f)  rows %.2f (percentile %.1f)  goal %g..%g  %s\n",
                    f.seam.columnSeam, f.seam.columnPercentile, f.seam.rowSeam, f.seam.rowPercentile,
                    q::seamPercentileLow, q::seamPercentileHigh, mark(q::seamInvisible(f.seam)));
        std::printf("gradient near seams %.3f of the rest  goal 1 +- %g  %s\n", f.gradientRatio, q::gradientTolerance,
                    mark(q::gradientEven(f.gradientRatio)));
        std::printf("mirror correlation  columns %.3f (percentile %.1f, photo median %.3f, highest %.3f)  rows %.3f (percentile %.1f, photo median %.3f, highest %.3f)  goal <= highest  %s\n",
                    f.mirror.columnSeam, f.mirror.columnPercentile, f.mirror.photoColumnMedian, f.mirror.photoColumnHighest,
                    f.mirror.rowSeam, f.mirror.rowPercentile, f.mirror.photoRowMedian, f.mirror.photoRowHighest,
                    mark(q::noMirror(f.mirror)));
        std::printf("nearest window      seam median %.3f (%d windows)  goal <= %g  %s\n", f.windows.seamMedian,
                    f.windows.seamWindows, q::seamWindowMedianHigh, mark(q::seamWindowsFound(f.windows)));
        std::printf("nearest window      all 90th percentile %.3f (%d windows)  goal <= %g  %s\n", f.windows.allP90,
                    f.windows.allWindows, q::windowP90High, mark(q::allWindowsFound(f.windows)));
        std::printf("measured in %.2f s\n", seconds);
    } catch (const cpx::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
