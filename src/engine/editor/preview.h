#pragma once

#include "catalogue/compose_state.h"
#include "catalogue/document.h"
#include "catalogue/effect_context.h"
#include "catalogue/effect_fields.h"
#include "catalogue/gradient_state.h"
#include "image/bitmap.h"
#include "image/color.h"
#include "numeric/random.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cpx {

struct EffectInfo;

namespace previewTexts {
// The help line while an effect that asks in a dialog is selected with Preview ticked.
inline constexpr const char* asksDialog = "No preview: asks in a dialog";
} // namespace previewTexts

// An effect's run on copies of everything it may touch, so it can run on any thread while the
// editor goes on: the picture, undo, the remembered values and the shared generator stay as
// they are.
struct PreviewJob {
    // Copies of everything `from` points at.
    PreviewJob(const EffectInfo& effect, Values values, std::optional<std::uint32_t> seed, const EffectContext& from);
    // A context on the copies that asks `host`.
    EffectContext context(Host& host);

    const EffectInfo* effect;
    Values values;
    std::optional<std::uint32_t> seed;
    Document doc;
    GradientState gradient;
    TextureState mapTexture;
    EffectTables tables;
    RandomGenerator random;
    Rgb pen;
    Rgb brush;
    bool usePeaks;
    bool wrap;
    bool bufferFilled;
};

// Editor::planPreview's answer: a job to run, or a message for the help line instead (a value
// that does not convert, an effect that asks in a dialog), or neither when Execute would leave
// the picture as it is.
struct PreviewPlan {
    std::optional<PreviewJob> job;
    std::string message;
};

struct PreviewResult {
    // What the picture area would show after Execute; empty when the run stopped.
    Bitmap picture;
    // Why it stopped, or a message Execute would show in a box; empty otherwise.
    std::string message;
};

// Runs the job on its copies. No dialog is shown: an effect that asks one stops with
// previewTexts::asksDialog, and errors and messages come back as text.
PreviewResult runPreview(PreviewJob job);

} // namespace cpx
