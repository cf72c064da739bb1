#include "bench_pictures.h"
#include "image/canvas.h"
#include "view/view_geometry.h"
#include "view/view_render.h"
#include "view/zoomed_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace cpx;

const Bitmap& bigPicture()
{
    static const Bitmap picture = bench::texturedPicture(8192, 8192);
    return picture;
}

// One frame of a 1920 x 1080 viewport over the middle of an 8192 x 8192 picture at the zoom
// 2^range(0), from the shrunk copy the view keeps for zooms below 100 %; range(1) = 1: tiled.
void ViewFrame(benchmark::State& state)
{
    const int exponent = static_cast<int>(state.range(0));
    const bool tiled = state.range(1) != 0;
    const view::ViewGeometry geometry{{8192, 8192}, view::Zoom::step(exponent), tiled};
    const Bitmap source = exponent < 0 ? view::shrunkForView(bigPicture(), -exponent) : bigPicture();
    const view::ViewPaint paint{&source, view::Zoom::step(std::max(exponent, 0)), geometry.scaledPicture(), geometry.origin(), tiled,
                                !(geometry.zoom < view::gridZoom), 0xFF808080u};
    const Size size = geometry.viewSize();
    const int left = size.width / 2 - 960;
    const int top = size.height / 2 - 540;
    std::vector<std::uint32_t> frame(1920 * 1080);
    for (auto _ : state) {
        view::renderView(paint, {left, top, left + 1920, top + 1080}, frame.data(), 1920);
        benchmark::DoNotOptimize(frame.data());
    }
}

// As ViewFrame at a zoom between the steps, range(0) view pixels to range(1) picture pixels,
// as Fit to Window gives: below 100 % from the copy shrunk by the largest power of two the
// zoom holds, scaled on from there.
void ViewFrameFitted(benchmark::State& state)
{
    view::ZoomedView zoomed;
    zoomed.setPicture(bigPicture());
    zoomed.setZoom(view::Zoom::ratio(state.range(0), state.range(1)), false);
    const Size size = zoomed.geometry().viewSize();
    const int left = std::max(0, size.width / 2 - 960);
    const int top = std::max(0, size.height / 2 - 540);
    std::vector<std::uint32_t> frame(1920 * 1080);
    // The shrunk copy is made once, as the view keeps it.
    zoomed.paint({left, top, left + 1920, top + 1080}, frame.data(), 1920, 0xFF808080u);
    for (auto _ : state) {
        zoomed.paint({left, top, left + 1920, top + 1080}, frame.data(), 1920, 0xFF808080u);
        benchmark::DoNotOptimize(frame.data());
    }
}

// Building the shrunk copy for the zoom 2^-range(0), once a picture changes.
void ViewShrink(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(view::shrunkForView(bigPicture(), static_cast<int>(state.range(0))).bits());
}

// What the view does after a small stroke on an 8192 x 8192 picture at the zoom 2^-range(0):
// the stroke (a 40-pixel line of a 5-pixel pen, as one mouse move draws) and bringing the
// shrunk copy up to date from the area the canvas noted. Painting the frame then costs what
// ViewFrame says.
void ViewStrokeUpdate(benchmark::State& state)
{
    const int exponent = -static_cast<int>(state.range(0));
    Bitmap picture = bigPicture();
    picture.detach();
    view::ZoomedView zoomed;
    zoomed.setPicture(picture);
    zoomed.setZoom(view::Zoom::step(exponent), false);
    std::uint32_t pixel = 0;
    zoomed.paint({0, 0, 1, 1}, &pixel, 1, 0);
    Canvas canvas(picture);
    canvas.setPenWidth(5);
    int step = 0;
    for (auto _ : state) {
        // As the window does: the view lets go of the picture while the tool draws on it.
        zoomed.setPicture({});
        const int x = 3000 + (step * 37) % 2000;
        const int y = 3000 + (step * 53) % 2000;
        ++step;
        canvas.setPenColor(static_cast<Rgb>(step * 0x10101));
        canvas.moveTo(x, y);
        canvas.lineTo(x + 40, y + 7);
        zoomed.setPicture(picture);
        zoomed.paint({0, 0, 1, 1}, &pixel, 1, 0);
        benchmark::DoNotOptimize(pixel);
    }
}

BENCHMARK(ViewFrame)->ArgsProduct({benchmark::CreateDenseRange(view::minZoomExponent, view::maxZoomExponent, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ViewFrameFitted)->Args({195, 64})->Args({3, 2})->Args({2, 3})->Args({3, 10})->Args({1, 7})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ViewShrink)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ViewStrokeUpdate)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
