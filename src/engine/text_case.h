#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace cpx {

// The text with its capitals made small, byte by byte (names, extensions and step words are
// ASCII).
inline std::string lowerCase(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

} // namespace cpx
