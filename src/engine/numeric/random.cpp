/*
 * Seeds the shared generator from the milliseconds since midnight UTC, or from a fixed reading
 * when one is set.
 */
#include "random.h"

#include <chrono>

namespace cpx {

std::uint32_t millisecondsSinceMidnightUtc()
{
    using namespace std::chrono;
    auto now = time_point_cast<milliseconds>(system_clock::now()).time_since_epoch().count();
    constexpr long long msPerDay = 24LL * 60 * 60 * 1000;
    return static_cast<std::uint32_t>(now % msPerDay);
}

std::uint32_t RandomGenerator::clockReading() const
{
    return m_fixedClock ? *m_fixedClock : millisecondsSinceMidnightUtc();
}

void RandomGenerator::reseedFromClock()
{
    m_seed = clockReading();
}

RandomGenerator& randomGenerator()
{
    // Built and seeded once, on the first call, even when several threads reach it at the same
    // time.
    static RandomGenerator generator = [] {
        RandomGenerator g;
        g.reseedFromClock();
        return g;
    }();
    return generator;
}

} // namespace cpx
