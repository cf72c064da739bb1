/*
 * Runs the distortion effects inside an EffectFrame, most through inFrame, which hands each effect
 * WorkBmp and the document's texture picture as scratch. Checks that can refuse a value, and the
 * Circular confirmation, come before the frame. A refused call therefore leaves the picture and
 * undo as they were. The two single sine waves are built here from the Peaks and Wrap checkboxes
 * and the picture on screen.
 */
#include "editor/conversions.h"
#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/cells.h"
#include "effects/polar.h"
#include "effects/sine_wave.h"
#include "numeric/random.h"

#include <vector>

namespace cpx::routines {

namespace {


// Runs an effect that needs nothing but WorkBmp and the scratch picture inside the frame.
template <typename Transform>
void inFrame(Editor& editor, Transform transform)
{
    EffectFrame frame(editor);
    transform(editor.doc().work, editor.doc().texture);
    frame.finish();
}

enum class WaveAxis { UpDown, LeftRight };

// SineWave Up/Down and Left/Right. The amplitude is limited by the picture on screen, and a
// limited value is shown in the Height field while the remembered one stays. The wave is
// computed, and any fault raised, before WorkBmp takes the screen picture or changes.
void sineWave(Editor& editor, WaveAxis axis, int amplitude, float wave)
{
    EffectFrame frame(editor);
    Document& doc = editor.doc();
    PanelModel& panel = editor.panel();
    // With Peaks checked, wave counts peaks; otherwise it is a wavelength. Wrap chooses wrapping
    // over repeating at the edges.
    const effects::WaveParameter parameter = panel.ckbxPeaks.checked ? effects::WaveParameter::Peaks : effects::WaveParameter::Wavelength;
    const effects::WaveEdges edges = panel.ckbxWrap.checked ? effects::WaveEdges::Wrap : effects::WaveEdges::Repeat;
    const bool upDown = axis == WaveAxis::UpDown;

    // The divisor spans the axis the wave runs along: the work picture's width for an up/down
    // wave, whose columns are shifted.
    const long double divisor = effects::sineDivisor(upDown ? doc.work.width() : doc.work.height(), wave, parameter);
    const Bitmap& screen = doc.onScreen();
    // An up/down wave shifts columns, so the screen picture's height limits its amplitude, and
    // there is one offset per column of its width.
    const int limit = upDown ? screen.height() : screen.width();
    const int limited = effects::clampAmplitude(amplitude, limit);
    // Only the shown field changes; the amplitude passed in stays as it was.
    if (limited != amplitude)
        panel.amtSecond.text = textFromInteger(limited);
    const std::vector<int> offsets = effects::sineOffsets(upDown ? screen.width() : screen.height(), limited, divisor);

    // The copy happens only when the picture on screen is a different bitmap from WorkBmp, so a
    // bitmap is never copied onto itself.
    if (&screen != &doc.work)
        copyTo24Bit(doc.work, screen);
    if (upDown)
        effects::shiftColumns(doc.work, doc.texture, offsets, edges);
    else
        effects::shiftRows(doc.work, doc.texture, offsets, edges);
    frame.finish();
}

} // namespace

void sineWaveUpDown(Editor& editor, int amplitude, float wave)
{
    sineWave(editor, WaveAxis::UpDown, amplitude, wave);
}

void sineWaveLeftRight(Editor& editor, int amplitude, float wave)
{
    sineWave(editor, WaveAxis::LeftRight, amplitude, wave);
}

void sineWaveBoth(Editor& editor, int amplitudeUD, int amplitudeLR, float peaksUD, float peaksLR)
{
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::sineWaveBoth(work, texture, amplitudeUD, amplitudeLR, peaksUD, peaksLR); });
}

void twist(Editor& editor, int looseness)
{
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::twist(work, texture, looseness); });
}

void fishEye(Editor& editor, float magnification)
{
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::fishEye(work, texture, magnification); });
}

void circular(Editor& editor)
{
    const Bitmap& screen = editor.doc().onScreen();
    // Any size but 256 x 256 asks first, and a no leaves everything unchanged, without a snapshot.
    if ((screen.width() != 256 || screen.height() != 256) &&
        !editor.host().confirm("Circular only works correctly with a 256 x 256 image. OK?"))
        return;
    inFrame(editor, [](Bitmap& work, Bitmap& texture) { effects::circular(work, texture); });
}

void astroid(Editor& editor, int exponent)
{
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::astroid(work, texture, exponent); });
}

void concentricRects(Editor& editor, int step)
{
    // Each Accepts check runs before the frame, so a refused value does nothing at all.
    if (!effects::concentricRectsAccepts(step))
        return;
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::concentricRects(work, texture, step); });
}

void mosaic(Editor& editor, int cell)
{
    const Bitmap& picture = editor.doc().work;
    // The cell size is judged against the work picture's width and height.
    if (!effects::cellSizeAccepted(cell, picture.width(), picture.height()))
        return;
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::mosaic(work, texture, cell); });
}

void circleMosaic(Editor& editor, int cell)
{
    const Bitmap& picture = editor.doc().work;
    if (!effects::cellSizeAccepted(cell, picture.width(), picture.height()))
        return;
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::circleMosaic(work, texture, cell); });
}

void colorNoise(Editor& editor, int amount)
{
    if (!effects::colorNoiseAccepts(amount))
        return;
    // Colour noise needs no scratch picture and draws from the shared random generator.
    inFrame(editor, [=](Bitmap& work, Bitmap&) { effects::colorNoise(work, randomGenerator(), amount); });
}

void spray(Editor& editor, int reach)
{
    if (!effects::sprayAccepts(reach))
        return;
    inFrame(editor, [=](Bitmap& work, Bitmap& texture) { effects::spray(work, texture, randomGenerator(), reach); });
}

} // namespace cpx::routines
