#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/seamless.h"
#include "image/canvas.h"

namespace cpx::routines {

namespace {


} // namespace

void edgeMerge(Editor& editor, int fraction)
{
    EffectFrame frame(editor);
    effects::edgeMerge(editor.doc().work, editor.doc().texture, fraction);
    frame.finish();
}

void fourWayFlip(Editor& editor)
{
    EffectFrame frame(editor);
    Document& doc = editor.doc();
    effects::fourWayFlip(doc.work, doc.texture);
    frame.finish();
    doc.fitPanelToShown();
    doc.labelSizeOf(doc.shown);
}

void swizzle(Editor& editor, int amplitude)
{
    BusyCursor busy(editor.host());
    Document& doc = editor.doc();
    const Size size = doc.shownSize;
    Bitmap before;
    copyTo24Bit(before, doc.onScreen());

    // Each step runs in its own frame, so Undo would only go back one step; the snapshot is
    // put right at the end.
    sineWaveUpDown(editor, amplitude, static_cast<float>(size.width));
    fourWayFlip(editor);
    doc.texture.reset(size.width, size.height);
    Canvas(doc.texture).stretchDraw({0, 0, size.width, size.height}, doc.onScreen());
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
    doc.fitPanelToShown();
    copyTo24Bit(doc.undo, before);
    doc.labelSizeOf(doc.shown);
}

} // namespace cpx::routines
