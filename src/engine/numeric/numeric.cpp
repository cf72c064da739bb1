#include "numeric.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace cpx {

std::int64_t roundHalfEven(long double value)
{
    // In the rounding mode the program always runs in, to nearest with ties to even, the x87
    // unit's own conversion is this rule in one instruction. The explicit form below keeps the
    // rule for any other mode; it is many times slower, since floor and the conversion each
    // switch the unit's mode and back.
    if (std::fabs(value) < 0x1p62L && std::fegetround() == FE_TONEAREST)
        return std::llrint(value);
    long double floorValue = std::floor(value);
    long double diff = value - floorValue;
    std::int64_t result = static_cast<std::int64_t>(floorValue);
    if (diff > 0.5L || (diff == 0.5L && (result & 1) != 0))
        ++result;
    return result;
}

std::int64_t truncToward0(long double value)
{
    return static_cast<std::int64_t>(value);
}

long double throughReal48(long double value, Ties ties)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    int exponent = 0;
    long double mantissa = std::frexp(value, &exponent); // 0.5 <= |mantissa| < 1
    // Keep 40 significant bits: scale, round, scale back. The scaled value is exact.
    long double scaled = std::ldexp(mantissa, 40);
    long double rounded = ties == Ties::ToEven ? static_cast<long double>(roundHalfEven(scaled)) : std::round(scaled);
    return std::ldexp(rounded, exponent - 40);
}

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t divisor = c;
    bool negative = (product < 0) != (divisor < 0);
    std::uint64_t absProduct = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    std::uint64_t absDivisor = divisor < 0 ? 0 - static_cast<std::uint64_t>(divisor) : static_cast<std::uint64_t>(divisor);
    std::uint64_t quotient = (absProduct + absDivisor / 2) / absDivisor;
    if (quotient > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    std::int64_t signedQuotient = static_cast<std::int64_t>(quotient);
    return static_cast<std::int32_t>(negative ? -signedQuotient : signedQuotient);
}

} // namespace cpx
