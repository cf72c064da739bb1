#pragma once

#include "catalogue/compose_state.h"
#include "catalogue/document.h"
#include "catalogue/effect_fields.h"
#include "catalogue/gradient_state.h"
#include "catalogue/host.h"
#include "image/color.h"

#include <array>
#include <cstdint>
#include <optional>

namespace cpx {

class RandomGenerator;

// The two tables the main window builds when it is created.
struct EffectTables {
    EffectTables();
    std::array<std::uint16_t, 256> lighten{};
    std::array<float, 256> textureSine{}; // Map Texture fills it again with its brightness
    void fillTextureSine(float factor);
};

// What an effect reports back for the editor to show. It is filled in as the effect goes, so
// that what was reported before a fault still shows after it.
struct EffectOutcome {
    // A field's value the effect limited (the sine waves' height, by the picture): the panel
    // shows it, while the remembered value stays as it was.
    struct Limit {
        std::size_t field;
        Value value;
    };
    std::optional<Limit> limited;
    // The Gradient Designer was closed with OK: the thumbnail and the gradient's menu entries
    // follow.
    bool gradientDesigned = false;
    // The seed a random effect ran with: running it again with this seed repeats the picture.
    std::optional<std::uint32_t> seed;
    // The texture Map Texture mapped, grey at its own size: a recipe must carry it, since the
    // dialog's buttons change it whether the run goes ahead or not.
    Bitmap texture;
};

// Everything an effect may touch while it runs. The editor hands out its own; a preview can
// hand out a copy of the document and of the generator, and a host that asks nothing.
struct EffectContext {
    Document& doc;
    Host& host;
    RandomGenerator& random;
    Rgb pen;
    Rgb brush;
    bool usePeaks; // "Use Peaks": the sine waves' first value is peaks, not a wavelength
    bool wrap;     // "Wrap"
    GradientState& gradient;
    TextureState& mapTexture;
    bool bufferFilled;
    EffectTables& tables;
    EffectOutcome outcome{};
};

// BeginEffect and EndEffect around an effect's work: the hourglass and the undo snapshot at
// the start; finish() shows the result. The normal cursor comes back even when the effect
// stops with an error, and the picture is then not shown again.
class EffectFrame {
public:
    EffectFrame(Host& host, Document& doc);
    explicit EffectFrame(EffectContext& context) : EffectFrame(context.host, context.doc) {}
    ~EffectFrame();
    EffectFrame(const EffectFrame&) = delete;
    EffectFrame& operator=(const EffectFrame&) = delete;

    void finish();

private:
    Host& m_host;
    Document& m_doc;
};

// The hourglass for work that takes no snapshot.
class BusyCursor {
public:
    explicit BusyCursor(Host& host) : m_host(host) { m_host.setBusy(true); }
    ~BusyCursor() { m_host.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Host& m_host;
};

// Most effects are this: inside the frame, change WorkBmp, with TextureBmp as scratch.
template <typename Change>
void framed(EffectContext& context, Change change)
{
    EffectFrame frame(context);
    change(context.doc.work, context.doc.texture);
    frame.finish();
}

} // namespace cpx
