#pragma once

namespace cpx::cli {

// Exit statuses of chromaplex-cli.
enum ExitStatus { Done = 0, Failed = 1, Usage = 2 };

int run(int argc, char** argv);

} // namespace cpx::cli
