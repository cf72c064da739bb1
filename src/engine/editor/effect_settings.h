#pragma once

#include <array>
#include <cstdint>

namespace cpx {

// The remembered parameters of every effect: one integer per ID from 100 to 506 and the
// seven real-valued ones, each with its fixed default.
struct EffectSettings {
    static constexpr float peaksUDDef = 3.0f;
    static constexpr float peaksLRDef = 2.0f;
    static constexpr float waveLenUDDef = 32.0f;
    static constexpr float waveLenLRDef = 17.0f;
    static constexpr float fishMagDef = 0.75f;
    static constexpr float marbleScaleDef = 2.0f;
    static constexpr std::int32_t marbleTurbDef = 120;

    EffectSettings();

    std::int32_t& val(int id) { return m_val.at(static_cast<std::size_t>(id - 100)); }
    std::int32_t val(int id) const { return m_val.at(static_cast<std::size_t>(id - 100)); }
    std::int32_t def(int id) const { return m_def.at(static_cast<std::size_t>(id - 100)); }

    float peaksUD = peaksUDDef;
    float peaksLR = peaksLRDef;
    float waveLenUD = waveLenUDDef;
    float waveLenLR = waveLenLRDef;
    float fishMag = fishMagDef;
    float marbleScale = marbleScaleDef;
    std::int32_t marbleTurb = marbleTurbDef;

private:
    std::array<std::int32_t, 407> m_val{};
    std::array<std::int32_t, 407> m_def{};
};

} // namespace cpx
