#include "catalogue/routines.h"
#include "effects/scroll.h"

namespace cpx::routines {

// The arrows move WorkBmp itself: no snapshot, no hourglass.
void scroll(EffectContext& context, int amount, ScrollDirection direction)
{
    Document& doc = context.doc;
    copyTo24Bit(doc.texture, doc.work);
    effects::scroll(doc.work, direction, amount);
    doc.showWork();
}

} // namespace cpx::routines
