#include "../support/pipe_watchdog.h"
#include "cli_runner.h"
#include "codecs/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace cpx;
using test::runCli;

namespace {

constexpr uid_t nobody = 65534;

// Runs the command line as an ordinary user: the user itself when the tests do not run as root,
// otherwise nobody (whom permissions and process limits hold back, as they do not hold root),
// from a copy of the program in a folder nobody can reach, since the build may lie in root's
// home. The copy is the same sanitizer build: nobody gets a home of its own and the
// sanitizers' suppression files where it can read them.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        if (::chmod(m_folder.path("").c_str(), 0755) != 0)
            ADD_FAILURE() << "cannot open " << m_folder.path("") << " to nobody";
        m_program = m_folder.path("chromaplex-cli");
        std::filesystem::copy_file(CHROMAPLEX_CLI, m_program);
        m_home = m_folder.path("home");
        std::filesystem::create_directory(m_home);
        if (::chown(m_home.c_str(), nobody, nobody) != 0)
            ADD_FAILURE() << "cannot give " << m_home << " to nobody";
        m_wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                     "env", "HOME=" + m_home, "TMPDIR=" + m_home};
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* options = std::getenv(name))
                m_wrapper.push_back(std::string(name) + "=" + readableOptions(name, options));
        const auto probe = run({}, {"--version"});
        if (probe.status != 0)
            ADD_FAILURE() << "root cannot run chromaplex-cli as nobody: " << probe.err;
    }

    // Runs the program with the arguments behind `behind` (prlimit ..., env ...), as the user.
    test::CliResult run(const std::vector<std::string>& behind, const std::vector<std::string>& args) const
    {
        std::vector<std::string> command = m_wrapper;
        command.insert(command.end(), behind.begin(), behind.end());
        command.push_back(m_program);
        command.insert(command.end(), args.begin(), args.end());
        return test::runCommand(command, {}, m_home);
    }

private:
    // The options with each suppression file copied where nobody can read it.
    std::string readableOptions(const std::string& name, const std::string& options) const
    {
        std::string readable;
        std::size_t start = 0;
        while (start <= options.size()) {
            std::size_t end = options.find(':', start);
            if (end == std::string::npos)
                end = options.size();
            std::string option = options.substr(start, end - start);
            const std::string key = "suppressions=";
            if (option.starts_with(key)) {
                const std::string copy = m_folder.path(name + ".supp");
                std::filesystem::copy_file(option.substr(key.size()), copy);
                option = key + copy;
            }
            readable += (readable.empty() ? "" : ":") + option;
            start = end + 1;
        }
        return readable;
    }

    test::TempFolder m_folder;
    std::string m_program = CHROMAPLEX_CLI;
    std::string m_home;
    std::vector<std::string> m_wrapper;
};

// A folder an ordinary user owns.
void handOver(const test::TempFolder& folder)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.path("").c_str(), nobody, nobody), 0);
    }
}

Bitmap textured(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255));
    return picture;
}

} // namespace

