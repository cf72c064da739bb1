#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace cpx {

// $XDG_CACHE_HOME/chromaplex, or ~/.cache/chromaplex when that is unset or not absolute. Raises
// an error when neither gives an absolute folder.
std::string cacheRoot();

// A folder of one editor session's own, session-XXXXXX in the cache root, for the files that
// copied commands name. The root and the folder must be real folders of this user, so that
// nobody else can put a link where the editor writes, and files in it are only ever made new.
class SessionFolder {
public:
    // Makes the root when it is missing, then a fresh folder in it. Raises "Cannot use the
    // cache folder ROOT: ..." when the root is a symbolic link, not a folder or another
    // user's.
    explicit SessionFolder(const std::string& root);
    ~SessionFolder();
    SessionFolder(const SessionFolder&) = delete;
    SessionFolder& operator=(const SessionFolder&) = delete;

    const std::string& path() const { return m_path; }
    // Writes the bytes to a new file of that name in the folder. False, writing nothing, when
    // the name is taken: whatever holds it, a link too, is neither followed nor replaced.
    // Raises the file error when the file cannot be made or written.
    bool createFile(const std::string& name, std::span<const std::uint8_t> bytes);
    // Removes a file of the folder.
    void removeFile(const std::string& name);

private:
    std::string m_path;
    int m_fd = -1;
};

// This editor's session folder, made at the first call under cacheRoot().
SessionFolder& sessionCacheFolder();

// How long a session folder is kept after its last change.
inline constexpr std::time_t sessionFolderLifetime = 30 * 24 * 3600;

// Removes, with everything in them, the session folders of the root unchanged for longer than
// sessionFolderLifetime before `now`: only real folders of this user named session-XXXXXX that
// no running editor uses, in a root that is a real folder of this user. Links in them are
// removed, never followed. Failures are left for the next time.
void removeOldSessionFolders(const std::string& root, std::time_t now);

} // namespace cpx
