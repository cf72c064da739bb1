#include "parallel/cpu_count.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace cpx::parallel {

namespace {

// Where the group holding this process lies in one mounted hierarchy.
struct GroupFolder {
    std::string mountPoint; // as the process sees it
    std::string folder;     // the process's group, at or below the mount point
};

std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string firstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::vector<std::string> fields(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(line);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

bool listHas(const std::string& commaList, std::string_view item)
{
    for (const std::string& entry : fields(commaList, ','))
        if (entry == item)
            return true;
    return false;
}

// The group path in a hierarchy's mount: below the mount's own root when the path lies
// there; a group outside it (another cgroup namespace) is looked for at the mount point.
std::string groupFolder(const std::string& root, const std::string& mountRoot, const std::string& mountPoint,
                        const std::string& groupPath)
{
    std::string relative = groupPath;
    if (mountRoot != "/") {
        if (groupPath.compare(0, mountRoot.size(), mountRoot) == 0 &&
            (groupPath.size() == mountRoot.size() || groupPath[mountRoot.size()] == '/'))
            relative = groupPath.substr(mountRoot.size());
        else
            relative.clear();
    }
    return root + mountPoint + (relative == "/" ? "" : relative);
}

// The cpu hierarchies this process is in: the unified one (v2) and the v1 one with the cpu
// controller, each with the process's group folder.
std::vector<std::pair<bool, GroupFolder>> cpuGroups(const std::string& root)
{
    std::string unifiedPath, cpuPath;
    bool inUnified = false, inCpu = false;
    std::ifstream groups(root + "/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // id:controllers:path, the path itself may hold ':'.
        std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        std::string id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        if (id == "0" && controllers.empty()) {
            unifiedPath = path;
            inUnified = true;
        } else if (listHas(controllers, "cpu")) {
            cpuPath = path;
            inCpu = true;
        }
    }
    std::vector<std::pair<bool, GroupFolder>> found;
    std::ifstream mounts(root + "/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::vector<std::string> before = fields(line.substr(0, dash), ' ');
        std::vector<std::string> after = fields(line.substr(dash + 3), ' ');
        if (before.size() < 5 || after.size() < 3)
            continue;
        const std::string &mountRoot = before[3], &mountPoint = before[4];
        if (after[0] == "cgroup2" && inUnified)
            found.push_back({true, {root + mountPoint, groupFolder(root, mountRoot, mountPoint, unifiedPath)}});
        else if (after[0] == "cgroup" && inCpu && listHas(after[2], "cpu"))
            found.push_back({false, {root + mountPoint, groupFolder(root, mountRoot, mountPoint, cpuPath)}});
    }
    return found;
}

// The quota of one group in CPUs, rounded up; nothing when it has none.
std::optional<int> quotaIn(const std::string& folder, bool unified)
{
    std::optional<long long> quota, period;
    if (unified) {
        std::vector<std::string> parts = fields(firstLine(folder + "/cpu.max"), ' ');
        if (parts.size() == 2) {
            quota = wholeNumber(parts[0]); // "max" is no limit
            period = wholeNumber(parts[1]);
        }
    } else {
        quota = wholeNumber(firstLine(folder + "/cpu.cfs_quota_us")); // -1 is no limit
        period = wholeNumber(firstLine(folder + "/cpu.cfs_period_us"));
    }
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return static_cast<int>(std::min<long long>((*quota + *period - 1) / *period, 1 << 20));
}

} // namespace

std::optional<int> cgroupCpuLimit(const std::string& root)
{
    std::optional<int> limit;
    for (const auto& [unified, group] : cpuGroups(root)) {
        // A parent's quota bounds every group below it.
        std::string folder = group.folder;
        while (true) {
            if (std::optional<int> quota = quotaIn(folder, unified))
                limit = std::min(limit.value_or(*quota), *quota);
            if (folder.size() <= group.mountPoint.size())
                break;
            folder.erase(folder.find_last_of('/'));
        }
    }
    return limit;
}

int availableCpuCount()
{
    int count = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        count = CPU_COUNT(&set);
    if (count <= 0)
        count = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    if (std::optional<int> limit = cgroupCpuLimit())
        count = std::min(count, *limit);
    return std::max(count, 1);
}

} // namespace cpx::parallel
