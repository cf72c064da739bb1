// Writes the benchmarks' textured picture as a 24-bit BMP, so that whole-process timings and
// the engine benchmarks see the same pixels.
//   bench_picture WIDTH HEIGHT OUTPUT.bmp

#include "../bench_pictures.h"
#include "codecs/picture_file.h"
#include "error.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

bool parseSide(const char* text, int& side)
{
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, side);
    return error == std::errc() && stop == end && side >= 1 && side <= 65535;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 0;
    int height = 0;
    if (argc != 4 || !parseSide(argv[1], width) || !parseSide(argv[2], height)) {
        std::fprintf(stderr, "usage: bench_picture WIDTH HEIGHT OUTPUT.bmp\n");
        return 2;
    }
    try {
        cpx::writePictureFile(argv[3], cpx::bench::texturedPicture(width, height), cpx::PictureFormat::Bmp);
    } catch (const cpx::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
