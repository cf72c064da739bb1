#pragma once

#include <string>
#include <string_view>

namespace cpx {

// The hidden file a save writes before renaming it over the target: ".NAME.chromaplex-XXXXXX"
// in the target's folder, as a mkstemp pattern. The marker tells our files from anyone else's.
std::string temporaryFilePattern(const std::string& folder, const std::string& targetName);
bool isTemporaryFileName(std::string_view name);

// Called before a save writes anything. On its first call, for each of SIGINT, SIGHUP and
// SIGTERM that the program has left to its default, a handler is set up that removes the
// watched temporary files and then ends the program as the signal would have; SIGXFSZ, if left
// to its default, is ignored, so that a file growing past the size limit fails to grow ("File
// too large") instead of ending the program.
void handleSaveSignals();

// While it lives, the file is removed by the handlers above. Up to eight files are watched at
// once; more are left to the next save's clean-up.
class TemporaryFileWatch {
public:
    explicit TemporaryFileWatch(const char* path);
    ~TemporaryFileWatch();
    TemporaryFileWatch(const TemporaryFileWatch&) = delete;
    TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;

private:
    int m_slot = -1;
};

// A save killed outright (SIGKILL, a crash, a power cut) leaves its temporary file. Those of
// ours in the folder that are regular files of this user, unchanged for over an hour (a save
// in progress keeps writing its own), are removed.
void removeStaleTemporaryFiles(const std::string& folder);

} // namespace cpx
