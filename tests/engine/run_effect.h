#pragma once

#include "catalogue/catalogue.h"
#include "editor/editor.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cpx::test {

// Runs the effect or Seamless command of that command-line name with these values, in the
// order of its fields, as Execute and the menu do once they have them.
inline EffectOutcome runEffect(Editor& editor, std::string_view name, const Values& values = {})
{
    const EffectInfo* effect = findEffectByName(name);
    if (!effect)
        throw std::logic_error("no effect " + std::string(name));
    return editor.run(*effect, values);
}

// Every effect of the catalogue, then the Seamless commands.
inline std::vector<const EffectInfo*> everyEffectAndCommand()
{
    std::vector<const EffectInfo*> everything;
    for (const EffectInfo& info : effectCatalogue())
        everything.push_back(&info);
    for (const EffectInfo& command : seamlessCommands())
        everything.push_back(&command);
    return everything;
}

// The start values, or for a required field its first choice or a colour.
inline Values runnableStartValues(const EffectInfo& effect, bool usePeaks, Size picture)
{
    Values start;
    for (const EffectField& field : effect.fields) {
        const std::optional<Value> value = startValue(field, usePeaks, picture);
        start.push_back(value ? *value : field.kind == FieldKind::Choice ? Value{field.choices.front().value} : Value{makeRgb(200, 10, 90)});
    }
    return start;
}

} // namespace cpx::test
