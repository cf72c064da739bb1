/*
 * Runs parsed recipe steps on an editor. An effect step has its ARGs converted to values and is
 * run through the editor; any other step goes to its kind's run function. StepHost answers the
 * editor's dialogs from fields the running step sets, and keeps the first message or error as a
 * refusal, which StepRunner::run raises as an Error once the step has returned. A seed set by a
 * seed step is held for the next step only.
 */
#include "recipe/recipe_runner.h"

#include "catalogue/catalogue.h"
#include "editor/editor.h"

#include <algorithm>

namespace cpx {

namespace {

void runEffect(Editor& editor, StepHost& host, const EffectInfo& effect, const std::vector<std::string>& args, std::optional<std::uint32_t> seed)
{
    // The effect still runs with an empty Buffer; the host is only asked to warn.
    if (effect.merges == MergeSource::Buffer && !editor.bufferFilled())
        host.warn(std::string(effect.cliName) + " without --buffer leaves the picture as it is");
    const Bitmap& picture = editor.doc().work;
    // Values are converted against the working picture's size and the panel's peaks box, so a
    // conversion problem is raised here, before the editor runs anything.
    const Values values = valuesFromArguments(effect, args, editor.panel().ckbxPeaks.checked, {picture.width(), picture.height()});
    editor.run(effect, values, seed);
}

} // namespace

std::vector<std::string> stepNames()
{
    std::vector<std::string> names;
    for (const EffectInfo& info : effectCatalogue())
        names.emplace_back(info.cliName);
    for (const EffectInfo& command : seamlessCommands())
        names.emplace_back(command.cliName);
    // A kind whose name an effect or Seamless command already has is not listed twice.
    for (const StepKindInfo& kind : stepKinds())
        if (std::find(names.begin(), names.end(), kind.name) == names.end())
            names.emplace_back(kind.name);
    return names;
}

// ---------------------------------------------------------------------------------------------
// The step host

bool StepHost::askTransparentPaste(TransparentPasteOptions& options, Rgb, Rgb)
{
    options = transparentPaste;
    return true;
}

bool StepHost::askMapTexture(TextureDialog& dialog)
{
    // A texture the step gave replaces the dialog's. Without one, the dialog keeps its current
    // texture, and only an empty one is an error.
    if (texture)
        dialog.loadTexture(*texture);
    else if (dialog.texture().isEmpty())
        throw Error("map-texture needs a texture: give --texture FILE, or --buffer FILE to use the Buffer");
    return true;
}

bool StepHost::confirm(const std::string& text)
{
    warn(text);
    return true;
}

void StepHost::showMessage(const std::string& text)
{
    // Only the first message of a step is kept; later ones do not replace it.
    if (!refusal)
        refusal = text;
}

void StepHost::showError(const std::string& message)
{
    if (!refusal)
        refusal = message;
}

bool StepHost::designGradient(GradientRenderer& renderer, Size)
{
    renderer.setGradientStyle(gradient.style);
    renderer.setBeginColor(gradient.beginColor);
    renderer.setEndColor(gradient.endColor);
    renderer.setStartAngle(gradient.startAngle);
    // Without a size, the renderer keeps the size it has.
    if (gradientSize)
        renderer.setSize(gradientSize->width, gradientSize->height);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The runner

StepRunner::StepRunner(Editor& editor, StepHost& host) : m_editor(editor), m_host(host) {}

void StepRunner::run(const ParsedStep& step, const std::string& folder)
{
    // Cleared first, so the previous step's refusal is not raised again.
    m_host.refusal.reset();
    // Taken and cleared before the step runs, so a seed applies to one step. A seed step writes
    // m_seed again through the context, for the step after it.
    const std::optional<std::uint32_t> seed = std::exchange(m_seed, std::nullopt);
    if (step.effect) {
        runEffect(m_editor, m_host, *step.effect, step.effectArgs, seed);
    } else {
        StepContext context{m_editor, m_host, m_seed, folder, *step.kind};
        step.kind->run(context, step.args);
    }
    // The refused step has already run, and what it did to the editor stays.
    if (m_host.refusal)
        throw Error(*m_host.refusal);
}

} // namespace cpx
