#include "catalogue/routines.h"
#include "effects/size.h"
#include "error.h"

namespace cpx::routines {

namespace {

// A size the editor cannot make is refused before anything changes.
void checkSize(Size size)
{
    if (const char* problem = effects::pictureSizeProblem(size.width, size.height))
        throw Error(problem);
}

// After a change of size the labels show the size on screen.
void labelShownSize(Document& doc)
{
    doc.sizeLabels = doc.shownSize;
}

} // namespace

void reSizeFast(EffectContext& context, Size size)
{
    checkSize(size);
    Document& doc = context.doc;
    doc.snapshot();
    doc.texture = effects::stretchFast(doc.onScreen(), size.width, size.height);
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
    doc.panelSize = size;
    labelShownSize(doc);
}

void reSizeSmooth(EffectContext& context, Size size)
{
    checkSize(size);
    framed(context, [size](Bitmap& work, Bitmap&) { effects::bilinearResize(work, size.width, size.height); });
    context.doc.panelSize = size;
    labelShownSize(context.doc);
}

void rotate90(EffectContext& context)
{
    Document& doc = context.doc;
    framed(context, [](Bitmap& work, Bitmap& texture) {
        effects::rotateBitmap90(work);
        texture = work;
    });
    doc.fitPanelToShown();
    labelShownSize(doc);
}

// The mirrors turn a copy and take no hourglass.
void mirror(EffectContext& context, Mirror mirror)
{
    Document& doc = context.doc;
    doc.snapshot();
    doc.texture = doc.work;
    if (mirror == Mirror::LeftRight)
        effects::mirrorLeftRight(doc.texture);
    else
        effects::mirrorUpDown(doc.texture);
    copyTo24Bit(doc.work, doc.texture);
    doc.showWork();
}

void rotateAngle(EffectContext& context, int angle)
{
    framed(context, [angle](Bitmap& work, Bitmap& texture) {
        copyTo24Bit(texture, work);
        effects::rotateAngle(work, texture, angle);
    });
}

void rotateSeamless(EffectContext& context)
{
    Document& doc = context.doc;
    const int side = doc.work.width();
    if (doc.work.height() != side) {
        context.host.showMessage(messages::imageMustBeSquare);
        return;
    }
    BusyCursor busy(context.host);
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

} // namespace cpx::routines
