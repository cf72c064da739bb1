#pragma once

#include <cstdint>
#include <vector>

namespace cpx::effects {

// MulDiv(k, d, divisor) for channel differences d in -255 ... 255 and positions k from 0 to
// divisor, looked up instead of divided: the linear blends of Edge Merge and Buttonize take
// one such step per channel. Tables are built for a window of positions at a time, so a wide
// strip costs a small table, not one per column.
class MulDivRamp {
public:
    // divisor > 0.
    explicit MulDivRamp(std::int64_t divisor) : m_divisor(divisor) {}

    // Builds the steps for positions first ... first + count - 1 (each within 0 ... divisor).
    void prepare(std::int64_t first, int count)
    {
        m_first = first;
        m_table.resize(static_cast<std::size_t>(count) * 256);
        std::uint8_t* out = m_table.data();
        for (int i = 0; i < count; ++i, out += 256) {
            // MulDiv(k, m, e) rounds halves away from zero: floor((2km + e) / 2e). Walk m
            // upwards keeping quotient and remainder; each step adds 2k <= 2e, one carry at most.
            const std::int64_t k = first + i;
            const std::int64_t twiceDivisor = 2 * m_divisor;
            std::int64_t quotient = 0;
            std::int64_t remainder = m_divisor;
            for (int m = 0; m < 256; ++m) {
                out[m] = static_cast<std::uint8_t>(quotient);
                remainder += 2 * k;
                if (remainder >= twiceDivisor) {
                    remainder -= twiceDivisor;
                    ++quotient;
                }
            }
        }
    }

    // The prepared steps of position k, indexed by |d|.
    const std::uint8_t* steps(std::int64_t k) const { return m_table.data() + static_cast<std::size_t>(k - m_first) * 256; }

    // v + MulDiv(k, target - v, divisor) with the steps of k.
    static std::uint8_t toward(const std::uint8_t* steps, int v, int target)
    {
        return static_cast<std::uint8_t>(target >= v ? v + steps[target - v] : v - steps[v - target]);
    }

private:
    std::int64_t m_divisor;
    std::int64_t m_first = 0;
    std::vector<std::uint8_t> m_table;
};

} // namespace cpx::effects
