/*
 * Times mapTexture on a textured picture, using a grayscale copy of the same picture as the
 * texture and a 256-entry table of floats. The source, texture and table are all built before the
 * timed loop, and each iteration maps onto a fresh copy of the source.
 */
#include "bench_pictures.h"
#include "effects/color.h"
#include "effects/texture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace cpx;

void MapTexture(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const Bitmap source = bench::texturedPicture(width, height);
    // The texture has the same size as the source.
    Bitmap texture = bench::texturedPicture(width, height);
    effects::grayScale(texture);
    std::array<float, 256> table{};
    for (int t = 0; t < 256; ++t)
        table[static_cast<std::size_t>(t)] = static_cast<float>(std::sin(t / 255.0L) * 1.8L);
    for (auto _ : state) {
        Bitmap work = source;
        effects::mapTexture(work, texture, table);
        benchmark::DoNotOptimize(work.bits());
    }
}

BENCHMARK(MapTexture)->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);

} // namespace
