/*
 * Keeps the paths of saves in progress in a fixed table that a signal handler can read, so that an
 * ending signal removes those files before the program stops. handleSaveSignals installs that
 * handler once. Each TemporaryFileWatch claims a free slot, copies its path in and arms it; its
 * destructor disarms and frees the slot. temporaryFilePattern builds the mkstemp pattern, and
 * isTemporaryFileName recognises the names it yields, which removeStaleTemporaryFiles uses to
 * delete old leftovers.
 */
#include "codecs/temporary_files.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace cpx {

namespace {

constexpr std::string_view marker = ".chromaplex-";
constexpr std::size_t randomLength = 6; // mkstemp's XXXXXX
// With the base cut to 200 bytes, a whole name is at most 1 + 200 + 12 + 6 = 219 bytes.
constexpr std::size_t longestBase = 200; // keeps the name within the 255-byte limit

// A path the signal handler may read at any moment: it is written before `armed` is set and
// left alone until `armed` is clear again.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    char path[PATH_MAX];
};

// The handler reads this table directly, so it holds fixed storage rather than anything allocated.
// Slots are claimed by compare-exchange, so two watches never share one.
std::array<Slot, 8> slots;

constexpr int endingSignals[] = {SIGINT, SIGHUP, SIGTERM};

void removeAndEnd(int signal)
{
    for (Slot& slot : slots)
        if (slot.armed.load())
            ::unlink(slot.path);
    // The handler was reset to the default on entry (SA_RESETHAND); the signal, blocked while
    // this runs, ends the program when it returns.
    ::raise(signal);
}

} // namespace

void handleSaveSignals()
{
    static std::once_flag signalsSetUp;
    std::call_once(signalsSetUp, [] {
        for (int signal : endingSignals) {
            struct sigaction current {};
            // A signal the program has already handled or ignored keeps its setting, and so does
            // one whose query fails.
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction handler {};
            handler.sa_handler = removeAndEnd;
            // Every signal is blocked while the handler runs, so no second signal breaks into the
            // removal loop. SA_RESETHAND makes the raise at its end take the default action.
            sigfillset(&handler.sa_mask);
            handler.sa_flags = SA_RESETHAND | SA_RESTART;
            ::sigaction(signal, &handler, nullptr);
        }
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

std::string temporaryFilePattern(const std::string& folder, const std::string& targetName)
{
    return (folder.empty() ? std::string(".") : folder) + "/." + targetName.substr(0, longestBase) + std::string(marker) +
           std::string(randomLength, 'X');
}

bool isTemporaryFileName(std::string_view name)
{
    // The shortest accepted name is a dot, one name byte, the 12-byte marker and six random
    // characters: 20 bytes.
    if (name.size() < 2 + marker.size() + randomLength || name.front() != '.')
        return false;
    const std::string_view ending = name.substr(name.size() - randomLength);
    for (char c : ending)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    // For example ".a.chromaplex-Ab3xYz" passes: six alphanumerics directly preceded by the
    // marker.
    return name.substr(name.size() - randomLength - marker.size(), marker.size()) == marker;
}

TemporaryFileWatch::TemporaryFileWatch(const char* path)
{
    // strcpy needs room for the terminator. A longer path gets no slot, and m_slot stays -1.
    if (std::strlen(path) >= PATH_MAX)
        return; // left to the next save's clean-up
    for (std::size_t i = 0; i < slots.size(); ++i) {
        bool free = false;
        if (slots[i].taken.compare_exchange_strong(free, true)) {
            std::strcpy(slots[i].path, path);
            // armed is set only after the copy is complete, so the handler never reads a
            // half-written path.
            slots[i].armed.store(true);
            m_slot = static_cast<int>(i);
            return;
        }
    }
}

TemporaryFileWatch::~TemporaryFileWatch()
{
    if (m_slot < 0)
        return;
    Slot& slot = slots[static_cast<std::size_t>(m_slot)];
    // Disarming before freeing means a new watch cannot rewrite the path while the handler could
    // still read it.
    slot.armed.store(false);
    slot.taken.store(false);
}

void removeStaleTemporaryFiles(const std::string& folder)
{
    DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!entries)
        return;
    const int folderFd = ::dirfd(entries);
    const std::time_t anHourAgo = std::time(nullptr) - 3600;
    while (const dirent* entry = ::readdir(entries)) {
        if (!isTemporaryFileName(entry->d_name))
            continue;
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW describes a symbolic link as itself, so the S_ISREG test below
        // rejects it.
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A file with other hard links, another owner or a change within the hour is kept.
        if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1 && status.st_mtime < anHourAgo)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace cpx
