/*
 * Runs a program as a child process for tests. Its standard input comes from a file or a
 * descriptor, and its standard output and error go to files in a scratch folder that are read back
 * as strings once it exits. The public run functions build the command line, with any wrapper
 * first and then the CLI path and its arguments, and all of them end in runFrom. TempFolder gives
 * each run its own folder, which is removed when the object goes out of scope.
 */
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cpx::test {

namespace {

// Reads the whole file in binary mode, so captured bytes come back unchanged.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the command with standard input from `input`, an open descriptor.
CliResult runFrom(int input, const std::vector<std::string>& command, const std::string& folder)
{
    TempFolder scratch;
    std::string outPath = scratch.path("stdout"), errPath = scratch.path("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The given descriptor becomes descriptor 0 in the child. The duplicate does not carry
    // close-on-exec, so the O_CLOEXEC descriptor from runCommand still reaches the program.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // argv needs mutable char pointers, so the arguments are copied into `all`, which keeps them
    // alive through the spawn. The list ends with a null pointer.
    std::vector<std::string> all = command;
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    CliResult result;
    // If the spawn fails, status keeps its -1 default. A child killed by a signal reports 128 plus
    // the signal number, as shells do.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The output files are read after waitpid has returned and while scratch still exists.
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

} // namespace

CliResult runCommand(const std::vector<std::string>& command, const std::string& input, const std::string& folder)
{
    TempFolder scratch;
    const std::string inPath = scratch.path("stdin");
    std::ofstream(inPath, std::ios::binary) << input;
    // The temporary ofstream is destroyed at the end of the previous statement, so the input is
    // flushed to disk before it is opened here.
    const int fd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    CliResult result = runFrom(fd, command, folder);
    ::close(fd);
    return result;
}

CliResult runCliReading(int input, const std::vector<std::string>& args)
{
    std::vector<std::string> command{CHROMAPLEX_CLI};
    command.insert(command.end(), args.begin(), args.end());
    // The caller's descriptor is passed straight through, so the child shares its file offset;
    // this is how a test can see afterwards how far the program read.
    return runFrom(input, command, {});
}

CliResult runCli(const std::vector<std::string>& args, const std::string& input, const std::string& folder)
{
    return runCliBehind({}, args, input, folder);
}

CliResult runCliBehind(const std::vector<std::string>& wrapper, const std::vector<std::string>& args, const std::string& input,
                       const std::string& folder)
{
    std::vector<std::string> command = wrapper;
    command.push_back(CHROMAPLEX_CLI);
    command.insert(command.end(), args.begin(), args.end());
    return runCommand(command, input, folder);
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "cpx_cli_XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace cpx::test
