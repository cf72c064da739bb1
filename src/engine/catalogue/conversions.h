#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cpx {

// The panel's number conversions. Blanks around the number are allowed, then an optional
// sign and decimal digits (or '$' and hex digits for integers); anything else raises
// "'%s' is not a valid integer value" or "'%s' is not a valid floating point value".
std::int32_t integerFromText(std::string_view text);
long double realFromText(std::string_view text);

// A seed box's text: decimal digits for 0 ... 4294967295, blanks around allowed; nothing for
// blank text. Anything else raises "'%s' is not a valid seed".
std::optional<std::uint32_t> seedFromText(std::string_view text);

// Reals are shown in the general format with up to 15 significant digits.
std::string textFromReal(long double value);
std::string textFromInteger(std::int64_t value);

} // namespace cpx
