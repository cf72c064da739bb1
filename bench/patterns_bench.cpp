/*
 * Times the pattern, plasma and seamless effects with Google Benchmark on textured pictures whose
 * width and height come from range(0) and range(1). Each benchmark builds its source picture once,
 * outside the timed loop. Every iteration then hands a fresh copy of that picture and one scratch
 * bitmap to the effect through runOnPicture. So the copy's cost is in each figure, and no
 * iteration sees an earlier one's output. The two random effects take a generator prepared by
 * fixedGenerator and captured by reference, so one generator object serves every iteration of a
 * benchmark.
 */
#include "bench_pictures.h"
#include "effects/patterns.h"
#include "effects/plasma.h"
#include "effects/seamless.h"
#include "numeric/random.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;

// Two sizes, full HD and a 4096 square, with figures reported in milliseconds.
void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

// Runs `effect` on a fresh copy of a textured picture each iteration.
template <typename Effect>
void runOnPicture(benchmark::State& state, Effect effect)
{
    const Bitmap source = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Declared outside the loop, so whatever buffer one iteration leaves in scratch is handed to
    // the next; effects whose lambdas ignore it never touch it.
    Bitmap scratch;
    for (auto _ : state) {
        // The copy is taken inside the timed loop so that every run starts from the unchanged
        // source pixels.
        Bitmap work = source;
        effect(work, scratch);
        // Keeps the compiler from discarding the work as unused.
        benchmark::DoNotOptimize(work.bits());
    }
}

RandomGenerator fixedGenerator()
{
    RandomGenerator random;
    // Fixed at 12345 for both random benchmarks.
    random.setFixedClock(12345);
    return random;
}

void EdgeMerge4(benchmark::State& state)
{
    runOnPicture(state, [](Bitmap& work, Bitmap& scratch) { effects::edgeMerge(work, scratch, 4); });
}

void EdgeMerge16(benchmark::State& state)
{
    runOnPicture(state, [](Bitmap& work, Bitmap& scratch) { effects::edgeMerge(work, scratch, 16); });
}

void FourWayFlip(benchmark::State& state)
{
    runOnPicture(state, [](Bitmap& work, Bitmap& scratch) { effects::fourWayFlip(work, scratch); });
}

void CycloidMosaic(benchmark::State& state)
{
    // The third argument, taken from the ArgsProduct lists below, is passed through to
    // cycloidMosaic.
    const auto half = static_cast<int>(state.range(2));
    runOnPicture(state, [half](Bitmap& work, Bitmap&) { effects::cycloidMosaic(work, half); });
}

void GradientBars(benchmark::State& state)
{
    runOnPicture(state, [](Bitmap& work, Bitmap&) { effects::gradientBars(work, 3, 0x800080, 0xFFFF00); });
}

void Buttonize(benchmark::State& state)
{
    runOnPicture(state, [](Bitmap& work, Bitmap&) { effects::buttonize(work, 45, 0xFF0000, 0xFFFFFF); });
}

void PlasmaCloud(benchmark::State& state)
{
    RandomGenerator random = fixedGenerator();
    // Captured by reference, so every iteration uses this same generator rather than a fresh copy.
    runOnPicture(state, [&random](Bitmap& work, Bitmap&) { effects::plasma(work, 700, random); });
}

void Marble(benchmark::State& state)
{
    RandomGenerator random = fixedGenerator();
    runOnPicture(state, [&random](Bitmap& work, Bitmap& scratch) { effects::marble(work, scratch, 700, 120, 2.0f, random); });
}

BENCHMARK(EdgeMerge4)->Apply(pictureArgs);
BENCHMARK(EdgeMerge16)->Apply(pictureArgs);
BENCHMARK(FourWayFlip)->Apply(pictureArgs);
// The start value, cells the whole range allows, and cells as wide as the picture and beyond.
BENCHMARK(CycloidMosaic)
    ->ArgsProduct({{1920}, {1080}, {3, 30}})
    ->ArgsProduct({{4096}, {4096}, {3, 30, 300, 4096, 65535}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GradientBars)->Apply(pictureArgs);
BENCHMARK(Buttonize)->Apply(pictureArgs);
BENCHMARK(PlasmaCloud)->Apply(pictureArgs);
BENCHMARK(Marble)->Apply(pictureArgs);

} // namespace
