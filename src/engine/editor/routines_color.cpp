/*
 * Runs the colour effects on the editor's picture. Most go through inFrame, which opens an
 * EffectFrame, changes WorkBmp and finishes the frame. negative and eraseToBlack take the snapshot
 * and show the result themselves, and tint first asks the host for a colour.
 */
#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/color.h"

namespace cpx::routines {

namespace {

// The colour effects that follow the plain frame: snapshot, change WorkBmp, show it.
template <typename Transform>
void inFrame(Editor& editor, Transform transform)
{
    EffectFrame frame(editor);
    transform(editor.doc().work);
    frame.finish();
}


} // namespace

void colorRotate(Editor& editor)
{
    inFrame(editor, [](Bitmap& work) { effects::colorRotate(work); });
}

void negative(Editor& editor)
{
    Document& doc = editor.doc();
    // The snapshot comes first so Undo can go back; WorkBmp is refreshed from the picture on
    // screen before it is negated.
    doc.snapshot();
    copyTo24Bit(doc.work, doc.onScreen());
    effects::negative(doc.work);
    doc.showWork();
}

void brighten(Editor& editor)
{
    inFrame(editor, [](Bitmap& work) { effects::brighten(work); });
}

void lighten(Editor& editor)
{
    inFrame(editor, [&editor](Bitmap& work) { effects::lighten(work, editor.lightenTable()); });
}

void tint(Editor& editor)
{
    // A cancelled colour dialog stops here, before any snapshot; a chosen colour becomes the
    // dialog's next starting colour.
    std::optional<Rgb> color = editor.host().chooseColor(editor.colorDialogColor());
    if (!color)
        return;
    editor.setColorDialogColor(*color);
    inFrame(editor, [color](Bitmap& work) { effects::tintPixels(work, redOf(*color), greenOf(*color), blueOf(*color)); });
}

void grayScale(Editor& editor)
{
    inFrame(editor, [](Bitmap& work) { effects::grayScale(work); });
}

void eraseToBlack(Editor& editor)
{
    Document& doc = editor.doc();
    doc.snapshot();
    // With no shown picture, the remembered shownSize gives the size.
    Size size = doc.shown.isEmpty() ? doc.shownSize : Size{doc.shown.width(), doc.shown.height()};
    Bitmap black(size.width, size.height);
    doc.show(black);
    // WorkBmp is copied from the shown picture after show, so both hold the same new picture.
    copyTo24Bit(doc.work, doc.shown);
}

void exchangeColor(Editor& editor, Rgb penColor, Rgb brushColor, std::uint16_t tolerance)
{
    inFrame(editor, [=](Bitmap& work) { effects::exchangeColor(work, penColor, brushColor, tolerance); });
}

} // namespace cpx::routines
