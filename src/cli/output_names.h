#pragma once

#include "codecs/picture_format.h"

#include <optional>
#include <string>

namespace cpx::cli {

struct Options;

// The format OUTPUT's name gives by its extension, as the file reader takes it; a name that is
// nothing but the extension (".png") gives none.
std::optional<PictureFormat> formatByName(const std::string& path);

// OUTPUT's format: by its name, which --format (`chosen`) must agree with; standard output
// takes --format's. Raises UsageError.
PictureFormat outputFormatFor(const std::string& path, std::optional<PictureFormat> chosen);

// DIR/NAME.bmp for INPUT's file name NAME.EXT (black:WxH gives black-WxH), in the format of
// the options. Raises UsageError.
std::string batchOutputFor(const Options& options, const std::string& input);

} // namespace cpx::cli
