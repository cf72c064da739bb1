/*
 * Runs this same program once per INPUT as child processes, a limited number at a time. runBatch
 * works out every output name first and refuses two INPUTs that share one, makes the output
 * folder, then starts runs with startRun up to the limit and polls their standard-error pipes,
 * gathering the text as it arrives. When a pipe ends, finishRun reaps the child and prints its
 * messages tagged with its INPUT. The result is the highest exit status seen, with runs that could
 * not start counting as Failed.
 */
#include "batch.h"

#include "cli.h"
#include "failures.h"
#include "options.h"
#include "output_names.h"

#include "parallel/cpu_count.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cpx::cli {

namespace {

// pid and errors stay -1 until startRun succeeds.
struct BatchRun {
    std::string input;
    pid_t pid = -1;
    int errors = -1; // the read end of its standard error
    std::string errorText;
};

// Starts this program on one INPUT, its standard error into a pipe.
void startRun(const Options& options, BatchRun& run, const std::string& output, char** environment)
{
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of other children started later; the copy made onto
    // STDERR_FILENO by dup2 does not carry the flag, so only this child inherits the write end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw RunFailure{run.input + ": cannot start a run: " + std::strerror(errno)};
    // The child gets the forwarded options, then "--" so that an INPUT beginning with '-' is still
    // read as a file, then the INPUT and its output.
    std::vector<std::string> args{programName};
    args.insert(args.end(), options.forwarded.begin(), options.forwarded.end());
    args.insert(args.end(), {"--", run.input, output});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    // /proc/self/exe starts the same executable as the one running, whatever name it was called
    // by.
    const int failed = ::posix_spawn(&run.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        throw RunFailure{run.input + ": cannot start a run: " + std::strerror(failed)};
    }
    run.errors = pipeEnds[0];
}

// Waits for a run whose messages have all been read, prints them naming its INPUT, and gives
// its exit status.
int finishRun(BatchRun& run)
{
    ::close(run.errors);
    int status = 0;
    // Retried while a signal interrupts the wait, so the child is always reaped.
    while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string head = std::string(programName) + ": ";
    std::string_view text = run.errorText;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        // With programName "prog" and INPUT "a.png", "prog: bad size" becomes "prog: a.png: bad
        // size", while a line already naming a.png or not starting with "prog: " is printed
        // unchanged; a last line without a newline is still printed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.rfind(head, 0) == 0 && line.rfind(head + run.input + ":", 0) != 0)
            line = head + run.input + ": " + line.substr(head.size());
        std::cerr << line << "\n";
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::cerr << head << run.input << ": stopped by signal " << WTERMSIG(status) << "\n";
    return Failed;
}

// The environment of the runs: unless CHROMAPLEX_THREADS says otherwise, the processors are
// shared among the runs at a time.
std::vector<std::string> batchEnvironment(int runsAtATime)
{
    std::vector<std::string> environment;
    bool threadsSet = false;
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
        threadsSet = threadsSet || environment.back().rfind("CHROMAPLEX_THREADS=", 0) == 0;
    }
    if (!threadsSet)
        environment.push_back("CHROMAPLEX_THREADS=" + std::to_string(std::max(1, parallel::availableCpuCount() / runsAtATime)));
    return environment;
}

} // namespace

int runBatch(const Options& options)
{
    std::vector<std::string> outputs;
    for (const std::string& input : options.inputs) {
        outputs.push_back(batchOutputFor(options, input));
        // Each new output is compared with all earlier ones, so the message names both INPUTs of a
        // clash before any run starts.
        for (std::size_t i = 0; i + 1 < outputs.size(); ++i)
            if (outputs[i] == outputs.back())
                throw UsageError{"INPUTs " + options.inputs[i] + " and " + input + " would both write " + outputs.back()};
    }
    at(*options.outputFolder, [&] {
        std::error_code error;
        std::filesystem::create_directories(*options.outputFolder, error);
        if (error)
            throw Error("cannot make the folder: " + error.message());
    });

    const int runsAtATime = std::min(options.jobs.value_or(parallel::availableCpuCount()), static_cast<int>(options.inputs.size()));
    std::vector<std::string> environmentText = batchEnvironment(runsAtATime);
    std::vector<char*> environment;
    for (std::string& entry : environmentText)
        environment.push_back(entry.data());
    environment.push_back(nullptr);

    int worst = Done;
    std::vector<BatchRun> running;
    std::size_t next = 0;
    while (next < options.inputs.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < runsAtATime && next < options.inputs.size()) {
            BatchRun run{options.inputs[next], -1, -1, {}};
            try {
                startRun(options, run, outputs[next], environment.data());
                running.push_back(std::move(run));
            } catch (const RunFailure& failure) {
                std::cerr << programName << ": " << failure.message << "\n";
                worst = std::max(worst, static_cast<int>(Failed));
            }
            ++next;
        }
        // If every remaining INPUT failed to start, the outer loop's condition ends the batch.
        if (running.empty())
            continue;
        std::vector<pollfd> polls;
        for (const BatchRun& run : running)
            polls.push_back({run.errors, POLLIN, 0});
        // Blocks without a timeout until some pipe has data or reaches end of file; an interrupted
        // poll leaves every revents at 0, so the loop below does nothing and polling resumes.
        if (::poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR)
            throw RunFailure{std::string("cannot wait for the runs: ") + std::strerror(errno)};
        // Walked from the back so erasing a finished run does not shift the runs not yet visited;
        // polls and running share indices.
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0)
                continue;
            // One read per ready pipe per pass; anything more is picked up by the next poll.
            char chunk[4096];
            const ssize_t got = ::read(running[i].errors, chunk, sizeof chunk);
            if (got > 0) {
                running[i].errorText.append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                worst = std::max(worst, finishRun(running[i]));
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    return worst;
}

} // namespace cpx::cli
