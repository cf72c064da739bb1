#include "../support/pipe_watchdog.h"
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace cpx;
using test::runCli;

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
    const auto result = runCli({folder.path("zero.bmp"), folder.path("out.bmp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "chromaplex-cli: Cannot read file " + folder.path("zero.bmp") + ": Not a regular file (a device)\n");
}
