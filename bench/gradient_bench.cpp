/*
 * Times gradient rendering for each of eight styles, a repaint that has nothing to redo, and
 * merging a rendered gradient into a textured picture at 30 percent. The pictures are made before
 * the timed loop, so the figures hold only the drawing and the merging.
 */
#include "bench_pictures.h"
#include "components/gradient.h"
#include "effects/merge.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace cpx;

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

// A full rendering of one style, as after a property change in the designer.
template <GradientStyle Style>
void renderStyle(benchmark::State& state)
{
    GradientProperties properties;
    properties.style = Style;
    // Every style is rendered at the same start angle of 45, so only the style changes from one
    // benchmark to the next.
    properties.startAngle = 45;
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // The picture exists already, as it does when the designer renders again after a change.
    Bitmap picture(width, height);
    for (auto _ : state) {
        renderGradient(picture, width, height, properties);
        benchmark::DoNotOptimize(picture.bits());
    }
}

BENCHMARK(renderStyle<GradientStyle::Horizontal>)->Name("GradientHorizontal")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::Vertical>)->Name("GradientVertical")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::Elliptic>)->Name("GradientElliptic")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::Rectangle>)->Name("GradientRectangle")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::VertCenter>)->Name("GradientVertCenter")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::HorizCenter>)->Name("GradientHorizCenter")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::Radial1>)->Name("GradientRadial1")->Apply(pictureArgs);
BENCHMARK(renderStyle<GradientStyle::Radial2>)->Name("GradientRadial2")->Apply(pictureArgs);

// A paint without changes only hands back the picture.
void unchangedRepaint(benchmark::State& state)
{
    GradientRenderer gradient;
    gradient.setSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The first render does the drawing outside the loop, so each timed render finds nothing
    // changed.
    gradient.render();
    for (auto _ : state)
        benchmark::DoNotOptimize(gradient.render().bits());
}
// Only the 4096 x 4096 size is run, with the library's default time unit.
BENCHMARK(unchangedRepaint)->Name("GradientUnchangedRepaint")->Args({4096, 4096});

void mergeByPercent(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Bitmap picture = bench::texturedPicture(width, height);
    Bitmap gradient;
    renderGradient(gradient, width, height, GradientProperties{});
    Bitmap overlay(width, height);
    for (auto _ : state) {
        // Copies the whole gradient into the overlay's buffer in one block before each merge, so
        // every run merges the same input without allocating; this needs both pictures to be width
        // x height, with their rows contiguous from row(0).
        std::memcpy(overlay.row(0), gradient.row(0), gradient.byteCount());
        effects::mergeByPercent(overlay, picture, 30);
        benchmark::DoNotOptimize(overlay.bits());
    }
}
BENCHMARK(mergeByPercent)->Name("MergeGradient")->Apply(pictureArgs);

} // namespace
