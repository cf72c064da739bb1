#include "editor/editor.h"
#include "editor/routines.h"
#include "effects/patterns.h"
#include "effects/plasma.h"
#include "error.h"
#include "numeric/random.h"

namespace cpx::routines {

void cycloidMosaic(Editor& editor, int half)
{
    EffectFrame frame(editor);
    effects::cycloidMosaic(editor.doc().work, half);
    frame.finish();
}

void gradientBars(Editor&, int)
{
    throw NotAvailable("gradient-bars");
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
