#pragma once

#include <cstdint>
#include <optional>

namespace cpx {

// The program's one pseudo-random generator: a 32-bit linear congruential generator whose
// draws every random effect takes in a fixed order, so a fixed seed repeats a picture exactly.
class RandomGenerator {
public:
    // A value in 0 ... n - 1 (0 when n is 0); the seed advances on every draw.
    std::uint32_t below(std::uint32_t n)
    {
        m_seed = m_seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * m_seed) >> 32);
    }

    std::uint32_t seed() const { return m_seed; }

    // Moves the seed on as `draws` draws would, in a few steps: work that draws a fixed number
    // of values per pixel can start each band of rows where the draws of the rows above end.
    void skip(std::uint64_t draws)
    {
        // seed -> multiplier * seed + increment after 2^k draws, for the set bits of draws.
        std::uint32_t multiplier = 134775813u;
        std::uint32_t increment = 1u;
        while (draws != 0) {
            if (draws & 1)
                m_seed = m_seed * multiplier + increment;
            increment = increment * multiplier + increment;
            multiplier *= multiplier;
            draws >>= 1;
        }
    }
    void setSeed(std::uint32_t seed) { m_seed = seed; }

    // Seeds from the milliseconds since midnight UTC, or from the fixed clock reading when one
    // is set (tests and the command line's --seed).
    void reseedFromClock();
    void setFixedClock(std::optional<std::uint32_t> milliseconds) { m_fixedClock = milliseconds; }
    std::optional<std::uint32_t> fixedClock() const { return m_fixedClock; }
    // What a reseed from the clock would take now.
    std::uint32_t clockReading() const;

private:
    std::uint32_t m_seed = 0;
    std::optional<std::uint32_t> m_fixedClock;
};

// The shared generator, seeded from the clock when the program starts.
RandomGenerator& randomGenerator();

// Shorthand for randomGenerator().below(n); n is taken as unsigned.
inline std::uint32_t randomBelow(std::int32_t n) { return randomGenerator().below(static_cast<std::uint32_t>(n)); }

std::uint32_t millisecondsSinceMidnightUtc();

} // namespace cpx
