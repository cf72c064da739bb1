#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void mergeBuffer(Editor&, int)
{
    throw NotAvailable("merge-buffer");
}

void mapTexture(Editor&, float)
{
    throw NotAvailable("map-texture");
}

} // namespace cpx::routines
