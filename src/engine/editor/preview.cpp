/*
 * Plans and runs effect previews. Editor::planPreview decides whether the current effect can be
 * previewed; if so, it packs the typed values, a seed and a copy of the effect context into a
 * PreviewJob. runPreview then runs the effect on those copies, talking to a PreviewHost.
 * PreviewHost turns every dialog request into an AsksDialog throw and keeps the last message or
 * error text. That lets the result say either why the run stopped or what Execute would have
 * shown.
 */
#include "editor/preview.h"

#include "catalogue/catalogue.h"
#include "catalogue/conversions.h"
#include "editor/editor.h"
#include "error.h"

#include <algorithm>
#include <new>

namespace cpx {

namespace {

// Thrown by the preview's host where the effect would open a dialog.
struct AsksDialog {};

// A host that shows nothing: a dialog stops the run, a message is kept for the help line.
class PreviewHost : public Host {
public:
    // The text of the latest showMessage or showError call; each call overwrites the one before.
    std::string message;

    // Each asking override throws instead of answering, so a preview never waits on a dialog.
    // runPreview catches AsksDialog and reports previewTexts::asksDialog.
    SaveAnswer askToSave() override { throw AsksDialog{}; }
    std::optional<std::string> chooseFileToOpen() override { throw AsksDialog{}; }
    std::optional<std::string> chooseFileToSave() override { throw AsksDialog{}; }
    std::optional<Rgb> chooseColor(Rgb) override { throw AsksDialog{}; }
    std::optional<Size> askPictureSize(Size) override { throw AsksDialog{}; }
    bool askTransparentPaste(TransparentPasteOptions&, Rgb, Rgb) override { throw AsksDialog{}; }
    bool askMapTexture(TextureDialog&) override { throw AsksDialog{}; }
    bool confirm(const std::string&) override { throw AsksDialog{}; }
    bool designGradient(GradientRenderer&, Size) override { throw AsksDialog{}; }
    SelectionAction askSelectionAction() override { throw AsksDialog{}; }
    std::optional<TextDesign> designText() override { throw AsksDialog{}; }
    void showMessage(const std::string& text) override { message = text; }
    void showError(const std::string& text) override { message = text; }
};

} // namespace

// effect is kept only as a pointer, so the EffectInfo must outlive the job; everything else is
// taken from `from` into the job's own members.
PreviewJob::PreviewJob(const EffectInfo& effect, Values values, std::optional<std::uint32_t> seed, const EffectContext& from)
    : effect(&effect), values(std::move(values)), seed(seed), doc(from.doc), gradient(from.gradient), mapTexture(from.mapTexture),
      tables(from.tables), random(from.random), pen(from.pen), brush(from.brush), usePeaks(from.usePeaks), wrap(from.wrap),
      bufferFilled(from.bufferFilled)
{
}

// Pairs the job's own members with the host given, so the effect's run reads and changes only the
// job's copies.
EffectContext PreviewJob::context(Host& host)
{
    return {.doc = doc,
            .host = host,
            .random = random,
            .pen = pen,
            .brush = brush,
            .usePeaks = usePeaks,
            .wrap = wrap,
            .gradient = gradient,
            .mapTexture = mapTexture,
            .bufferFilled = bufferFilled,
            .tables = tables};
}

PreviewPlan Editor::planPreview()
{
    PreviewPlan plan;
    // No current effect gives an empty plan: no job and no message.
    const EffectInfo* effect = findEffect(m_curEffect);
    if (!effect)
        return plan;
    for (const EffectField& field : effect->fields) {
        // The scroll arrows run Scroll; Execute only stores its amount.
        if (field.place == FieldPlace::ScrollArrows)
            return plan;
        // A field off the panel means the effect asks in a dialog, so no job is made and the help
        // line says why.
        if (!onPanel(field.place)) {
            plan.message = previewTexts::asksDialog;
            return plan;
        }
    }
    Values values;
    std::optional<std::uint32_t> seed;
    // An Error while converting the typed values or the seed becomes the help-line message instead
    // of a job.
    try {
        values = *valuesFor(*effect, ValueSource::Typed);
        seed = typedSeed();
    } catch (const Error& error) {
        plan.message = error.what();
        return plan;
    }
    // A random effect with no typed seed gets one now. It is written into the seed box and marked
    // typed, so the next typedSeed call returns the same seed.
    if (effect->random() && !seed) {
        seed = seedTakenNow(*effect, randomGenerator());
        m_panel.seed.text = std::to_string(*seed);
        m_panel.seedTyped = true;
    }
    // effectContext() is copied into the job here, so the editor's own state is not shared with
    // the run.
    plan.job.emplace(*effect, std::move(values), seed, effectContext());
    return plan;
}

PreviewResult runPreview(PreviewJob job)
{
    PreviewHost host;
    EffectContext context = job.context(host);
    // Set up with the job's seed before the effect runs, and lives until this function returns.
    SeededRun seeded(*job.effect, context, job.seed);
    PreviewResult result;
    try {
        job.effect->run(context, job.values);
        // The picture area's content is read from the job's document only after a run that did not
        // throw.
        result.picture = job.doc.onScreen();
    } catch (const AsksDialog&) {
        // Each stop returns an empty picture with its reason. Any text the host kept before the
        // stop is dropped.
        return {{}, previewTexts::asksDialog};
    } catch (const Error& error) {
        return {{}, error.what()};
    } catch (const std::bad_alloc&) {
        return {{}, "Out of memory"};
    }
    // A run that finished still carries the last message or error the effect showed, or an empty
    // string.
    result.message = host.message;
    return result;
}

} // namespace cpx
