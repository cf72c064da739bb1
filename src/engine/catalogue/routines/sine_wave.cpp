#include "catalogue/routines.h"
#include "effects/sine_wave.h"

#include <vector>

namespace cpx::routines {

// SineWave Up/Down and Left/Right. The amplitude is limited by the picture on screen. The
// wave is computed, and any fault raised, before WorkBmp takes the screen picture or changes.
void sineWave(EffectContext& context, WaveAxis axis, int amplitude, float wave, std::optional<std::size_t> amplitudeField)
{
    EffectFrame frame(context);
    Document& doc = context.doc;
    const effects::WaveParameter parameter = context.usePeaks ? effects::WaveParameter::Peaks : effects::WaveParameter::Wavelength;
    const effects::WaveEdges edges = context.wrap ? effects::WaveEdges::Wrap : effects::WaveEdges::Repeat;
    const bool upDown = axis == WaveAxis::UpDown;

    const long double divisor = effects::sineDivisor(upDown ? doc.work.width() : doc.work.height(), wave, parameter);
    const Bitmap& screen = doc.onScreen();
    const int limit = upDown ? screen.height() : screen.width();
    const int limited = effects::clampAmplitude(amplitude, limit);
    if (limited != amplitude && amplitudeField)
        context.outcome.limited = EffectOutcome::Limit{*amplitudeField, std::int32_t{limited}};
    const std::vector<int> offsets = effects::sineOffsets(upDown ? screen.width() : screen.height(), limited, divisor);

    if (&screen != &doc.work)
        copyTo24Bit(doc.work, screen);
    if (upDown)
        effects::shiftColumns(doc.work, doc.texture, offsets, edges);
    else
        effects::shiftRows(doc.work, doc.texture, offsets, edges);
    frame.finish();
}

} // namespace cpx::routines