TEST(CliFiles, WhenNoThreadCanStartTheCallingThreadDoesTheWork)
{
    const OrdinaryUser user;
    test::TempFolder folder;
    handOver(folder);
    writePictureFile(folder.path("in.bmp"), textured(700, 500), PictureFormat::Bmp);
    const std::vector<std::string> steps = {"gaussian-blur=3", "twist", "soften-more", "resize-smooth=900,640"};
    std::vector<std::string> args = {folder.path("in.bmp"), folder.path("many.bmp")};
    args.insert(args.end(), steps.begin(), steps.end());
    const auto many = runCli(args);
    ASSERT_EQ(many.status, 0) << many.err;

    // One process for the user: no thread can start. The leak check at exit, which needs one,
    // is left out.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    args[1] = folder.path("one.bmp");
    const auto one = user.run({"prlimit", "--nproc=1", "env", "CHROMAPLEX_THREADS=8",
                               std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0"},
                              args);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(readWholeFile(folder.path("one.bmp")), readWholeFile(folder.path("many.bmp")));
}

TEST(CliFiles, APipeOrDeviceIsRefusedWithoutWaiting)
{
    test::TempFolder folder;
    const std::string pipe = folder.path("in.bmp");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string refusal = "chromaplex-cli: Cannot read file " + pipe + ": Not a regular file (a named pipe)\n";
    const std::vector<std::vector<std::string>> runs = {
        {pipe, folder.path("out.bmp")},
        {"--buffer", pipe, "black:4x4", folder.path("out.bmp")},
        {"--texture", pipe, "black:4x4", folder.path("out.bmp")},
        {"--recipe", pipe, "black:4x4", folder.path("out.bmp")},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        test::PipeWatchdog watchdog(pipe);
        const auto result = runCli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, refusal);
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.bmp")));
    }
    std::filesystem::create_symlink("/dev/zero", folder.path("zero.bmp"));
    for (const std::vector<std::string>& args : {std::vector<std::string>{folder.path("zero.bmp"), folder.path("out.bmp")},
                                                 {"--recipe", folder.path("zero.bmp"), "black:4x4", folder.path("out.bmp")}}) {
        const auto result = runCli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "chromaplex-cli: Cannot read file " + folder.path("zero.bmp") + ": Not a regular file (a device)\n");
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.bmp")));
    }
}

namespace {

std::vector<std::string> namesIn(const test::TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(CliFiles, AnOrdinaryUserCannotReplaceAReadOnlyFileButWritesInPlaceInAReadOnlyFolder)
{
    const OrdinaryUser user;
    test::TempFolder folder;
    handOver(folder);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    const auto put = [&](const std::string& name, mode_t mode) {
        writeFileAtomically(folder.path(name), old);
        ASSERT_EQ(::chmod(folder.path(name).c_str(), mode), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folder.path(name).c_str(), nobody, nobody), 0);
        }
    };
    put("read-only.bmp", 0444);
    put("open.bmp", 0644);

    auto result = user.run({}, {"black:3x2", folder.path("read-only.bmp"), "negative"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: Cannot create file " + folder.path("read-only.bmp") + ": Permission denied\n");
    EXPECT_EQ(readWholeFile(folder.path("read-only.bmp")), old);

    // No temporary file can be made in a read-only folder: the writable file is written where
    // it is, the same file (inode) as before.
    struct stat before {};
    ASSERT_EQ(::stat(folder.path("open.bmp").c_str(), &before), 0);
    ASSERT_EQ(::chmod(folder.path("").c_str(), 0555), 0);
    // Written where it is, a file too large fails before the old one is touched.
    result = user.run({"prlimit", "--fsize=10000"}, {"black:200x200", folder.path("open.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: Cannot write file " + folder.path("open.bmp") + ": File too large\n");
    EXPECT_EQ(readWholeFile(folder.path("open.bmp")), old);

    result = user.run({}, {"black:3x2", folder.path("open.bmp"), "negative"});
    EXPECT_EQ(result.status, 0) << result.err;
    result = user.run({}, {"black:3x2", folder.path("new.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: Cannot create file " + folder.path("new.bmp") + ": Permission denied\n");
    ASSERT_EQ(::chmod(folder.path("").c_str(), 0755), 0);
    Bitmap white(3, 2);
    white.fill(colors::white);
    EXPECT_EQ(readPictureFile(folder.path("open.bmp")), white);
    struct stat after {};
    ASSERT_EQ(::stat(folder.path("open.bmp").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"open.bmp", "read-only.bmp"}));
}

TEST(CliFiles, AFileGrowingPastTheSizeLimitFailsAndLeavesNothingBehind)
{
    // The limit holds for root too. Without handling, SIGXFSZ ends the program and leaves the
    // temporary file.
    test::TempFolder folder;
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    writeFileAtomically(folder.path("keep.bmp"), old);
    const auto result = test::runCliBehind({"prlimit", "--fsize=10000"}, {"black:200x200", folder.path("keep.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: Cannot write file " + folder.path("keep.bmp") + ": File too large\n");
    EXPECT_EQ(readWholeFile(folder.path("keep.bmp")), old);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"keep.bmp"}));
}
