#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void softenMore(Editor&)
{
    throw NotAvailable("soften-more");
}

void softenLess(Editor&)
{
    throw NotAvailable("soften-less");
}

void edgeEnhanceMore(Editor&)
{
    throw NotAvailable("edge-enhance-more");
}

void edgeEnhanceLess(Editor&)
{
    throw NotAvailable("edge-enhance-less");
}

void edgeEmbossMore(Editor&)
{
    throw NotAvailable("edge-emboss-more");
}

void edgeEmbossLess(Editor&)
{
    throw NotAvailable("edge-emboss-less");
}

void classicEmboss(Editor&, int)
{
    throw NotAvailable("classic-emboss");
}

void hiPass(Editor&)
{
    throw NotAvailable("hi-pass");
}

void sharpen(Editor&)
{
    throw NotAvailable("sharpen");
}

void laplace(Editor&)
{
    throw NotAvailable("laplace");
}

void blur(Editor&)
{
    throw NotAvailable("blur");
}

void findEdges(Editor&)
{
    throw NotAvailable("find-edges");
}

void gaussianSoft(Editor&)
{
    throw NotAvailable("gaussian-soft");
}

void gaussianBlur(Editor&, int)
{
    throw NotAvailable("gaussian-blur");
}

} // namespace cpx::routines
