#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/merge.h"
#include "image/canvas.h"

namespace cpx {

namespace {


} // namespace

void Editor::designGradient()
{
    const Bitmap& picture = m_doc.onScreen();
    const Size size{picture.width(), picture.height()};
    GradientRenderer& gradient = m_gradient.gradient;
    gradient.setSize(size.width, size.height);
    const bool confirmed = m_host.designGradient(gradient, size);
    // The designer showed the gradient as it now stands; make sure GradientBitmap holds it
    // even if the front end never painted it.
    gradient.render();
    if (!confirmed)
        return;
    m_thumbnails.gradient = gradient.bitmap();
    m_thumbnails.gradientVisible = true;
    m_menus.pasteGradientToImage = true;
    m_menus.mergeGradientWithImage = true;
}

void Editor::pasteGradientToImage()
{
    const Bitmap gradient = m_gradient.bitmap();
    // A gradient without pixels would leave no picture at all, and no Reset to go back to.
    if (gradient.isEmpty())
        return;
    m_doc.snapshot();
    m_doc.show(gradient);
    m_doc.fitPanelToShown();
    copyTo24Bit(m_doc.work, gradient);
    copyTo24Bit(m_doc.orig, gradient);
    m_doc.labelSizeOf(m_doc.work);
}

namespace routines {

void drawGradient(Editor& editor)
{
    editor.designGradient();
    editor.pasteGradientToImage();
}

void mergeGradient(Editor& editor, int percent)
{
    Document& doc = editor.doc();
    GradientState& state = editor.gradient();
    if (state.followsPicture) {
        state.gradient.setSize(doc.work.width(), doc.work.height());
        state.gradient.render();
    }
    // Before the designer has shown a gradient there is nothing to merge, and nothing at all
    // happens: no hourglass, no snapshot.
    const Bitmap gradient = state.bitmap();
    if (gradient.isEmpty())
        return;

    EffectFrame frame(editor);
    if (!doc.work.isEmpty()) {
        const int width = doc.work.width();
        const int height = doc.work.height();
        if (gradient.width() == width && gradient.height() == height) {
            doc.texture = gradient;
        } else {
            doc.texture.reset(width, height);
            Canvas(doc.texture).stretchDraw(Rect{0, 0, width, height}, gradient);
        }
        effects::mergeByPercent(doc.texture, doc.work, percent);
        copyTo24Bit(doc.work, doc.texture);
    }
    frame.finish();
}

} // namespace routines

} // namespace cpx
