#pragma once

#include "error.h"

#include <new>
#include <string>

namespace cpx::cli {

inline const char* const programName = "chromaplex-cli";

// A usage error: one line, then a pointer to --help.
struct UsageError {
    std::string message;
};

// A failure once the run has started: the message names the file or the step.
struct RunFailure {
    std::string message;
};

// How a stage's file errors are told: by their own message, which names the file, or after
// the stage's place as well (a step reading a FILE).
enum class FileErrors { AsTheyAre, AtPlace };

// Runs one stage of the work; its failures name the place: a file or a step.
template <typename Work>
auto at(const std::string& place, Work&& work, FileErrors fileErrors = FileErrors::AsTheyAre) -> decltype(work())
{
    try {
        return work();
    } catch (const ConversionError& error) {
        throw UsageError{place + ": " + error.what()};
    } catch (const FileError& error) {
        throw RunFailure{fileErrors == FileErrors::AtPlace ? place + ": " + error.what() : error.what()};
    } catch (const Error& error) {
        throw RunFailure{place + ": " + error.what()};
    } catch (const std::bad_alloc&) {
        throw RunFailure{place + ": Out of memory"};
    }
}

} // namespace cpx::cli
