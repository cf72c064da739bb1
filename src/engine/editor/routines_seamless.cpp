#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void swizzle(Editor&, int)
{
    throw NotAvailable("chromaswizzle");
}

void edgeMerge(Editor&, int)
{
    throw NotAvailable("edge-merge");
}

void fourWayFlip(Editor&)
{
    throw NotAvailable("4-way-flip");
}

} // namespace cpx::routines
