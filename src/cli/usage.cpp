/*
 * Builds the --help text. Fixed text pieces are joined with entries made from the picture format
 * table, the step table and the batch format. usageEntry pads each generated entry's label to a
 * column and wraps its words to 88 characters, so those entries follow the tables without manual
 * reflow.
 */
#include "usage.h"

#include "options.h"

#include "codecs/picture_format.h"
#include "recipe/step_kinds.h"

#include <sstream>
#include <string_view>
#include <vector>

namespace cpx::cli {

namespace {

// The usage text; the list of the editor's actions and the lines that name picture formats are
// made from their tables (see usageText()).
const char* const usageHead =
    "usage: chromaplex-cli [OPTIONS] INPUT OUTPUT [STEP ...]\n"
    "       chromaplex-cli [OPTIONS] --recipe FILE INPUT OUTPUT\n"
    "       chromaplex-cli [OPTIONS] --recipe FILE --output-dir DIR INPUT ...\n"
    "       chromaplex-cli --info FILE | --list | --help | --version\n"
    "\n";
// Ends with a colon because stepHelpText's list of editor actions follows it directly.
const char* const usageSteps =
    "STEP    NAME or NAME=ARG,ARG,... (NAME is an effect name or ID; see --list), or one of\n"
    "        the editor's actions (colours RRGGBB, BUTTON left or right, X and Y pixels):\n";

// The usage after the list of the editor's actions, which their table gives.
const char* const usageOptions =
    "\n"
    "options (--name VALUE or --name=VALUE; -- ends the options):\n"
    "  --seed N            start the random generator from N (also every reseed)\n"
    "  --pen RRGGBB        pen colour (default 0000FF)\n"
    "  --brush RRGGBB      brush colour (default FFFFFF)\n"
    "  --peaks on|off      sine waves by peaks or by wavelength (default on)\n"
    "  --wrap on|off       sine waves wrap around (default on)\n"
    "  --gradient STYLE[,RRGGBB,RRGGBB[,ANGLE]]\n"
    "                      the designed gradient (default VertCenter,800080,00FFFF,45)\n"
    "  --buffer FILE       fill the Buffer from a picture file\n"
    "  --texture FILE      the texture of map-texture\n"
    "  --quality N         JPEG quality from 1 to 100 (default 90, as the editor saves)\n";
// Kept apart from usageOptions so the generated --format entry sits between them.
const char* const usageRecipe =
    "  --recipe FILE       run the steps of a recipe file: one STEP a line, # starts a\n"
    "                      comment line; FILEs in it are found beside it\n";
// Starts at --jobs, after the generated --output-dir entry.
const char* const usageTail =
    "  --jobs N            with --output-dir, run at most N at a time (default: one for\n"
    "                      each processor)\n"
    "  --info FILE         print the picture's size, the bits a pixel takes in the file and\n"
    "                      its seam score, one 'key: value' a line. The seam score is 0\n"
    "                      when nothing marks the wrap seams out, larger the worse: for\n"
    "                      each seam, how far its step (the difference across it), its band\n"
    "                      (the steps beside it) and its fold (mirror likeness of the lines\n"
    "                      on either side) lie outside the 5th to 95th percentile of the\n"
    "                      same at the inner boundaries, in units of their median, added up;\n"
    "                      a flat picture scores 0\n"
    "  --list              list every effect with its group, ARGs, start values and ranges\n"
    "  --help, -h          show this text\n"
    "  --version           show the version\n"
    "\n"
    "exit status: 0 done; 1 a file could not be read or written, or a step failed;\n"
    "2 a usage error. OUTPUT is written only when every step succeeded. With --output-dir,\n"
    "the worst status of the runs.\n";

// The text of a usage entry after its label, wrapped to the usage's width with every line
// after the first indented as far as the text starts.
std::string usageEntry(const std::string& label, std::size_t indent, const std::string& text)
{
    // Counted over the whole line, indent included.
    constexpr std::size_t width = 88;
    // The label is padded out to the indent: '  --format F' (12 characters) gets 10 spaces to
    // reach column 22.
    std::string entry = label + std::string(indent - label.size(), ' ');
    // Where the current line starts in entry, so entry.size() - lineStart is that line's length so
    // far.
    std::size_t lineStart = 0;
    bool lineEmpty = true;
    std::istringstream words(text);
    // Reading with >> splits on any whitespace, so line breaks or runs of spaces in text collapse
    // into single spaces.
    for (std::string word; words >> word;) {
        // A break happens only after a line has a word, so a word longer than the width still goes
        // on a line of its own instead of looping.
        if (!lineEmpty && entry.size() - lineStart + 1 + word.size() > width) {
            entry += "\n";
            lineStart = entry.size();
            entry += std::string(indent, ' ');
            lineEmpty = true;
        }
        entry += (lineEmpty ? "" : " ") + word;
        lineEmpty = false;
    }
    return entry + "\n";
}

} // namespace

std::string usageText()
{
    std::string output;
    // The first format's extensions are followed by ' writes ' and its written name; later formats
    // get just a space, and commas join them.
    for (std::size_t i = 0; i < pictureFormats().size(); ++i) {
        const PictureFormatRow& row = pictureFormats()[i];
        output += (i > 0 ? ", " : "") + oneOf(row.extensions, ".") + (i > 0 ? " " : " writes ") + std::string(row.writtenAs);
    }
    const PictureFormatRow& batch = pictureFormatRow(batchFormat);
    std::vector<std::string_view> otherExtensions;
    // Every other format's written extension is listed in parentheses in the --output-dir entry.
    for (const PictureFormatRow& row : pictureFormats())
        if (row.format != batchFormat)
            otherExtensions.push_back(row.writtenExtension());
    // The order here is the order printed: head, INPUT, OUTPUT, steps, options, --format,
    // --recipe, --output-dir, then the tail.
    return usageHead + usageEntry("INPUT", 8, "a " + oneOf(pictureFormatTitles()) + " file, black:WxH, or - to read the picture from standard input") +
           usageEntry("OUTPUT", 8, output + "; - writes to standard output in the --format given") + usageSteps + stepHelpText() +
           usageOptions + usageEntry("  --format F", 22,
                      oneOf(pictureFormatNames()) + ": the format of OUTPUT; needed when OUTPUT is -; with --output-dir the format of every output (default " +
                          std::string(batch.name) + ")") +
           usageRecipe +
           usageEntry("  --output-dir DIR", 22,
                      "run the recipe on every INPUT, each in a process of its own, writing DIR/NAME." + std::string(batch.writtenExtension()) + " (" +
                          joined(otherExtensions, ".", "", ", ") + ") for INPUT's file NAME.EXT") +
           usageTail;
}

} // namespace cpx::cli
