/*
 * Runs Circular in the effect frame, asking the host first when the on-screen picture is not 256
 * by 256.
 */
#include "catalogue/routines.h"
#include "effects/polar.h"

namespace cpx::routines {

void circular(EffectContext& context)
{
    const Bitmap& screen = context.doc.onScreen();
    if ((screen.width() != 256 || screen.height() != 256) &&
        !context.host.confirm("Circular only works correctly with a 256 x 256 image. OK?"))
        return;
    framed(context, effects::circular);
}

} // namespace cpx::routines
