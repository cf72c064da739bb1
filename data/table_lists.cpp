// Writes the lists that installed files hold (the menu entry's MIME types, the description's and
// manual pages' format names, the completions' file patterns, the manual page's list of steps)
// as a CMake script that sets one variable a list, so that they are made from the engine's
// tables. Usage: table_lists OUTPUT
#include "codecs/picture_format.h"
#include "recipe/step_kinds.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace cpx;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string stepList = stepManualText();
    std::vector<std::string_view> others; // written extensions but the default's
    for (const PictureFormatRow& row : pictureFormats())
        if (row.format != defaultPictureFormat)
            others.push_back(row.writtenExtension());
    const std::pair<const char*, std::string> lists[] = {
        {"CHROMAPLEX_PICTURE_MIME_TYPES", joined(pictureMimeTypes(), "", ";", "")},
        {"CHROMAPLEX_PICTURE_TITLES", oneOf(pictureFormatTitles())},
        {"CHROMAPLEX_PICTURE_GLOBS", joined(pictureExtensions(), "*.", "", " | ")},
        {"CHROMAPLEX_PICTURE_FORMAT_NAMES", joined(pictureFormatNames(), "", "", " ")},
        {"CHROMAPLEX_PICTURE_FORMAT_CHOICES", joined(pictureFormatNames(), "", "", "|")},
        {"CHROMAPLEX_DEFAULT_PICTURE_EXTENSION", std::string(pictureFormatRow(defaultPictureFormat).writtenExtension())},
        // roff: .BR .jpg ", " .png
        {"CHROMAPLEX_OTHER_PICTURE_EXTENSIONS", joined(others, ".", "", " \", \" ")},
        // The template's line holds the list, whose last line break is the line's own.
        {"CHROMAPLEX_STEP_LIST", stepList.substr(0, stepList.size() - 1)},
    };
    std::ofstream out(argv[1]);
    for (const auto& [name, value] : lists)
        out << "set(" << name << " [=[" << value << "]=])\n";
    return out.good() ? 0 : 1;
}
