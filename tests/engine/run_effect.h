#pragma once

#include "editor/catalogue.h"
#include "editor/editor.h"

#include <stdexcept>
#include <string>
#include <string_view>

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

} // namespace cpx::test
