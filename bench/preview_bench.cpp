// The live preview of every effect on a 1920 x 1080 picture with all threads, as the window
// works it out once the typing has paused: the values converted from the panel and the copies
// taken (planPreview), then the run on the copies (runPreview). An effect that asks in a
// dialog is not previewed; its label says so and its figure is only the planning.

#include "bench_pictures.h"

#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "editor/preview.h"
#include "numeric/random.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace cpx;

// Closes the Gradient Designer with OK, so that Merge Gradient has a gradient to merge.
class DesigningHost : public Host {
public:
    bool designGradient(GradientRenderer&, Size) override { return true; }
};

void previewEffect(benchmark::State& state, const EffectInfo& effect)
{
    const Bitmap picture = bench::texturedPicture(1920, 1080);
    DesigningHost host;
    Editor editor(host);
    editor.fillBuffer(bench::texturedPicture(1080, 1920));
    editor.loadPicture(picture);
    editor.designGradient();
    editor.doc().snapshot();
    editor.selectFromTree(effect.id, effect.treeLabel);
    randomGenerator().setFixedClock(1234);
    randomGenerator().setSeed(1234);
    std::string message;
    for (auto _ : state) {
        PreviewPlan plan = editor.planPreview();
        if (plan.job) {
            PreviewResult result = runPreview(std::move(*plan.job));
            benchmark::DoNotOptimize(result.picture.bits());
            message = result.message;
        } else {
            message = plan.message;
        }
    }
    if (!message.empty())
        state.SetLabel(message);
}

const bool registered = [] {
    for (const EffectInfo& effect : effectCatalogue())
        benchmark::RegisterBenchmark((std::string("Preview/") + effect.cliName).c_str(),
                                     [&effect](benchmark::State& state) { previewEffect(state, effect); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

} // namespace
