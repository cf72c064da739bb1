/*
 * Tests the cgroup CPU limit against fake /proc and /sys trees, and the affinity-based count
 * against the real process. Each case writes /proc/self/cgroup, /proc/self/mountinfo and the
 * controller files under a temporary root, then passes that root to cgroupCpuLimit. That function
 * must map the process's group through the mount to a folder and turn quota over period into a
 * whole count, rounded up. It must give nothing when no usable limit exists.
 */
#include "parallel/cpu_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>

using namespace cpx;
namespace fs = std::filesystem;

namespace {

// A made-up /proc and /sys under a folder of its own.
class FakeRoot {
public:
    FakeRoot()
    {
        std::string pattern = (fs::temp_directory_path() / "cpx-cgroup-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable string;
        // the result names the new unique folder.
        m_root = ::mkdtemp(pattern.data());
    }
    ~FakeRoot() { fs::remove_all(m_root); }
    FakeRoot(const FakeRoot&) = delete;
    FakeRoot& operator=(const FakeRoot&) = delete;

    void put(const std::string& path, const std::string& text) const
    {
        // The path is absolute, and operator/ with an absolute right side would replace the root,
        // so the leading slash is dropped first.
        fs::path file = m_root / path.substr(1);
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the code under test reads it.
        std::ofstream(file) << text;
    }
    std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

// A cgroup2 mount at /sys/fs/cgroup whose root, the fourth field, is "/"; the filesystem type
// follows the " - " separator.
const char* const unifiedMount = "30 22 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// A tmpfs at the mount point with one hierarchy for cpu,cpuacct and one for memory below it, so
// only one of them carries the cpu controller.
const char* const v1Mounts = "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                             "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
                             "33 31 0:30 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";

} // namespace

TEST(CpuCount, UnifiedHierarchyQuotaIsTheLeastOnTheWayUpRoundedUp)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> cpuMax; // group folder below the mount -> cpu.max
        std::optional<int> expected;
    };
    // Worked limits: 150000/100000 = 1.5 rounds up to 2. In "parent tighter", 4 at the job and 3
    // at /app give the least, 3. In "child tighter", 100000/50000 = 2 beats 8. A non-numeric quota
    // and a zero period are both ignored.
    const Case cases[] = {
        {"no files", {}, std::nullopt},
        {"no limit", {{"/app/job", "max 100000"}, {"/app", "max 100000"}}, std::nullopt},
        {"own group", {{"/app/job", "150000 100000"}}, 2},
        {"half a CPU is one", {{"/app/job", "50000 100000"}}, 1},
        {"parent only", {{"/app/job", "max 100000"}, {"/app", "200000 100000"}}, 2},
        {"parent tighter", {{"/app/job", "400000 100000"}, {"/app", "300000 100000"}}, 3},
        {"child tighter", {{"/app/job", "100000 50000"}, {"/app", "800000 100000"}}, 2},
        {"root of the mount", {{"", "600000 100000"}}, 6},
        {"damaged", {{"/app/job", "lots 100000"}, {"/app", "100000 0"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoot fake;
        // The group /app/job is looked up below the mount point, then /app and the mount's own
        // folder on the way up.
        fake.put("/proc/self/cgroup", "0::/app/job\n");
        fake.put("/proc/self/mountinfo", unifiedMount);
        for (const auto& [folder, text] : c.cpuMax)
            fake.put("/sys/fs/cgroup" + folder + "/cpu.max", text + "\n");
        EXPECT_EQ(parallel::cgroupCpuLimit(fake.root()), c.expected);
    }
}

TEST(CpuCount, VersionOneHierarchyReadsQuotaOverPeriod)
{
    struct Case {
        const char* quota;
        const char* period;
        std::optional<int> expected;
    };
    // 250000/100000 = 2.5 rounds up to 3. A quota of -1 gives no limit even with a valid period.
    const Case cases[] = {{"-1", "100000", std::nullopt}, {"250000", "100000", 3}, {"100000", "100000", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quota);
        FakeRoot fake;
        // Only the cpu,cpuacct line should decide the folder; the memory line and the unified
        // "0::/" line must be passed over.
        fake.put("/proc/self/cgroup", "5:memory:/other\n4:cpu,cpuacct:/docker/abc\n0::/\n");
        fake.put("/proc/self/mountinfo", v1Mounts);
        fake.put("/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", std::string(c.quota) + "\n");
        fake.put("/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", std::string(c.period) + "\n");
        // The memory hierarchy's files are not the cpu controller's.
        fake.put("/sys/fs/cgroup/memory/other/cpu.cfs_quota_us", "100000\n");
        fake.put("/sys/fs/cgroup/memory/other/cpu.cfs_period_us", "100000\n");
        EXPECT_EQ(parallel::cgroupCpuLimit(fake.root()), c.expected);
    }
}

TEST(CpuCount, ContainerSeesItsGroupAtTheMountPoint)
{
    // Inside a cgroup namespace the mount's root is the container's group and the process's
    // own path is "/"; a path outside the mount's root is looked for at the mount point too.
    for (const char* groupPath : {"/", "/elsewhere"}) {
        SCOPED_TRACE(groupPath);
        FakeRoot fake;
        fake.put("/proc/self/cgroup", std::string("0::") + groupPath + "\n");
        fake.put("/proc/self/mountinfo", "30 22 0:26 /kubepods/pod1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n");
        fake.put("/sys/fs/cgroup/cpu.max", "300000 100000\n");
        EXPECT_EQ(parallel::cgroupCpuLimit(fake.root()), 3);
    }
    FakeRoot fake;
    // The mount's root /kubepods/pod1 is cut from the group path, so /kubepods/pod1/box maps to
    // /sys/fs/cgroup/box. There 2 is tighter than the 3 at the mount point.
    fake.put("/proc/self/cgroup", "0::/kubepods/pod1/box\n");
    fake.put("/proc/self/mountinfo", "30 22 0:26 /kubepods/pod1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n");
    fake.put("/sys/fs/cgroup/box/cpu.max", "200000 100000\n");
    fake.put("/sys/fs/cgroup/cpu.max", "300000 100000\n");
    EXPECT_EQ(parallel::cgroupCpuLimit(fake.root()), 2);
}

TEST(CpuCount, FollowsTheAffinity)
{
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    // A running process's affinity mask holds at least one CPU, so this finds the lowest allowed
    // one.
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const int count = parallel::availableCpuCount();
    ::sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(count, 1);
    EXPECT_GE(parallel::availableCpuCount(), 1);
    // Once unpinned again, the count must lie between one and the number of CPUs in the saved
    // mask.
    EXPECT_LE(parallel::availableCpuCount(), CPU_COUNT(&saved));
}
