/*
 * Times the distortion and noise effects on textured 1920 x 1080 and 4096 x 4096 pictures. Every
 * benchmark hands runDistortion a lambda that calls one effect with fixed settings on a working
 * picture and a scratch picture. runDistortion runs the lambda once untimed, then once per
 * iteration on a new copy of the source. The scratch picture lives across all runs, and each noise
 * effect uses a generator seeded once.
 */
#include "bench_pictures.h"
#include "effects/cells.h"
#include "effects/polar.h"
#include "effects/sine_wave.h"
#include "numeric/random.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace cpx;

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

// Runs an effect on a fresh copy of the picture each time; the copy is shared until the
// effect writes, so the timing includes the one pixel copy every effect pays for.
void runDistortion(benchmark::State& state, const std::function<void(Bitmap&, Bitmap&)>& effect)
{
    const Bitmap source = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Scratch is created once, empty, and passed by reference to every call, so whatever the
    // effect leaves in it carries over from run to run.
    Bitmap scratch;
    {
        // Once untimed: tables built on first use (Circular's arms) stay out of the figures.
        Bitmap warm = source;
        effect(warm, scratch);
    }
    for (auto _ : state) {
        Bitmap work = source;
        effect(work, scratch);
        benchmark::DoNotOptimize(work.bits());
    }
    // Items are pixels: 2,073,600 per run at 1920 x 1080 and 16,777,216 at 4096 x 4096.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void sineWaveUpDownWrap(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::sineWaveUpDown(w, s, 50, 3.0f, effects::WaveParameter::Peaks, effects::WaveEdges::Wrap); });
}
void sineWaveUpDownRepeat(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::sineWaveUpDown(w, s, 50, 3.0f, effects::WaveParameter::Peaks, effects::WaveEdges::Repeat); });
}
void sineWaveLeftRightWrap(benchmark::State& state)
{
    // The left-right waves use settings different from the up-down ones: a wavelength of 17 with
    // wrapping here, and 2 peaks with repeated edges below.
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::sineWaveLeftRight(w, s, 64, 17.0f, effects::WaveParameter::Wavelength, effects::WaveEdges::Wrap); });
}
void sineWaveLeftRightRepeat(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::sineWaveLeftRight(w, s, 64, 2.0f, effects::WaveParameter::Peaks, effects::WaveEdges::Repeat); });
}
void sineWaveBoth(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::sineWaveBoth(w, s, 50, 64, 3.0f, 2.0f); });
}
void twist(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::twist(w, s, 100); });
}
void fishEye(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::fishEye(w, s, 0.75f); });
}
void circular(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::circular(w, s); });
}
void astroid(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::astroid(w, s, 5); });
}
void concentricRects(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::concentricRects(w, s, 25); });
}
void circleMosaic(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::circleMosaic(w, s, 6); });
}
void mosaic(benchmark::State& state)
{
    runDistortion(state, [](Bitmap& w, Bitmap& s) { effects::mosaic(w, s, 3); });
}
void colorNoise(benchmark::State& state)
{
    // The generator is seeded once and captured by reference, so the untimed run and each
    // iteration draw the next numbers of one fixed sequence: the runs differ from each other, but
    // the whole benchmark repeats from one program start to the next.
    RandomGenerator random;
    random.setSeed(12345);
    // Colour noise works in place, so the scratch picture is ignored.
    runDistortion(state, [&](Bitmap& w, Bitmap&) { effects::colorNoise(w, random, 50); });
}
void spray(benchmark::State& state)
{
    RandomGenerator random;
    random.setSeed(12345);
    runDistortion(state, [&](Bitmap& w, Bitmap& s) { effects::spray(w, s, random, 15); });
}

// Names with a slash put the wrap and repeat variants of each wave side by side in the report.
BENCHMARK(sineWaveUpDownWrap)->Name("SineWaveUpDown/wrap")->Apply(pictureArgs);
BENCHMARK(sineWaveUpDownRepeat)->Name("SineWaveUpDown/repeat")->Apply(pictureArgs);
BENCHMARK(sineWaveLeftRightWrap)->Name("SineWaveLeftRight/wrap")->Apply(pictureArgs);
BENCHMARK(sineWaveLeftRightRepeat)->Name("SineWaveLeftRight/repeat")->Apply(pictureArgs);
BENCHMARK(sineWaveBoth)->Name("SineWaveBoth")->Apply(pictureArgs);
BENCHMARK(twist)->Name("Twist")->Apply(pictureArgs);
BENCHMARK(fishEye)->Name("FishEye")->Apply(pictureArgs);
BENCHMARK(circular)->Name("Circular")->Apply(pictureArgs);
BENCHMARK(astroid)->Name("Astroid")->Apply(pictureArgs);
BENCHMARK(concentricRects)->Name("ConcentricRects")->Apply(pictureArgs);
BENCHMARK(circleMosaic)->Name("CircleMosaic")->Apply(pictureArgs);
BENCHMARK(mosaic)->Name("Mosaic")->Apply(pictureArgs);
BENCHMARK(colorNoise)->Name("ColorNoise")->Apply(pictureArgs);
BENCHMARK(spray)->Name("Spray")->Apply(pictureArgs);

} // namespace
