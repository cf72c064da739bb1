#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cpx::cli {

// What a user may have meant, in order of preference: the names that start with what was typed
// (at least three characters: "rotate" for the rotate-... effects), else those with a word
// that does ("emboss", "noise"), else the nearest name within two edits that leave at least
// half of what was typed ("twst").
std::vector<std::string> meantNames(std::string_view typed, const std::vector<std::string>& names);

// " (did you mean 'NAME'?)", or " (did you mean 'A', 'B' or 'C'?)" for several; empty when
// nothing is that near.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& names);

} // namespace cpx::cli
