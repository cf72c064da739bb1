#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void cycloidMosaic(Editor&, int)
{
    throw NotAvailable("cycloid-mosaic");
}

void gradientBars(Editor&, int)
{
    throw NotAvailable("gradient-bars");
}

void buttonize(Editor&, int)
{
    throw NotAvailable("buttonize");
}

void marble(Editor&, int, int, float)
{
    throw NotAvailable("marble");
}

void plasma(Editor&, int)
{
    throw NotAvailable("plasma-cloud");
}

} // namespace cpx::routines
