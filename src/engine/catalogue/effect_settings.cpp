/*
 * Builds the remembered settings from the effect catalogue, and reads, writes and resets them
 * through a SettingSlot whose `where` picks either the per-ID integer map or one of the named
 * members. The constructor must fill m_def completely before copying it into m_val, and only then
 * copy the named defaults into their members, because set and defaultOf read those tables.
 */
#include "catalogue/effect_settings.h"

#include "catalogue/catalogue.h"

#include <stdexcept>

namespace cpx {

EffectSettings::EffectSettings()
{
    // Every catalogue ID gets a key first, so that at() in setDefault, val and def finds it; an ID
    // that no field stores into keeps 0.
    for (const EffectInfo& effect : effectCatalogue())
        m_def[effect.id] = 0;
    // EffectVal slots take the int32 alternative of the start value, and std::get throws if the
    // value holds another type; named slots are indexed by the enum's value; Nowhere slots are
    // skipped.
    auto setDefault = [this](SettingSlot slot, const Value& value) {
        if (slot.where == Remembered::EffectVal)
            m_def.at(slot.id) = std::get<std::int32_t>(value);
        else if (slot.where != Remembered::Nowhere)
            m_namedDefaults.at(static_cast<std::size_t>(slot.where)) = value;
    };
    for (const EffectInfo& effect : effectCatalogue())
        for (const EffectField& field : effect.fields) {
            setDefault(field.slot, field.start);
            // A field with a withoutPeaks alternative also registers that alternative's slot and
            // start value.
            if (field.withoutPeaks)
                setDefault(field.withoutPeaks->slot, field.withoutPeaks->start);
        }
    // Done after all defaults are in, so current values start equal to the defaults.
    m_val = m_def;
    // The header initialises these members to 0; set copies each named default into its member,
    // with std::get checking that the type matches.
    for (Remembered where : {Remembered::PeaksUD, Remembered::PeaksLR, Remembered::WaveLenUD, Remembered::WaveLenLR, Remembered::FishMag,
                             Remembered::MarbleScale, Remembered::MarbleTurb})
        set(remembered(where), defaultOf(remembered(where)));
}

Value EffectSettings::get(SettingSlot slot) const
{
    switch (slot.where) {
    case Remembered::EffectVal:
        return val(slot.id);
    case Remembered::PeaksUD:
        return peaksUD;
    case Remembered::PeaksLR:
        return peaksLR;
    case Remembered::WaveLenUD:
        return waveLenUD;
    case Remembered::WaveLenLR:
        return waveLenLR;
    case Remembered::FishMag:
        return fishMag;
    case Remembered::MarbleScale:
        return marbleScale;
    case Remembered::MarbleTurb:
        return marbleTurb;
    case Remembered::Nowhere:
        break;
    }
    // Only Nowhere reaches here.
    throw std::logic_error("no remembered value");
}

void EffectSettings::set(SettingSlot slot, const Value& value)
{
    switch (slot.where) {
    case Remembered::EffectVal:
        val(slot.id) = std::get<std::int32_t>(value);
        return;
    case Remembered::PeaksUD:
        peaksUD = std::get<float>(value);
        return;
    case Remembered::PeaksLR:
        peaksLR = std::get<float>(value);
        return;
    case Remembered::WaveLenUD:
        waveLenUD = std::get<float>(value);
        return;
    case Remembered::WaveLenLR:
        waveLenLR = std::get<float>(value);
        return;
    case Remembered::FishMag:
        fishMag = std::get<float>(value);
        return;
    case Remembered::MarbleScale:
        marbleScale = std::get<float>(value);
        return;
    case Remembered::MarbleTurb:
        marbleTurb = std::get<std::int32_t>(value);
        return;
    // Unlike get, writing to Nowhere is silently ignored.
    case Remembered::Nowhere:
        break;
    }
}

Value EffectSettings::defaultOf(SettingSlot slot) const
{
    if (slot.where == Remembered::EffectVal)
        return def(slot.id);
    // A named slot that no field registered gives the array's value-initialised Value.
    return m_namedDefaults.at(static_cast<std::size_t>(slot.where));
}

} // namespace cpx
