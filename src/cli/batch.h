#pragma once

namespace cpx::cli {

struct Options;

// --output-dir: one run of this program for each INPUT, at most --jobs at a time; the worst
// exit status of the runs.
int runBatch(const Options& options);

} // namespace cpx::cli
