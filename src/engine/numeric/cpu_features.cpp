/*
 * Decides whether the AVX2 with FMA paths run: the processor is checked once and the answer kept,
 * and a relaxed flag lets callers turn them off.
 */
#include "numeric/cpu_features.h"

#include <atomic>

namespace cpx::cpu {

namespace {

bool processorHasThem()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

std::atomic<bool> allowed{true};

} // namespace

bool wideVectors() { return allowed.load(std::memory_order_relaxed) && processorHasThem(); }

void setWideVectors(WideVectors use) { allowed.store(use == WideVectors::Auto, std::memory_order_relaxed); }

} // namespace cpx::cpu
