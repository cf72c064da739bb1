#pragma once

#include "catalogue/gradient_state.h"
#include "codecs/jpeg.h"
#include "codecs/picture_format.h"
#include "image/color.h"
#include "recipe_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cpx::cli {

enum class Action { Run, Batch, Help, Version, List, Info };

// Stands for standard input as INPUT and standard output as OUTPUT.
const std::string standardStream = "-";

struct Options {
    Action action = Action::Run;
    std::optional<std::uint32_t> seed;
    Rgb pen = colors::blue;
    Rgb brush = colors::white;
    bool peaks = true;
    bool wrap = true;
    std::optional<std::string> bufferFile;
    std::optional<std::string> textureFile;
    GradientOption gradient = *parseGradientOption(defaultGradientOption);
    int quality = jpegSaveQuality;
    std::optional<PictureFormat> format; // --format
    std::string input;
    std::string output;
    PictureFormat outputFormat = PictureFormat::Bmp;
    std::vector<Step> steps;
    std::optional<std::string> recipe;
    std::optional<std::string> outputFolder; // --output-dir
    std::optional<int> jobs;
    std::vector<std::string> inputs;         // with --output-dir
    // The options as --name=VALUE, which every run of --output-dir is given again.
    std::vector<std::string> forwarded;
};

// What --output-dir writes without --format.
constexpr PictureFormat batchFormat = defaultPictureFormat;

// The command line's words after the program's name; raises UsageError.
Options parseArguments(const std::vector<std::string>& args);

// The pieces of `text` between the separators.
std::vector<std::string> splitOn(std::string_view text, char separator);
// The whole number the text is, all of it.
std::optional<int> wholeNumber(std::string_view text);

} // namespace cpx::cli
