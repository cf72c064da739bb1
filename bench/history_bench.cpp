// What the History costs an action, on 1920 x 1080 and 8192 x 8192 pictures.
//
// History/Action/W/H/K: Negative from the Effects menu, with the History kept (K = 1) or not
// (K = 0). `copies` is the most picture memory in use during the action beyond what was in use
// before it, `kept` what stays in use after it on average, both in pictures: the History holds
// the picture before the action, which the undo snapshot would otherwise let go. The time with
// the History includes the fresh memory each kept picture needs.
// History/Record/W/H: recording alone, once the action is done (the entry, its settings and
// the budget's count of the pictures it holds).

#include "bench_pictures.h"

#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "image/pixel_memory.h"
#include "recipe/history.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace cpx;

// Every so many actions the History starts again, before its budget of `budgetPictures` is
// reached.
constexpr std::size_t budgetPictures = 16;
constexpr int actionsPerHistory = 8;

void startHistory(Editor& editor, std::size_t pictureBytes)
{
    editor.keepHistory();
    editor.history()->setBudget(budgetPictures * pictureBytes);
}

void historyAction(benchmark::State& state)
{
    const Bitmap picture = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool keep = state.range(2) != 0;
    Host host;
    Editor editor(host);
    editor.loadPicture(picture);
    editor.doc().snapshot();
    if (keep)
        startHistory(editor, picture.byteCount());
    const int negative = findEffectByName("negative")->id;
    const double bytes = static_cast<double>(picture.byteCount());
    double copies = 0;
    double kept = 0;
    int actions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (keep && ++actions % actionsPerHistory == 0)
            startHistory(editor, picture.byteCount());
        const std::size_t before = PixelMemory::liveBytes();
        PixelMemory::resetPeak();
        state.ResumeTiming();
        editor.runFromMenu(negative);
        state.PauseTiming();
        copies = std::max(copies, static_cast<double>(PixelMemory::peakLiveBytes() - before) / bytes);
        kept += (static_cast<double>(PixelMemory::liveBytes()) - static_cast<double>(before)) / bytes;
        state.ResumeTiming();
    }
    state.counters["copies"] = copies;
    state.counters["kept"] = kept / static_cast<double>(state.iterations());
}

void historyRecord(benchmark::State& state)
{
    const Bitmap first = bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Bitmap second = first;
    second.setPixel(0, 0, makeRgb(1, 2, 3));
    Host host;
    Editor editor(host);
    editor.loadPicture(first);
    editor.doc().snapshot();
    startHistory(editor, first.byteCount());
    Document& doc = editor.doc();
    int actions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++actions % actionsPerHistory == 0)
            startHistory(editor, first.byteCount());
        // An action's result without its work: the other picture, shared.
        doc.snapshot();
        doc.work = actions % 2 ? second : first;
        doc.showWork();
        state.ResumeTiming();
        editor.history()->record(editor, {.line = "Negative", .steps = {"negative"}});
    }
}

void pictureArgs(benchmark::internal::Benchmark* b, bool withHistoryArg)
{
    for (const auto& size : {std::pair{1920, 1080}, std::pair{8192, 8192}}) {
        if (withHistoryArg) {
            b->Args({size.first, size.second, 0});
            b->Args({size.first, size.second, 1});
        } else {
            b->Args({size.first, size.second});
        }
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(historyAction)->Name("History/Action")->Apply([](benchmark::internal::Benchmark* b) { pictureArgs(b, true); });
BENCHMARK(historyRecord)->Name("History/Record")->Apply([](benchmark::internal::Benchmark* b) { pictureArgs(b, false); })->Unit(benchmark::kMicrosecond);

} // namespace
