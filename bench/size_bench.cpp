/*
 * Times the resize, rotate, mirror and scroll effects. sourceOf builds the source once from
 * range(0) and range(1). Most benchmarks then copy it every iteration and change the copy in
 * place. stretchFast instead reads the untouched source and returns a new bitmap, so its figure
 * has no copy in it. The resize benchmarks take the size asked for from range(2) and range(3). The
 * inPlace and scroll templates fix the effect or direction at compile time, so each registration
 * below is a separate function.
 */
#include "bench_pictures.h"
#include "effects/scroll.h"
#include "effects/size.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

// Source size, then the size asked for.
void resizeArgs(benchmark::internal::Benchmark* b)
{
    // Four argument sets: each source is both shrunk to 1280 x 720 and enlarged to 8192 x 8192.
    for (auto [w, h] : {std::pair{1920, 1080}, {4096, 4096}})
        for (auto [tw, th] : {std::pair{1280, 720}, {8192, 8192}})
            b->Args({w, h, tw, th});
    b->Unit(benchmark::kMillisecond);
}

Bitmap sourceOf(const benchmark::State& state)
{
    return bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void bilinearResize(benchmark::State& state)
{
    const Bitmap source = sourceOf(state);
    for (auto _ : state) {
        Bitmap work = source;
        effects::bilinearResize(work, static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
        benchmark::DoNotOptimize(work.bits());
    }
}

void stretchFast(benchmark::State& state)
{
    const Bitmap source = sourceOf(state);
    for (auto _ : state) {
        // No copy is needed, since the source is only read and the result is a new bitmap.
        Bitmap work = effects::stretchFast(source, static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
        benchmark::DoNotOptimize(work.bits());
    }
}

// The effect is a template argument, so one body serves every in-place effect with the signature
// void(Bitmap&).
template <void (*Effect)(Bitmap&)>
void inPlace(benchmark::State& state)
{
    const Bitmap source = sourceOf(state);
    for (auto _ : state) {
        Bitmap work = source;
        Effect(work);
        benchmark::DoNotOptimize(work.bits());
    }
}

void rotateAngle(benchmark::State& state)
{
    const Bitmap source = sourceOf(state);
    for (auto _ : state) {
        Bitmap work = source;
        // Always 45, matching the RotateAngle45 name.
        effects::rotateAngle(work, 45);
        benchmark::DoNotOptimize(work.bits());
    }
}

template <ScrollDirection Direction>
void scroll(benchmark::State& state)
{
    const Bitmap source = sourceOf(state);
    for (auto _ : state) {
        Bitmap work = source;
        // The distance is 64 in both directions, as the registered names say.
        effects::scroll(work, Direction, 64);
        benchmark::DoNotOptimize(work.bits());
    }
}

BENCHMARK(bilinearResize)->Name("BilinearResize")->Apply(resizeArgs);
BENCHMARK(stretchFast)->Name("ReSizeFastStretch")->Apply(resizeArgs);
BENCHMARK(inPlace<effects::rotateBitmap90>)->Name("RotateBitmap90")->Apply(pictureArgs);
BENCHMARK(inPlace<effects::mirrorLeftRight>)->Name("MirrorLeftRight")->Apply(pictureArgs);
BENCHMARK(inPlace<effects::mirrorUpDown>)->Name("MirrorUpDown")->Apply(pictureArgs);
BENCHMARK(rotateAngle)->Name("RotateAngle45")->Apply(pictureArgs);
// Rotate Seamless needs a square: the height of a full-HD picture, and 4096.
BENCHMARK(inPlace<effects::rotateSeamless>)->Name("RotateSeamless")->Args({1080, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
BENCHMARK(scroll<ScrollDirection::Up>)->Name("ScrollUp64")->Apply(pictureArgs);
BENCHMARK(scroll<ScrollDirection::Left>)->Name("ScrollLeft64")->Apply(pictureArgs);

} // namespace
