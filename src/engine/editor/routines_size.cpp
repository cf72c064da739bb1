#include "editor/conversions.h"
#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/scroll.h"
#include "effects/size.h"
#include "error.h"

namespace cpx::routines {

namespace {


// The Set Size dialog; nothing when it was cancelled. A size the editor cannot make is
// refused before anything changes.
std::optional<Size> askNewSize(Editor& editor)
{
    std::optional<Size> size = editor.host().askPictureSize(editor.doc().shownSize);
    if (size) {
        if (const char* problem = effects::pictureSizeProblem(size->width, size->height))
            throw Error(problem);
    }
    return size;
}

// After a change of size: the panel and the labels follow as each routine says.
void labelShownSize(Document& doc)
{
    doc.sizeLabels = doc.shownSize;
}

effects::ScrollDirection effectDirection(ScrollDirection direction)
{
    switch (direction) {
    case ScrollDirection::Up:
        return effects::ScrollDirection::Up;
    case ScrollDirection::Down:
        return effects::ScrollDirection::Down;
    case ScrollDirection::Left:
        return effects::ScrollDirection::Left;
    case ScrollDirection::Right:
        break;
    }
    return effects::ScrollDirection::Right;
}

} // namespace

void reSizeFast(Editor& editor)
{
    std::optional<Size> size = askNewSize(editor);
    if (!size)
        return;
    Document& doc = editor.doc();
    doc.snapshot();
    doc.texture = effects::stretchFast(doc.onScreen(), size->width, size->height);
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
    doc.panelSize = *size;
    labelShownSize(doc);
}

void reSizeSmooth(Editor& editor)
{
    std::optional<Size> size = askNewSize(editor);
    if (!size)
        return;
    Document& doc = editor.doc();
    EffectFrame frame(editor);
    effects::bilinearResize(doc.work, size->width, size->height);
    frame.finish();
    doc.panelSize = *size;
    labelShownSize(doc);
}

void rotate90(Editor& editor)
{
    Document& doc = editor.doc();
    EffectFrame frame(editor);
    effects::rotateBitmap90(doc.work);
    doc.texture = doc.work;
    frame.finish();
    doc.fitPanelToShown();
    labelShownSize(doc);
}

void mirrorLeftRight(Editor& editor)
{
    Document& doc = editor.doc();
    doc.snapshot();
    doc.texture = doc.work;
    effects::mirrorLeftRight(doc.texture);
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
}

void mirrorUpDown(Editor& editor)
{
    Document& doc = editor.doc();
    doc.snapshot();
    doc.texture = doc.work;
    effects::mirrorUpDown(doc.texture);
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
}

void rotateAngle(Editor& editor, int angle)
{
    Document& doc = editor.doc();
    EffectFrame frame(editor);
    copyTo24Bit(doc.texture, doc.work);
    effects::rotateAngle(doc.work, doc.texture, angle);
    frame.finish();
}

void rotateSeamless(Editor& editor)
{
    Document& doc = editor.doc();
    const int side = doc.work.width();
    if (doc.work.height() != side) {
        editor.host().showMessage(messages::imageMustBeSquare);
        return;
    }
    BusyCursor busy(editor.host());
    const Bitmap before = doc.work;
    const effects::SeamlessLayout layout = effects::seamlessLayout(side, side);
    // The window of the turned tiling is all that stays of the turn, so only the window is
    // made; the document ends as the turn run as its own effect would leave it. A one-pixel
    // picture stops here with the resize's division fault, before anything has changed.
    doc.texture = effects::seamlessTurn(doc.work, layout);
    copyTo24Bit(doc.undo, before);
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
}

void scrollPress(Editor& editor, ScrollDirection direction)
{
    Document& doc = editor.doc();
    copyTo24Bit(doc.texture, doc.work);
    const std::int32_t amount = integerFromText(editor.panel().amtMain.text);
    editor.settings().val(407) = amount;
    effects::scroll(doc.work, effectDirection(direction), amount);
    doc.showWork();
}

} // namespace cpx::routines
