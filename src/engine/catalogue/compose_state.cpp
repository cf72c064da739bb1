/*
 * Picks the colour a transparent paste leaves out from the checked option, and lets a swatch click
 * replace the custom colour only while Custom is checked.
 */
#include "catalogue/compose_state.h"

namespace cpx {

Rgb TransparentPasteOptions::transparentColor(Rgb cornerColor, Rgb penColor) const
{
    switch (choice) {
    case TransparentChoice::Normal: return cornerColor;
    case TransparentChoice::Pen: return penColor;
    case TransparentChoice::Custom: return customColor;
    }
    return cornerColor;
}

void TransparentPasteOptions::clickSwatch(const std::function<std::optional<Rgb>(Rgb)>& chooseColor)
{
    if (choice != TransparentChoice::Custom)
        return;
    // A cancelled colour dialog returns nothing, which leaves the custom colour as it was.
    if (std::optional<Rgb> chosen = chooseColor(customColor))
        customColor = *chosen;
}

} // namespace cpx
