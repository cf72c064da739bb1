#pragma once

#include <concepts>
#include <cstdint>

namespace cpx {

// Nearest integer, halves to the even neighbour (Round(2.5) = 2, Round(-1.5) = -2).
// The argument is extended precision so that callers keep the 64-bit significand.
std::int64_t roundHalfEven(long double value);

// Truncation toward zero of an extended value.
std::int64_t truncToward0(long double value);

// Stores a value the way a single-precision field does and reads it back.
inline long double throughSingle(long double value) { return static_cast<float>(value); }

// Stores a value the way a double-precision field does and reads it back.
inline long double throughDouble(long double value) { return static_cast<double>(value); }

// How a value exactly halfway between two neighbours is rounded.
enum class Ties { ToEven, AwayFromZero };

// Rounds to the 40-bit significand of the 6-byte real, halves to even unless asked otherwise.
long double throughReal48(long double value, Ties ties = Ties::ToEven);

// value mod n in 0 ... n - 1 for any sign of value (n > 0): the place a position takes on a
// picture that repeats every n pixels.
template <std::integral T>
constexpr int wrapInto(T value, int n)
{
    const T r = value % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

// An integer limited to 0 ... 255.
constexpr int clampByte(int value) { return value > 254 ? 255 : (value < 1 ? 0 : value); }

// (a * b) / c with a 64-bit product, rounded to the nearest integer with halves away from zero.
// A zero divisor, or a quotient that does not fit 32 bits, gives -1: that is the platform's
// answer, and callers that can meet it say what they do instead.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

} // namespace cpx
