#pragma once

#include "catalogue/effect_fields.h"

#include <array>
#include <cstdint>
#include <map>

namespace cpx {

// The remembered parameters: EffectVal, one integer per effect ID, and the real-valued ones
// (with the marble's turbulence), each with its fixed default. The defaults are the start
// values of the catalogue's fields; an ID no field stores into has 0.
class EffectSettings {
public:
    EffectSettings();

    std::int32_t& val(int id) { return m_val.at(id); }
    std::int32_t val(int id) const { return m_val.at(id); }
    std::int32_t def(int id) const { return m_def.at(id); }

    Value get(SettingSlot slot) const;
    void set(SettingSlot slot, const Value& value);
    Value defaultOf(SettingSlot slot) const;

    float peaksUD = 0;
    float peaksLR = 0;
    float waveLenUD = 0;
    float waveLenLR = 0;
    float fishMag = 0;
    float marbleScale = 0;
    std::int32_t marbleTurb = 0;

    friend bool operator==(const EffectSettings&, const EffectSettings&) = default;

private:
    std::map<int, std::int32_t> m_val;
    std::map<int, std::int32_t> m_def;
    // By Remembered, for the real-valued ones.
    std::array<Value, static_cast<std::size_t>(Remembered::MarbleTurb) + 1> m_namedDefaults{};
};

} // namespace cpx
