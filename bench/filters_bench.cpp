#include "bench_pictures.h"
#include "effects/filters.h"
#include "effects/gaussian_blur.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

// The filters' own cost: the picture and the scratch picture are the filter's own after the
// first run, so no iteration allocates. (Right after the undo snapshot the editor's picture
// still shares its pixels and the first write copies them; that copy is the same for every
// effect and is measured by the Copy benchmark below.)
template <void (*Filter)(Bitmap&, Bitmap&)>
void runFilter(benchmark::State& state)
{
    Bitmap work = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Bitmap scratch;
    Filter(work, scratch);
    for (auto _ : state) {
        Filter(work, scratch);
        benchmark::DoNotOptimize(work.bits());
    }
}

// What the first write after a snapshot costs any effect: a new pixel buffer and the copy.
void runCopy(benchmark::State& state)
{
    const Bitmap source = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Bitmap work = source;
        work.detach();
        benchmark::DoNotOptimize(work.bits());
    }
}

void classicEmboss(Bitmap& picture, Bitmap& scratch) { effects::classicEmboss(picture, 250, scratch); }

void convolveGeneric(Bitmap& picture, Bitmap& scratch)
{
    effects::convolve3x3(effects::kernels::sharpen.weights, effects::kernels::sharpen.divisor, picture, scratch);
}

template <int Radius>
void runBlur(benchmark::State& state)
{
    Bitmap work = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        effects::gaussianBlur(work, Radius);
        benchmark::DoNotOptimize(work.bits());
    }
}

BENCHMARK(runCopy)->Name("CopyOnFirstWrite")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::softenMore>)->Name("SoftenMore")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::softenLess>)->Name("SoftenLess")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::edgeEnhanceMore>)->Name("EdgeEnhanceMore")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::edgeEnhanceLess>)->Name("EdgeEnhanceLess")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::edgeEmbossMore>)->Name("EdgeEmbossMore")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::edgeEmbossLess>)->Name("EdgeEmbossLess")->Apply(pictureArgs);
BENCHMARK(runFilter<classicEmboss>)->Name("ClassicEmboss")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::hiPass>)->Name("HiPass")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::sharpen>)->Name("Sharpen")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::laplace>)->Name("Laplace")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::blur>)->Name("Blur")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::findEdges>)->Name("FindEdges")->Apply(pictureArgs);
BENCHMARK(runFilter<effects::gaussianSoft>)->Name("GaussianSoft")->Apply(pictureArgs);
BENCHMARK(runFilter<convolveGeneric>)->Name("Convolve3x3RuntimeKernel")->Apply(pictureArgs);
BENCHMARK(runBlur<1>)->Name("GaussianBlur/radius1")->Apply(pictureArgs);
BENCHMARK(runBlur<2>)->Name("GaussianBlur/radius2")->Apply(pictureArgs);
BENCHMARK(runBlur<3>)->Name("GaussianBlur/radius3")->Apply(pictureArgs);
BENCHMARK(runBlur<5>)->Name("GaussianBlur/radius5")->Apply(pictureArgs);

} // namespace
