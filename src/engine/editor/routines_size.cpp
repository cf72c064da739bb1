#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void reSizeFast(Editor&)
{
    throw NotAvailable("resize-fast");
}

void reSizeSmooth(Editor&)
{
    throw NotAvailable("resize-smooth");
}

void rotate90(Editor&)
{
    throw NotAvailable("rotate-90-clockwise");
}

void mirrorLeftRight(Editor&)
{
    throw NotAvailable("mirror-l-r");
}

void mirrorUpDown(Editor&)
{
    throw NotAvailable("mirror-u-d");
}

void rotateAngle(Editor&, int)
{
    throw NotAvailable("rotate-angle");
}

void rotateSeamless(Editor&)
{
    throw NotAvailable("rotate-seamless");
}

void scrollPress(Editor&, ScrollDirection)
{
    throw NotAvailable("scroll");
}

} // namespace cpx::routines
