/*
 * Runs the kernel filters and the Gaussian blurs on WorkBmp inside an EffectFrame, which wraps
 * each effect in the snapshot and the showing of its result. The twelve plain filters share
 * filterInFrame, each passing its effects function, which gets the document's texture picture as
 * scratch.
 */
#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/filters.h"
#include "effects/gaussian_blur.h"

namespace cpx::routines {

namespace {

// A kernel filter in the effect frame; the texture picture is its scratch copy.
void filterInFrame(Editor& editor, void (*filter)(Bitmap&, Bitmap&))
{
    EffectFrame frame(editor);
    filter(editor.doc().work, editor.doc().texture);
    frame.finish();
}

} // namespace

void softenMore(Editor& editor) { filterInFrame(editor, effects::softenMore); }
void softenLess(Editor& editor) { filterInFrame(editor, effects::softenLess); }
void edgeEnhanceMore(Editor& editor) { filterInFrame(editor, effects::edgeEnhanceMore); }
void edgeEnhanceLess(Editor& editor) { filterInFrame(editor, effects::edgeEnhanceLess); }
void edgeEmbossMore(Editor& editor) { filterInFrame(editor, effects::edgeEmbossMore); }
void edgeEmbossLess(Editor& editor) { filterInFrame(editor, effects::edgeEmbossLess); }
void hiPass(Editor& editor) { filterInFrame(editor, effects::hiPass); }
void sharpen(Editor& editor) { filterInFrame(editor, effects::sharpen); }
void laplace(Editor& editor) { filterInFrame(editor, effects::laplace); }
void blur(Editor& editor) { filterInFrame(editor, effects::blur); }
void findEdges(Editor& editor) { filterInFrame(editor, effects::findEdges); }
void gaussianSoft(Editor& editor) { filterInFrame(editor, effects::gaussianSoft); }

void classicEmboss(Editor& editor, int lightness)
{
    EffectFrame frame(editor);
    // Classic emboss also takes the lightness, passed between the picture and its scratch.
    effects::classicEmboss(editor.doc().work, lightness, editor.doc().texture);
    frame.finish();
}

void gaussianBlur(Editor& editor, int size)
{
    EffectFrame frame(editor);
    // The Gaussian blur gets only the size and no scratch picture.
    effects::gBlur(editor.doc().work, size);
    frame.finish();
}

} // namespace cpx::routines
