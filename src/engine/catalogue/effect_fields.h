#pragma once

#include "image/color.h"
#include "image/geometry.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cpx {

// One parameter of an effect as it runs: an integer (a choice is the integer of its item), a
// real held in single precision, or a colour.
using Value = std::variant<std::int32_t, float, Rgb>;

// An effect's parameters in the order of its fields.
class Values {
public:
    Values() = default;
    Values(std::initializer_list<Value> values) : m_values(values) {}

    std::int32_t integer(std::size_t field) const { return std::get<std::int32_t>(m_values.at(field)); }
    float real(std::size_t field) const { return std::get<float>(m_values.at(field)); }
    Rgb color(std::size_t field) const { return std::get<Rgb>(m_values.at(field)); }

    const Value& operator[](std::size_t field) const { return m_values.at(field); }
    Value& operator[](std::size_t field) { return m_values.at(field); }
    std::size_t size() const { return m_values.size(); }
    void push_back(const Value& value) { m_values.push_back(value); }
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }
    friend bool operator==(const Values&, const Values&) = default;

private:
    std::vector<Value> m_values;
};

enum class FieldKind { Integer, Real, Color, Choice };

// Where the user gives a field's value: one of the panel's four edits, or outside the panel.
enum class FieldPlace {
    Main,         // eAmtMain
    Second,       // eAmtSecond
    Third,        // ePeaks2
    Fourth,       // eHeight2
    ColorDialog,  // the colour dialog, opened on its last colour
    SizeDialog,   // the Set Size dialog (its width and height fields)
    ScrollArrows, // the arrow button pressed
    MenuItem,     // the menu item chosen
    CommandDialog, // the Seamless command's own dialog
};
bool onPanel(FieldPlace place);

// Where a value is remembered between runs: EffectVal of an effect ID, one of the real-valued
// parameters (and the marble's turbulence), or nowhere.
enum class Remembered : std::uint8_t { Nowhere, EffectVal, PeaksUD, PeaksLR, WaveLenUD, WaveLenLR, FishMag, MarbleScale, MarbleTurb };
struct SettingSlot {
    Remembered where = Remembered::Nowhere;
    int id = 0; // for EffectVal
    friend bool operator==(const SettingSlot&, const SettingSlot&) = default;
};
constexpr SettingSlot effectVal(int id) { return {Remembered::EffectVal, id}; }
constexpr SettingSlot remembered(Remembered where) { return {where, 0}; }

// What Execute does to a converted value before it stores it.
enum class Correction {
    None,
    AboveFiveIsOne, // the text becomes "1" when the value is above 5
    OddAtMostSeven, // even values go up by one, then above 7 is 7; the text stays as typed
};

// Where a missing ARG takes its value from.
enum class FieldStart {
    Value,         // the field's start value
    PictureWidth,  // the picture's size, as the Set Size dialog opens
    PictureHeight,
    Required,      // nothing: the ARG must be given
};

struct FieldChoice {
    const char* name;
    std::int32_t value;
};

// What a field is while "Use Peaks" is not ticked.
struct WithoutPeaks {
    const char* caption;
    Value start;
    SettingSlot slot;
};

// One parameter of an effect: how the panel shows it, how it is typed and remembered, and its
// ARG on the command line.
struct EffectField {
    const char* arg;                          // the ARG's name in --list
    FieldKind kind = FieldKind::Integer;
    FieldPlace place = FieldPlace::Main;
    const char* caption = "";                 // the panel label beside the edit
    Value start = std::int32_t{0};
    FieldStart startFrom = FieldStart::Value;
    SettingSlot slot{};
    Correction correction = Correction::None;
    const char* range = "";                   // the range the help text gives, empty if none
    std::optional<WithoutPeaks> withoutPeaks{};
    std::vector<FieldChoice> choices{};       // for FieldKind::Choice
    bool restoredByDefault = true;            // the default button resets its slot

    const char* captionFor(bool usePeaks) const { return usePeaks || !withoutPeaks ? caption : withoutPeaks->caption; }
    SettingSlot slotFor(bool usePeaks) const { return usePeaks || !withoutPeaks ? slot : withoutPeaks->slot; }
};

// The one conversion between a field's values and its texts: the text typed into the panel,
// given as an ARG, or kept in a recipe. Integers and reals convert as the panel does and raise
// its conversion errors; a colour is RRGGBB in hex with red first; a choice is an item's name.
Value valueFromText(const EffectField& field, std::string_view text);
std::string textFromValue(const EffectField& field, const Value& value);

// The value Execute stores for a converted one.
Value corrected(const EffectField& field, const Value& value);
// Whether the correction also rewrites the field's text.
bool correctionShown(Correction correction);

// The value a missing ARG takes; nothing for a required one.
std::optional<Value> startValue(const EffectField& field, bool usePeaks, Size picture);

// The field as --list shows it: "Lightness=250", "Peaks-or-Wavelength=3|32", "WIDTH=width",
// "RRGGBB", "up|down|left|right".
std::string listingText(const EffectField& field);

std::optional<Rgb> colorFromHex(std::string_view text);
std::string hexFromColor(Rgb color);

} // namespace cpx
