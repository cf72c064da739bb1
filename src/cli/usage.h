#pragma once

#include <string>

namespace cpx::cli {

// What --help prints.
std::string usageText();

} // namespace cpx::cli
