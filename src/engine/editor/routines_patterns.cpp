/*
 * Each routine runs one pattern effect on the document's working bitmap inside an EffectFrame: the
 * frame is built before the effect and finish is called after it. The effect is given editor state
 * such as the gradient's colours, the pen and brush colours or the shared random generator.
 */
#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/patterns.h"
#include "effects/plasma.h"
#include "numeric/random.h"

namespace cpx::routines {

void cycloidMosaic(Editor& editor, int half)
{
    EffectFrame frame(editor);
    effects::cycloidMosaic(editor.doc().work, half);
    frame.finish();
}

void gradientBars(Editor& editor, int bars)
{
    EffectFrame frame(editor);
    const GradientState& gradient = editor.gradient();
    effects::gradientBars(editor.doc().work, bars, gradient.beginColor(), gradient.endColor());
    frame.finish();
}

void buttonize(Editor& editor, int edge)
{
    EffectFrame frame(editor);
    effects::buttonize(editor.doc().work, edge, editor.penColor(), editor.brushColor());
    frame.finish();
}

void marble(Editor& editor, int graininess, int turbulence, float scale)
{
    EffectFrame frame(editor);
    // Marble also takes the document's texture bitmap alongside the working one. Marble and plasma
    // both draw from randomGenerator(), so their output depends on that generator's state.
    effects::marble(editor.doc().work, editor.doc().texture, graininess, turbulence, scale, randomGenerator());
    frame.finish();
}

void plasma(Editor& editor, int graininess)
{
    EffectFrame frame(editor);
    effects::plasma(editor.doc().work, graininess, randomGenerator());
    frame.finish();
}

} // namespace cpx::routines
