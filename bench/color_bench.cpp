/*
 * Times four whole-picture colour effects on textured 1920 x 1080 and 4096 x 4096 pictures, with
 * one template instance per effect.
 */
#include "bench_pictures.h"
#include "effects/color.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

template <void (*Effect)(Bitmap&)>
void runEffect(benchmark::State& state)
{
    Bitmap source = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // Copying inside the loop gives every run the same input, and the cost of the copy is part
        // of each figure.
        Bitmap work = source;
        Effect(work);
        benchmark::DoNotOptimize(work.bits());
    }
}

BENCHMARK(runEffect<effects::colorRotate>)->Name("ColorRotate")->Apply(pictureArgs);
BENCHMARK(runEffect<effects::negative>)->Name("Negative")->Apply(pictureArgs);
BENCHMARK(runEffect<effects::brighten>)->Name("Brighten")->Apply(pictureArgs);
BENCHMARK(runEffect<effects::grayScale>)->Name("GrayScale")->Apply(pictureArgs);

} // namespace
