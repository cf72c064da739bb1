#pragma once

namespace cpx::cpu {

// Whether the fast paths written for AVX2 with fused multiply-add may run: the processor has
// both and they have not been turned off. Those paths give exactly the pixels of the plain
// ones; tests turn them off to compare.
bool wideVectors();

enum class WideVectors { Auto, Off };
// Call only while no work is running.
void setWideVectors(WideVectors use);

} // namespace cpx::cpu
