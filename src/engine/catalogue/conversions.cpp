/*
 * Converts the panel's texts to integers, reals and seeds, and back. Each parser trims blanks,
 * checks the whole text against a strict grammar, and throws ConversionError quoting the untrimmed
 * text. Integers take decimal digits, or hex after a '$' or 0x prefix. Reals are checked by hand
 * before strtold reads them. Reals print with 15 significant digits and a rewritten exponent.
 */
#include "catalogue/conversions.h"

#include "error.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace cpx {

namespace {

// The cast to unsigned char keeps isspace defined for bytes above 127.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void failInteger(std::string_view text)
{
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

[[noreturn]] void failReal(std::string_view text)
{
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

} // namespace

std::optional<std::uint32_t> seedFromText(std::string_view text)
{
    const std::string_view body = trimmed(text);
    if (body.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : body) {
        // The 64-bit sum catches a seed past 4294967295 on the digit that overflows it, so
        // "4294967296" fails on its last digit; the addition runs only after the digit check
        // passes.
        if (c < '0' || c > '9' || (value = value * 10 + static_cast<std::uint64_t>(c - '0')) > 0xFFFFFFFFu)
            throw ConversionError("'" + std::string(text) + "' is not a valid seed");
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t integerFromText(std::string_view text)
{
    std::string_view body = trimmed(text);
    bool negative = false;
    // The sign comes before any hex prefix: "-$10" is -16, while "$-10" fails.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    int base = 10;
    if (!body.empty() && body.front() == '$') {
        base = 16;
        body.remove_prefix(1);
    } else if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        base = 16;
        body.remove_prefix(2);
    }
    if (body.empty())
        failInteger(text);
    std::int64_t value = 0;
    for (char c : body) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            failInteger(text);
        value = value * base + digit;
        // Stopping once the sum passes 2^32 keeps the 64-bit accumulator from overflowing on long
        // digit strings.
        if (value > (std::int64_t{1} << 32))
            failInteger(text);
    }
    if (negative)
        value = -value;
    // Hex texts may name the full 32-bit pattern; decimal ones must fit the signed range.
    if (base == 16 && !negative && value <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // "$FFFFFFFF" returns -1 through the hex branch above, while "4294967295" arrives here and
    // fails.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        failInteger(text);
    return static_cast<std::int32_t>(value);
}

long double realFromText(std::string_view text)
{
    std::string_view body = trimmed(text);
    // Accept only the plain decimal grammar: sign, digits with one optional point, and an
    // optional exponent. No hex floats, no "inf" or "nan", no locale separators.
    std::size_t i = 0;
    auto digitAt = [&](std::size_t at) { return at < body.size() && body[at] >= '0' && body[at] <= '9'; };
    if (i < body.size() && (body[i] == '+' || body[i] == '-'))
        ++i;
    bool digits = false;
    while (digitAt(i)) {
        ++i;
        digits = true;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (digitAt(i)) {
            ++i;
            digits = true;
        }
    }
    // A lone sign, a lone point or an empty text fails here; ".5" and "5." pass.
    if (!digits)
        failReal(text);
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            ++i;
        if (!digitAt(i))
            failReal(text);
        while (digitAt(i))
            ++i;
    }
    if (i != body.size())
        failReal(text);
    // strtold needs a null-terminated string, which a string_view does not provide, hence the
    // copy.
    std::string copy(body);
    errno = 0;
    long double value = std::strtold(copy.c_str(), nullptr);
    // A well-formed text can still overflow, as "1e99999" does, and strtold then gives infinity.
    if (!std::isfinite(value))
        failReal(text);
    return value;
}

std::string textFromReal(long double value)
{
    char buffer[64];
    // %Lg switches to exponent form for very large or very small values; for example, 1e-5 prints
    // as "1e-05".
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    std::string text(buffer);
    // The platform writes exponents as E-5 and E20, not e-05 and e+20.
    auto e = text.find('e');
    if (e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
            exponent.erase(0, 1);
        // Leading exponent zeros are dropped, keeping at least one digit: "1e-05" becomes "1E-5"
        // and "1e+20" becomes "1E20".
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    return text;
}

std::string textFromInteger(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace cpx
