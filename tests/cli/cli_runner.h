#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cpx::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built chromaplex-cli with the arguments (no shell), collecting its output. It reads
// `input` as its standard input and runs in `folder` when one is given.
CliResult runCli(const std::vector<std::string>& args, const std::string& input = {}, const std::string& folder = {});
// The same behind a command that runs it (`setpriv ...`, `prlimit ...`), found on the PATH.
CliResult runCliBehind(const std::vector<std::string>& wrapper, const std::vector<std::string>& args, const std::string& input = {},
                       const std::string& folder = {});
// The same reading standard input from an open descriptor, which stays the caller's: where its
// offset is afterwards tells how much was read.
CliResult runCliReading(int input, const std::vector<std::string>& args);
// Runs any command, found on the PATH.
CliResult runCommand(const std::vector<std::string>& command, const std::string& input = {}, const std::string& folder = {});

// A fresh folder for one test, removed with it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace cpx::test
