/*
 * Times seamScore on one textured picture at full HD, 3840 x 2160 and 4096 x 4096, in wall-clock
 * milliseconds; the picture is built once, outside the loop.
 */
#include "bench_pictures.h"
#include "image/seam_score.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;

void SeamScore(benchmark::State& state)
{
    const Bitmap picture = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(seamScore(picture));
}

BENCHMARK(SeamScore)->Args({1920, 1080})->Args({3840, 2160})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
