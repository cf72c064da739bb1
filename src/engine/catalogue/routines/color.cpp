#include "catalogue/routines.h"
#include "effects/color.h"

namespace cpx::routines {

// Negative starts from the picture on screen and takes no hourglass.
void negative(EffectContext& context)
{
    Document& doc = context.doc;
    doc.snapshot();
    copyTo24Bit(doc.work, doc.onScreen());
    effects::negative(doc.work);
    doc.showWork();
}

// A black picture of the size on screen, even when the area is blank after New.
void eraseToBlack(EffectContext& context)
{
    Document& doc = context.doc;
    doc.snapshot();
    Size size = doc.shown.isEmpty() ? doc.shownSize : Size{doc.shown.width(), doc.shown.height()};
    Bitmap black(size.width, size.height);
    doc.show(black);
    copyTo24Bit(doc.work, doc.shown);
}

} // namespace cpx::routines
