/*
 * Benchmarks Canvas drawing on large pictures: flood fill over an open area and over one cut up by
 * scattered walls, thousands of filled ellipses with and without XOR pen mode, a mirrored copy and
 * a half-size stretch. Each benchmark builds its picture and canvas before the timed loop and
 * repeats only the drawing, passing the pixel buffer to DoNotOptimize.
 */
#include "bench_pictures.h"
#include "image/canvas.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace cpx;

// One 4096 x 4096 area of one colour, filled from its centre. Each run fills it with the other
// of two colours, so no run pays for resetting the picture.
void floodFillSolid(benchmark::State& state)
{
    Bitmap picture(4096, 4096);
    Canvas canvas(picture);
    Rgb colors[2] = {colors::black, colors::white};
    // turn flips between 0 and 1: the first run paints white where it was given black, the next
    // paints black where it was given white.
    int turn = 0;
    for (auto _ : state) {
        canvas.setBrushColor(colors[1 - turn]);
        canvas.floodFill(2048, 2048, colors[turn]);
        turn = 1 - turn;
        benchmark::DoNotOptimize(picture.bits());
    }
    // One run counts as 16,777,216 pixels.
    state.SetItemsProcessed(state.iterations() * 4096LL * 4096LL);
}
BENCHMARK(floodFillSolid)->Unit(benchmark::kMillisecond);

// The same area with a third of its pixels as scattered walls: many short spans.
void floodFillScattered(benchmark::State& state)
{
    Bitmap picture(4096, 4096);
    std::uint32_t seed = 4711;
    for (int y = 0; y < 4096; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < 4096; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            // The seed's top byte runs from 0 to 255, so values below 80 make about 80/256, nearly
            // a third, of the pixels grey walls.
            if ((seed >> 24) < 80)
                p[0] = p[1] = p[2] = 0x80;
        }
    }
    // Puts colors[0], the colour the first fill is given, at the start point, even if the
    // generator made that pixel a wall.
    picture.setPixel(2048, 2048, colors::black);
    Canvas canvas(picture);
    Rgb colors[2] = {colors::black, colors::white};
    int turn = 0;
    for (auto _ : state) {
        canvas.setBrushColor(colors[1 - turn]);
        canvas.floodFill(2048, 2048, colors[turn]);
        turn = 1 - turn;
        benchmark::DoNotOptimize(picture.bits());
    }
}
BENCHMARK(floodFillScattered)->Unit(benchmark::kMillisecond);

struct EllipseBox {
    int x1, y1, x2, y2, pen;
};

// 10 000 ellipses with random corners on and around a 1920 x 1080 picture (fixed seed), pen
// widths 1 to 5, filled.
std::vector<EllipseBox> randomEllipses()
{
    std::vector<EllipseBox> boxes;
    std::uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the high 32 bits of seed * n to get a value from 0 to n-1; with the offsets below,
        // corners span -200 to 2119 across and -200 to 1279 down, which is 200 pixels past each
        // edge.
        return static_cast<int>((static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(n)) >> 32);
    };
    for (int i = 0; i < 10000; ++i)
        boxes.push_back({next(2320) - 200, next(1480) - 200, next(2320) - 200, next(1480) - 200, 1 + next(5)});
    return boxes;
}

void randomEllipses(benchmark::State& state)
{
    const std::vector<EllipseBox> boxes = randomEllipses();
    Bitmap picture = bench::texturedPicture(1920, 1080);
    Canvas canvas(picture);
    canvas.setPenColor(colors::blue);
    canvas.setBrushColor(colors::white);
    // Argument 1 switches the canvas to XorPen, so the same ellipses are timed in both raster
    // modes.
    if (state.range(0))
        canvas.setRasterMode(RasterMode::XorPen);
    for (auto _ : state) {
        for (const EllipseBox& b : boxes) {
            canvas.setPenWidth(b.pen);
            canvas.ellipse(b.x1, b.y1, b.x2, b.y2);
        }
        benchmark::DoNotOptimize(picture.bits());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(boxes.size()));
}
BENCHMARK(randomEllipses)->ArgName("xor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void mirroredCopy(benchmark::State& state)
{
    const Bitmap source = bench::texturedPicture(4096, 4096);
    Bitmap target(4096, 4096);
    Canvas canvas(target);
    for (auto _ : state) {
        // The destination's first coordinate is 4096 and its third is 0, reversed against the
        // source, which mirrors the copy left to right.
        canvas.copyRect({4096, 0, 0, 4096}, source, {0, 0, 4096, 4096});
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(mirroredCopy)->Unit(benchmark::kMillisecond);

void stretchHalf(benchmark::State& state)
{
    const Bitmap source = bench::texturedPicture(4096, 4096);
    Bitmap target(2048, 2048);
    Canvas canvas(target);
    for (auto _ : state) {
        canvas.stretchDraw({0, 0, 2048, 2048}, source);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(stretchHalf)->Unit(benchmark::kMillisecond);

} // namespace
