/*
 * Converts an effect field's values to and from the texts of the panel, the ARGs and recipes,
 * dispatching on the field's kind. It also applies the corrections and start values that the
 * fields declare. Integers and reals go through the panel's conversions, colours are six hex
 * digits, and choices must match an item's name exactly. listingText builds the --list form of one
 * field from its start rule.
 */
#include "catalogue/effect_fields.h"

#include "catalogue/conversions.h"
#include "error.h"

#include <charconv>
#include <cstdio>

namespace cpx {

bool onPanel(FieldPlace place)
{
    switch (place) {
    case FieldPlace::Main:
    case FieldPlace::Second:
    case FieldPlace::Third:
    case FieldPlace::Fourth:
        return true;
    case FieldPlace::ColorDialog:
    case FieldPlace::SizeDialog:
    case FieldPlace::ScrollArrows:
    case FieldPlace::MenuItem:
    case FieldPlace::CommandDialog:
        break;
    }
    return false;
}

std::optional<Rgb> colorFromHex(std::string_view text)
{
    // Exactly six characters are needed, and from_chars must consume all six, so "12G456",
    // "+12345" or "0xFF00" fails.
    if (text.size() != 6)
        return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + 6, value, 16);
    if (error != std::errc() || end != text.data() + 6)
        return std::nullopt;
    // Red is the top byte: "FF8000" gives red 255, green 128 and blue 0.
    return makeRgb(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

std::string hexFromColor(Rgb color)
{
    char text[8];
    // %02X pads each channel to two uppercase digits, so colorFromHex can read the text back.
    std::snprintf(text, sizeof text, "%02X%02X%02X", redOf(color), greenOf(color), blueOf(color));
    return text;
}

namespace {

std::string choiceList(const EffectField& field)
{
    std::string list;
    for (const FieldChoice& choice : field.choices)
        list += (list.empty() ? "" : "|") + std::string(choice.name);
    return list;
}

} // namespace

Value valueFromText(const EffectField& field, std::string_view text)
{
    switch (field.kind) {
    case FieldKind::Integer:
        return integerFromText(text);
    case FieldKind::Real:
        return static_cast<float>(realFromText(text));
    case FieldKind::Color:
        if (std::optional<Rgb> color = colorFromHex(text))
            return *color;
        throw ConversionError("'" + std::string(text) + "' is not a colour RRGGBB");
    case FieldKind::Choice:
        // Choice names match exactly, case and blanks included, unlike the number conversions,
        // which trim blanks.
        for (const FieldChoice& choice : field.choices)
            if (text == choice.name)
                return choice.value;
        throw ConversionError("'" + std::string(text) + "' is not one of " + choiceList(field));
    }
    return std::int32_t{0};
}

std::string textFromValue(const EffectField& field, const Value& value)
{
    switch (field.kind) {
    case FieldKind::Integer:
        return textFromInteger(std::get<std::int32_t>(value));
    case FieldKind::Real:
        return textFromReal(std::get<float>(value));
    case FieldKind::Color:
        return hexFromColor(std::get<Rgb>(value));
    case FieldKind::Choice:
        for (const FieldChoice& choice : field.choices)
            if (std::get<std::int32_t>(value) == choice.value)
                return choice.name;
        // A value that matches no choice falls through and gives an empty text.
        break;
    }
    return {};
}

Value corrected(const EffectField& field, const Value& value)
{
    switch (field.correction) {
    case Correction::None:
        break;
    // Only the value changes here; correctionShown tells the caller to rewrite the text as well,
    // so a 9 is stored and shown as 1.
    case Correction::AboveFiveIsOne:
        if (std::get<std::int32_t>(value) > 5)
            return std::int32_t{1};
        break;
    case Correction::OddAtMostSeven: {
        std::int32_t thickness = std::get<std::int32_t>(value);
        // For example, 4 becomes 5, 8 becomes 9 and then 7, and 7 stays 7.
        if (thickness % 2 == 0)
            ++thickness;
        return thickness > 7 ? 7 : thickness;
    }
    }
    return value;
}

bool correctionShown(Correction correction)
{
    return correction == Correction::AboveFiveIsOne;
}

std::optional<Value> startValue(const EffectField& field, bool usePeaks, Size picture)
{
    switch (field.startFrom) {
    case FieldStart::Value:
        // A field with a WithoutPeaks variant takes that variant's start value while Use Peaks is
        // off; otherwise it takes its own start value.
        return usePeaks || !field.withoutPeaks ? field.start : field.withoutPeaks->start;
    case FieldStart::PictureWidth:
        return std::int32_t{picture.width};
    case FieldStart::PictureHeight:
        return std::int32_t{picture.height};
    case FieldStart::Required:
        break;
    }
    return std::nullopt;
}

std::string listingText(const EffectField& field)
{
    switch (field.startFrom) {
    case FieldStart::Value: {
        std::string text = std::string(field.arg) + "=" + textFromValue(field, field.start);
        if (field.withoutPeaks)
            text += "|" + textFromValue(field, field.withoutPeaks->start);
        return text;
    }
    case FieldStart::PictureWidth:
        return std::string(field.arg) + "=width";
    case FieldStart::PictureHeight:
        return std::string(field.arg) + "=height";
    case FieldStart::Required:
        break;
    }
    // A required field is listed with no '=' because nothing stands in for it: its choice names
    // for a choice, otherwise its bare ARG name.
    return field.kind == FieldKind::Choice ? choiceList(field) : field.arg;
}

} // namespace cpx
