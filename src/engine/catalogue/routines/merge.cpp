#include "catalogue/routines.h"
#include "effects/merge.h"
#include "image/canvas.h"

namespace cpx::routines {

namespace {

// The overlay, stretched to WorkBmp's size in TextureBmp, merged with WorkBmp by percent.
void mergeOverlay(Document& doc, const Bitmap& overlay, int percent)
{
    const int width = doc.work.width();
    const int height = doc.work.height();
    if (overlay.width() == width && overlay.height() == height) {
        doc.texture = overlay;
    } else {
        doc.texture.reset(width, height);
        Canvas(doc.texture).stretchDraw(Rect{0, 0, width, height}, overlay);
    }
    effects::mergeByPercent(doc.texture, doc.work, percent);
    copyTo24Bit(doc.work, doc.texture);
}

} // namespace

void mergeBuffer(EffectContext& context, int percent)
{
    if (!context.bufferFilled)
        return;
    Document& doc = context.doc;
    framed(context, [&](Bitmap&, Bitmap&) { mergeOverlay(doc, doc.buffer, percent); });
}

void mergeGradient(EffectContext& context, int percent)
{
    Document& doc = context.doc;
    GradientState& state = context.gradient;
    if (state.followsPicture) {
        state.gradient.setSize(doc.work.width(), doc.work.height());
        state.gradient.render();
    }
    // Before the designer has shown a gradient there is nothing to merge, and nothing at all
    // happens: no hourglass, no snapshot.
    const Bitmap gradient = state.bitmap();
    if (gradient.isEmpty())
        return;
    framed(context, [&](Bitmap& work, Bitmap&) {
        if (!work.isEmpty())
            mergeOverlay(doc, gradient, percent);
    });
}

bool designGradient(Document& doc, Host& host, GradientState& state)
{
    const Bitmap& picture = doc.onScreen();
    const Size size{picture.width(), picture.height()};
    GradientRenderer& gradient = state.gradient;
    gradient.setSize(size.width, size.height);
    const bool confirmed = host.designGradient(gradient, size);
    // The designer showed the gradient as it now stands; make sure GradientBitmap holds it
    // even if the front end never painted it.
    gradient.render();
    return confirmed;
}

void pasteGradientToImage(Document& doc, const GradientState& state)
{
    const Bitmap gradient = state.bitmap();
    // A gradient without pixels would leave no picture at all, and no Reset to go back to.
    if (gradient.isEmpty())
        return;
    doc.snapshot();
    doc.show(gradient);
    doc.fitPanelToShown();
    copyTo24Bit(doc.work, gradient);
    copyTo24Bit(doc.orig, gradient);
    doc.labelSizeOf(doc.work);
}

void drawGradient(EffectContext& context)
{
    context.outcome.gradientDesigned = designGradient(context.doc, context.host, context.gradient);
    pasteGradientToImage(context.doc, context.gradient);
}

} // namespace cpx::routines
