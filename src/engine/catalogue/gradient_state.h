#pragma once

#include "components/gradient.h"

#include <optional>
#include <span>
#include <string_view>

namespace cpx {

// The Gradient Designer's gradient (hGrad). It lives for the whole run, so its colours, style
// and angle carry over from one design to the next; the designer only resets its size.
struct GradientState {
    GradientState();

    // The properties, the size and GradientBitmap, the picture as last rendered.
    GradientRenderer gradient;
    // Set by the command line, which has no designer: the gradient is rendered at the
    // picture's size whenever a step uses it.
    bool followsPicture = false;

    // Gradient Bars shades between these.
    Rgb beginColor() const { return gradient.beginColor(); }
    Rgb endColor() const { return gradient.endColor(); }
    // GradientBitmap; empty until the designer has shown a gradient.
    const Bitmap& bitmap() const { return gradient.bitmap(); }
    bool rendered() const { return !gradient.bitmap().isEmpty(); }
};

// The designer's style list, in its own order (not the order of GradientStyle).
struct GradientStyleItem {
    const char* name;
    GradientStyle style;
};
std::span<const GradientStyleItem> gradientStyleItems();
// The item that selects `style`; its name is the style's name on the command line too.
const char* gradientStyleName(GradientStyle style);

// The designer's handlers without the widgets. Each takes the field's text; a field with
// nothing but blanks is ignored, and text that is not a whole number raises the conversion
// error ("'%s' is not a valid integer value") and leaves the gradient as it was.
namespace designer {
void widthChanged(GradientRenderer& gradient, std::string_view text);  // any value, 0 too
void heightChanged(GradientRenderer& gradient, std::string_view text); // only values above 1
void angleChanged(GradientRenderer& gradient, std::string_view text);
// The style list's item index; -1 (text that selects no item) changes nothing.
void styleChosen(GradientRenderer& gradient, int itemIndex);
} // namespace designer

// The command line's STYLE[,RRGGBB,RRGGBB[,ANGLE]]: a style name from the list above (any
// case), the begin and end colours in hex with red first, and the start angle in degrees.
// Left-out parts take the values of defaultGradientOption.
struct GradientOption {
    GradientStyle style = GradientStyle::VertCenter;
    Rgb beginColor = makeRgb(0x80, 0x00, 0x80);
    Rgb endColor = makeRgb(0x00, 0xFF, 0xFF);
    std::int32_t startAngle = 45;
    friend bool operator==(const GradientOption&, const GradientOption&) = default;
};
inline constexpr std::string_view defaultGradientOption = "VertCenter,800080,00FFFF,45";

// Nothing when the text is not of that form.
std::optional<GradientOption> parseGradientOption(std::string_view text);
// Gives the gradient the option's style, colours and angle, and has it rendered at the
// picture's size whenever a step needs it.
void useGradientOption(GradientState& state, const GradientOption& option);

} // namespace cpx
