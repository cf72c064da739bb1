// Every effect as the editor runs it from the Effects menu, on 1920 x 1080 and 4096 x 4096
// pictures with texture: the effect frame, the undo snapshot and the picture shown afterwards
// included. The counter `copies` is the most picture memory in use during the effect beyond
// what the document held before it, in pictures of the effect's size.

#include "bench_pictures.h"

#include "catalogue/catalogue.h"
#include "catalogue/texture_dialog.h"
#include "editor/editor.h"
#include "image/pixel_memory.h"
#include "numeric/random.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace cpx;

// Answers every dialog as a user who accepts it would: the Set Size dialog with two thirds of
// the picture, the colour dialog with a colour, the texture dialog with a texture loaded.
class BenchHost : public Host {
public:
    Bitmap texture;

    std::optional<Rgb> chooseColor(Rgb) override { return makeRgb(40, 200, 90); }
    std::optional<Size> askPictureSize(Size current) override { return Size{current.width * 2 / 3, current.height * 2 / 3}; }
    bool askMapTexture(TextureDialog& dialog) override
    {
        dialog.loadTexture(texture);
        return true;
    }
    bool confirm(const std::string&) override { return true; }
    bool designGradient(GradientRenderer&, Size) override { return true; }
};

void runInEditor(benchmark::State& state, const std::function<void(Editor&)>& effect)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const Bitmap picture = bench::texturedPicture(width, height);
    BenchHost host;
    host.texture = bench::texturedPicture(width / 2, height / 2);
    Editor editor(host);
    editor.fillBuffer(bench::texturedPicture(height, width));
    // A designed gradient, for Merge Gradient.
    editor.designGradient();
    Document& doc = editor.doc();
    auto load = [&] {
        editor.loadPicture(picture);
        doc.snapshot();
        randomGenerator().setFixedClock(1234);
        randomGenerator().setSeed(1234);
    };
    // Once untimed: tables built on first use stay out of the figures.
    load();
    effect(editor);
    double copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load();
        const std::size_t before = PixelMemory::liveBytes();
        PixelMemory::resetPeak();
        state.ResumeTiming();
        effect(editor);
        state.PauseTiming();
        copies = std::max(copies, static_cast<double>(PixelMemory::peakLiveBytes() - before) / static_cast<double>(picture.byteCount()));
        state.ResumeTiming();
    }
    state.counters["copies"] = copies;
}

void pictureArgs(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
}

const bool registered = [] {
    for (const EffectInfo& info : effectCatalogue()) {
        // Scroll runs only from its arrows, benchmarked below.
        if (&info == &scrollArrowsEffect())
            continue;
        const int id = info.id;
        auto* registeredEffect = benchmark::RegisterBenchmark(
            (std::string("Editor/") + info.cliName).c_str(), [id](benchmark::State& state) { runInEditor(state, [id](Editor& e) { e.runFromMenu(id); }); });
        // Rotate Seamless refuses a picture that is not square.
        if (id == 406)
            registeredEffect->Args({1080, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
        else
            registeredEffect->Apply(pictureArgs);
    }
    // The Image > Seamless commands are no catalogue effects.
    const std::vector<std::pair<std::string, std::function<void(Editor&)>>> commands = {
        {"edge-merge-16", [](Editor& e) { e.run(edgeMergeCommand(), {16}); }},
        {"edge-merge-4", [](Editor& e) { e.run(edgeMergeCommand(), {4}); }},
        {"4-way-flip", [](Editor& e) { e.run(fourWayFlipCommand(), {}); }},
        {"scroll-left", [](Editor& e) {
             e.panel().amtMain.text = "64";
             e.scroll(ScrollDirection::Left);
         }},
    };
    for (const auto& [name, command] : commands)
        benchmark::RegisterBenchmark(("Editor/" + name).c_str(), [command](benchmark::State& state) { runInEditor(state, command); })
            ->Apply(pictureArgs);
    return true;
}();

} // namespace
