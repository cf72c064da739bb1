#include "editor/editor.h"
#include "editor/routines.h"
#include "error.h"

namespace cpx::routines {

void sineWaveUpDown(Editor&, int, float)
{
    throw NotAvailable("sinewave-u-d");
}

void sineWaveLeftRight(Editor&, int, float)
{
    throw NotAvailable("sinewave-l-r");
}

void sineWaveBoth(Editor&, int, int, float, float)
{
    throw NotAvailable("sinewave-both");
}

void twist(Editor&, int)
{
    throw NotAvailable("twist");
}

void fishEye(Editor&, float)
{
    throw NotAvailable("fisheye");
}

void circular(Editor&)
{
    throw NotAvailable("circular");
}

void astroid(Editor&, int)
{
    throw NotAvailable("astroid");
}

void concentricRects(Editor&, int)
{
    throw NotAvailable("concentric-rects");
}

void mosaic(Editor&, int)
{
    throw NotAvailable("mosaic");
}

void circleMosaic(Editor&, int)
{
    throw NotAvailable("circle-mosaic");
}

void colorNoise(Editor&, int)
{
    throw NotAvailable("color-noise");
}

void spray(Editor&, int)
{
    throw NotAvailable("spray");
}

} // namespace cpx::routines
