#include "catalogue/routines.h"
#include "effects/seamless.h"
#include "image/canvas.h"

namespace cpx::routines {

void fourWayFlip(EffectContext& context)
{
    Document& doc = context.doc;
    framed(context, effects::fourWayFlip);
    doc.fitPanelToShown();
    doc.labelSizeOf(doc.shown);
}

void swizzle(EffectContext& context, int amplitude)
{
    BusyCursor busy(context.host);
    Document& doc = context.doc;
    const Size size = doc.shownSize;
    Bitmap before;
    copyTo24Bit(before, doc.onScreen());

    // Each step runs in its own frame, so Undo would only go back one step; the snapshot is
    // put right at the end. The wave runs with the sine wave's own "Use Peaks" and "Wrap", and
    // the height it may limit is no value of this effect's.
    sineWave(context, WaveAxis::UpDown, amplitude, static_cast<float>(size.width), std::nullopt);
    fourWayFlip(context);
    doc.texture.reset(size.width, size.height);
    Canvas(doc.texture).stretchDraw({0, 0, size.width, size.height}, doc.onScreen());
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
    doc.fitPanelToShown();
    copyTo24Bit(doc.undo, before);
    doc.labelSizeOf(doc.shown);
}

} // namespace cpx::routines
