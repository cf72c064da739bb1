#pragma once

#include <optional>
#include <string>

namespace cpx::parallel {

// The processors this process may run on (its CPU affinity), and no more than its control
// groups' CPU quota allows; at least 1. Read afresh on each call.
int availableCpuCount();

// The CPUs' worth of time a period that the control groups of this process allow (cgroup v2
// cpu.max, v1 cpu.cfs_quota_us over cpu.cfs_period_us), the least along the way up from its
// own group, rounded up; nothing when none is limited. `root` is put before every path read
// (/proc/self/cgroup, /proc/self/mountinfo and the mounted groups), for tests.
std::optional<int> cgroupCpuLimit(const std::string& root = {});

} // namespace cpx::parallel
