/*
 * Derives output formats and output paths. formatByName reads a format from a path's extension;
 * outputFormatFor checks it against --format, and standard output relies on --format alone;
 * batchOutputFor builds each --output-dir path from an INPUT's name and the batch format.
 */
#include "output_names.h"

#include "failures.h"
#include "options.h"

#include "codecs/picture_file.h"

#include <filesystem>

namespace cpx::cli {

namespace {

std::string formatName(PictureFormat format)
{
    return std::string(pictureFormatRow(format).name);
}

} // namespace

std::optional<PictureFormat> formatByName(const std::string& path)
{
    const std::string extension = pictureExtensionOf(path);
    // Counting one character for the dot, a path no longer than its extension has no name before
    // it and yields no format.
    if (extension.size() + 1 >= path.size())
        return std::nullopt;
    const PictureFormatRow* row = pictureFormatWithExtension(extension);
    return row ? std::optional(row->format) : std::nullopt;
}

PictureFormat outputFormatFor(const std::string& path, std::optional<PictureFormat> chosen)
{
    if (path == standardStream) {
        if (!chosen)
            throw UsageError{"OUTPUT - (standard output) needs --format " + joined(pictureFormatNames(), "", "", "|")};
        return *chosen;
    }
    std::optional<PictureFormat> named = formatByName(path);
    if (!named)
        throw UsageError{"OUTPUT must end in " + oneOf(pictureExtensions(), ".") + ": " + path};
    // When both are given they must name the same format; neither overrides the other.
    if (chosen && *chosen != *named)
        throw UsageError{"--format " + formatName(*chosen) + " does not match the OUTPUT name " + path};
    return *named;
}

std::string batchOutputFor(const Options& options, const std::string& input)
{
    if (input == standardStream)
        throw UsageError{"with --output-dir every INPUT is a file or black:WxH, not - (standard input)"};
    // black:640x480 becomes black-640x480; a file path keeps its stem, so 'dir/photo.jpg' becomes
    // 'photo'. A path with no stem is refused below.
    const std::string name = input.rfind("black:", 0) == 0 ? "black-" + input.substr(6) : std::filesystem::path(input).stem().string();
    if (name.empty())
        throw UsageError{"INPUT names no file: " + input};
    const std::string extension = "." + std::string(pictureFormatRow(options.outputFormat).writtenExtension());
    return (std::filesystem::path(*options.outputFolder) / (name + extension)).string();
}

} // namespace cpx::cli
