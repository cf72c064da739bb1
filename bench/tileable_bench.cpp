#include "bench_pictures.h"
#include "effects/tileable.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;

// Make Tileable with the start values on a square picture of side range(0).
void MakeTileable(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const Bitmap picture = bench::texturedPicture(side, side);
    for (auto _ : state) {
        Bitmap work = picture;
        effects::makeTileable(work, 32, 48, 1);
        benchmark::DoNotOptimize(work.bits());
    }
}

BENCHMARK(MakeTileable)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
