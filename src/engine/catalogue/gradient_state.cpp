/*
 * Keeps the designer's style list and start gradient, and turns text from the designer's fields
 * and the command line into changes to a GradientRenderer. The designer handlers parse one field
 * and call one setter, skipping blank text. parseGradientOption splits STYLE,begin,end,angle at
 * commas and refuses the whole option if any part fails. useGradientOption then applies a parsed
 * option and marks the gradient to follow the picture's size.
 */
#include "catalogue/gradient_state.h"

#include "catalogue/conversions.h"
#include "catalogue/effect_fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace cpx {

namespace {

// Indexed directly by styleChosen's item index, so the order here is the designer list's order.
// The names are also matched by parseGradientOption.
constexpr std::array<GradientStyleItem, 8> styleItems{{
    {"Vertical", GradientStyle::Vertical},
    {"VertCenter", GradientStyle::VertCenter},
    {"Horizontal", GradientStyle::Horizontal},
    {"HorizCenter", GradientStyle::HorizCenter},
    {"Rectangle", GradientStyle::Rectangle},
    {"Elliptic", GradientStyle::Elliptic},
    {"Radial1", GradientStyle::Radial1},
    {"Radial2", GradientStyle::Radial2},
}};

// The designer's gradient as the dialog is first created.
GradientProperties designerStart()
{
    // Style, colours and angle here equal GradientOption's member defaults.
    GradientProperties properties;
    properties.beginColor = makeRgb(0x80, 0x00, 0x80); // purple
    properties.endColor = makeRgb(0x00, 0xFF, 0xFF);   // aqua
    properties.style = GradientStyle::VertCenter;
    properties.startAngle = 45;
    properties.steps = 255;
    return properties;
}

// Texts of different lengths never match. Each byte is cast to unsigned char because tolower on a
// negative char is undefined.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::int32_t> angleFromText(std::string_view text)
{
    // Only an optional minus sign and decimal digits are accepted. A leading '+' is refused, and
    // so is any trailing character or an out-of-range value: "-30" gives -30, while "45 " and
    // "4.5" give nothing.
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The field's value, or nothing when it holds only blanks.
std::optional<std::int32_t> fieldValue(std::string_view text)
{
    // Empty or all-space text gives nothing; any other text goes to integerFromText.
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return std::nullopt;
    return integerFromText(text);
}

std::vector<std::string_view> splitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    // Every comma ends a part, so empty parts are kept: "a,,b" gives "a", "", "b", and "" gives
    // one empty part.
    for (;;) {
        std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

} // namespace

// The renderer starts at 256 by 256 with the designer's start properties.
GradientState::GradientState() : gradient(designerStart(), 256, 256) {}

std::span<const GradientStyleItem> gradientStyleItems()
{
    return styleItems;
}

const char* gradientStyleName(GradientStyle style)
{
    for (const GradientStyleItem& item : styleItems)
        if (item.style == style)
            return item.name;
    // A style that is not in the list gives an empty name.
    return "";
}

namespace designer {

void widthChanged(GradientRenderer& gradient, std::string_view text)
{
    if (std::optional<std::int32_t> value = fieldValue(text))
        gradient.setWidth(*value);
}

void heightChanged(GradientRenderer& gradient, std::string_view text)
{
    // Heights of 0 and 1 are ignored.
    if (std::optional<std::int32_t> value = fieldValue(text); value && *value > 1)
        gradient.setHeight(*value);
}

void angleChanged(GradientRenderer& gradient, std::string_view text)
{
    if (std::optional<std::int32_t> value = fieldValue(text))
        gradient.setStartAngle(*value);
}

void styleChosen(GradientRenderer& gradient, int itemIndex)
{
    // An index out of range, -1 included, changes nothing.
    if (itemIndex >= 0 && itemIndex < static_cast<int>(styleItems.size()))
        gradient.setGradientStyle(styleItems[static_cast<std::size_t>(itemIndex)].style);
}

} // namespace designer

std::optional<GradientOption> parseGradientOption(std::string_view text)
{
    const std::vector<std::string_view> parts = splitAtCommas(text);
    // Two parts (a style with only one colour) are refused, as are five or more.
    if (parts.size() != 1 && parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    GradientOption option;
    auto item = std::find_if(styleItems.begin(), styleItems.end(),
                             [&](const GradientStyleItem& candidate) { return equalIgnoringCase(candidate.name, parts[0]); });
    if (item == styleItems.end())
        return std::nullopt;
    option.style = item->style;
    // The one-part form keeps GradientOption's default colours and angle; the three-part form
    // keeps the default angle.
    if (parts.size() >= 3) {
        std::optional<Rgb> begin = colorFromHex(parts[1]);
        std::optional<Rgb> end = colorFromHex(parts[2]);
        if (!begin || !end)
            return std::nullopt;
        option.beginColor = *begin;
        option.endColor = *end;
    }
    if (parts.size() == 4) {
        std::optional<std::int32_t> angle = angleFromText(parts[3]);
        if (!angle)
            return std::nullopt;
        option.startAngle = *angle;
    }
    return option;
}

void useGradientOption(GradientState& state, const GradientOption& option)
{
    GradientRenderer& gradient = state.gradient;
    gradient.setGradientStyle(option.style);
    gradient.setBeginColor(option.beginColor);
    gradient.setEndColor(option.endColor);
    gradient.setStartAngle(option.startAngle);
    // mergeGradient checks this flag, then sizes and renders the gradient to WorkBmp before
    // merging.
    state.followsPicture = true;
}

} // namespace cpx
