#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void drawGradient(Editor&)
{
    throw NotAvailable("gradient");
}

void mergeGradient(Editor&, int)
{
    throw NotAvailable("merge-gradient");
}

} // namespace cpx::routines
