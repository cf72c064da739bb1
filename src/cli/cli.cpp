#include "cli.h"
#include "did_you_mean.h"

#include "catalogue/catalogue.h"
#include "catalogue/gradient_state.h"
#include "codecs/byte_source.h"
#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "error.h"
#include "image/picture_limits.h"
#include "image/seam_score.h"
#include "numeric/random.h"
#include "parallel/cpu_count.h"
#include "qt_text.h"
#include "recipe/recipe.h"
#include "recipe/recipe_runner.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cpx::cli {

namespace {

const char* const programName = "chromaplex-cli";

// The usage text; the list of the editor's actions and the lines that name picture formats are
// made from their tables (see usageText()).
const char* const usageHead =
    "usage: chromaplex-cli [OPTIONS] INPUT OUTPUT [STEP ...]\n"
    "       chromaplex-cli [OPTIONS] --recipe FILE INPUT OUTPUT\n"
    "       chromaplex-cli [OPTIONS] --recipe FILE --output-dir DIR INPUT ...\n"
    "       chromaplex-cli --info FILE | --list | --help | --version\n"
    "\n";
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
const char* const usageRecipe =
    "  --recipe FILE       run the steps of a recipe file: one STEP a line, # starts a\n"
    "                      comment line; FILEs in it are found beside it\n";
const char* const usageTail =
    "  --jobs N            with --output-dir, run at most N at a time (default: one for\n"
    "                      each processor)\n"
    "  --info FILE         print the picture's size, the bits a pixel takes in the file and\n"
    "                      its seam score, one 'key: value' a line. The seam score is the\n"
    "                      mean absolute channel difference across the wrap seams (last\n"
    "                      column against first, last row against first) over the mean\n"
    "                      absolute difference between neighbouring columns and rows inside:\n"
    "                      1 means the seams are as smooth as the inside, near 0 that none\n"
    "                      can be seen; a flat picture scores 0\n"
    "  --list              list every effect with its group, ARGs, start values and ranges\n"
    "  --help, -h          show this text\n"
    "  --version           show the version\n"
    "\n"
    "exit status: 0 done; 1 a file could not be read or written, or a step failed;\n"
    "2 a usage error. OUTPUT is written only when every step succeeded. With --output-dir,\n"
    "the worst status of the runs.\n";

// What --output-dir writes without --format.
constexpr PictureFormat batchFormat = defaultPictureFormat;

// The text of a usage entry after its label, wrapped to the usage's width with every line
// after the first indented as far as the text starts.
std::string usageEntry(const std::string& label, std::size_t indent, const std::string& text)
{
    constexpr std::size_t width = 88;
    std::string entry = label + std::string(indent - label.size(), ' ');
    std::size_t lineStart = 0;
    bool lineEmpty = true;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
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

std::string usageText()
{
    std::string output;
    for (std::size_t i = 0; i < pictureFormats().size(); ++i) {
        const PictureFormatRow& row = pictureFormats()[i];
        output += (i > 0 ? ", " : "") + oneOf(row.extensions, ".") + (i > 0 ? " " : " writes ") + std::string(row.writtenAs);
    }
    const PictureFormatRow& batch = pictureFormatRow(batchFormat);
    std::vector<std::string_view> otherExtensions;
    for (const PictureFormatRow& row : pictureFormats())
        if (row.format != batchFormat)
            otherExtensions.push_back(row.writtenExtension());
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

// A usage error: one line, then a pointer to --help.
struct UsageError {
    std::string message;
};

// A failure once the run has started: the message names the file or the step.
struct RunFailure {
    std::string message;
};

struct Step {
    std::string label;  // where it was given, for messages: "step 2 (twist=0)", "look.txt:5"
    ParsedStep parsed;
    std::string folder; // where its relative FILEs are; empty for the working folder
};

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

struct OptionRow {
    const char* name;
    bool takesValue;
};

const OptionRow optionRows[] = {
    {"--seed", true},    {"--pen", true},     {"--brush", true},   {"--peaks", true},  {"--wrap", true},
    {"--gradient", true}, {"--buffer", true}, {"--texture", true}, {"--quality", true}, {"--format", true},
    {"--info", true},    {"--recipe", true},  {"--output-dir", true}, {"--jobs", true},
    {"--list", false},   {"--help", false},   {"--version", false},
};

std::vector<std::string> splitOn(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

Rgb colorOption(std::string_view option, std::string_view text)
{
    std::optional<Rgb> color = colorFromHex(text);
    if (!color)
        throw UsageError{std::string(option) + " needs a colour RRGGBB, not '" + std::string(text) + "'"};
    return *color;
}

bool onOff(std::string_view option, std::string_view text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    throw UsageError{std::string(option) + " takes on or off, not '" + std::string(text) + "'"};
}

std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The format OUTPUT's name gives by its extension, as the file reader takes it; a name that is
// nothing but the extension (".png") gives none.
std::optional<PictureFormat> formatByName(const std::string& path)
{
    const std::string extension = pictureExtensionOf(path);
    if (extension.size() + 1 >= path.size())
        return std::nullopt;
    const PictureFormatRow* row = pictureFormatWithExtension(extension);
    return row ? std::optional(row->format) : std::nullopt;
}

std::string formatName(PictureFormat format)
{
    return std::string(pictureFormatRow(format).name);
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
    if (chosen && *chosen != *named)
        throw UsageError{"--format " + formatName(*chosen) + " does not match the OUTPUT name " + path};
    return *named;
}

std::vector<std::string> optionNames()
{
    std::vector<std::string> names;
    for (const OptionRow& row : optionRows)
        names.emplace_back(row.name);
    return names;
}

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

// The step read; one that cannot run as written is a usage error, before anything runs.
ParsedStep parsedStep(const StepText& step)
{
    try {
        return parseStep(step);
    } catch (const UnknownStepError& error) {
        throw UsageError{error.what() + didYouMean(step.name, stepNames())};
    } catch (const StepSyntaxError& error) {
        throw UsageError{error.what()};
    }
}

// Recipes larger than this are no recipes.
constexpr std::uint64_t maxRecipeBytes = std::uint64_t{16} << 20;

// The steps of a recipe file, each checked; a problem names the file and the line.
std::vector<Step> recipeSteps(const std::string& path)
{
    // Taken as picture files are: a named pipe or a device is refused before it is read.
    FileSource file(path);
    if (file.size() > maxRecipeBytes)
        throw Error("a recipe of more than 16 MiB is not read");
    const std::span<const std::uint8_t> bytes = file.fetch(0, static_cast<std::size_t>(file.size()));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A NUL would end a FILE's name early where the system takes it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw UsageError{path + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
                         ": the line holds a NUL byte; a recipe is plain text"};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::vector<Step> steps;
    for (const RecipeLine& line : recipeLines(text)) {
        const std::string label = path + ":" + std::to_string(line.number);
        try {
            steps.push_back({label, parsedStep(splitStep(line.step)), folder});
        } catch (const UsageError& error) {
            throw UsageError{label + ": " + error.message};
        }
    }
    return steps;
}

// Sets one option from its value; an option without a value is an action.
void setOption(Options& options, const std::string& name, const std::string& text)
{
    if (name == "--seed") {
        unsigned long long seed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || seed > 0xFFFFFFFFull)
            throw UsageError{"--seed needs a whole number from 0 to 4294967295, not '" + text + "'"};
        options.seed = static_cast<std::uint32_t>(seed);
    } else if (name == "--pen") {
        options.pen = colorOption(name, text);
    } else if (name == "--brush") {
        options.brush = colorOption(name, text);
    } else if (name == "--peaks") {
        options.peaks = onOff(name, text);
    } else if (name == "--wrap") {
        options.wrap = onOff(name, text);
    } else if (name == "--gradient") {
        std::optional<GradientOption> gradient = parseGradientOption(text);
        if (!gradient)
            throw UsageError{"--gradient takes STYLE[,RRGGBB,RRGGBB[,ANGLE]], not '" + text + "'"};
        options.gradient = *gradient;
    } else if (name == "--buffer" || name == "--texture" || name == "--recipe") {
        if (text == standardStream)
            throw UsageError{"only INPUT can be - (standard input), not " + name};
        (name == "--buffer" ? options.bufferFile : name == "--texture" ? options.textureFile : options.recipe) = text;
    } else if (name == "--output-dir") {
        if (text.empty())
            throw UsageError{"--output-dir needs a folder"};
        options.outputFolder = text;
    } else if (name == "--jobs") {
        std::optional<int> jobs = wholeNumber(text);
        if (!jobs || *jobs < 1 || *jobs > 1024)
            throw UsageError{"--jobs needs a whole number from 1 to 1024, not '" + text + "'"};
        options.jobs = *jobs;
    } else if (name == "--quality") {
        std::optional<int> quality = wholeNumber(text);
        if (!quality || *quality < 1 || *quality > 100)
            throw UsageError{"--quality needs a whole number from 1 to 100, not '" + text + "'"};
        options.quality = *quality;
    } else if (name == "--info") {
        options.action = Action::Info;
        options.input = text;
    } else if (name == "--format") {
        const PictureFormatRow* row = pictureFormatCalled(text);
        if (!row)
            throw UsageError{"--format takes " + oneOf(pictureFormatNames()) + ", not '" + text + "'"};
        options.format = row->format;
    }
}

Options parseArguments(const std::vector<std::string>& args)
{
    Options options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        std::string name = arg == "-h" ? "--help" : arg.substr(0, equals);
        auto known = std::find_if(std::begin(optionRows), std::end(optionRows), [&](const OptionRow& row) { return name == row.name; });
        if (known == std::end(optionRows))
            throw UsageError{"unknown option '" + name + "'" + didYouMean(name, optionNames())};
        if (!known->takesValue) {
            if (equals != std::string::npos)
                throw UsageError{"option '" + name + "' takes no value"};
            options.action = name == "--help" ? Action::Help : name == "--version" ? Action::Version : Action::List;
            return options;
        }
        if (equals == std::string::npos && i + 1 >= args.size())
            throw UsageError{"option '" + name + "' needs a value"};
        const std::string value = equals != std::string::npos ? arg.substr(equals + 1) : args[++i];
        setOption(options, name, value);
        if (name != "--output-dir" && name != "--jobs" && name != "--info")
            options.forwarded.push_back(name + "=" + value);
    }
    if (options.action == Action::Info) {
        if (!positional.empty())
            throw UsageError{"--info takes one FILE and nothing else: '" + positional[0] + "'"};
        return options;
    }
    if (options.outputFolder) {
        if (!options.recipe)
            throw UsageError{"--output-dir runs a recipe: give --recipe FILE"};
        if (positional.empty())
            throw UsageError{"--output-dir needs at least one INPUT"};
        options.action = Action::Batch;
        options.inputs = positional;
        options.outputFormat = options.format.value_or(batchFormat);
        options.steps = at(*options.recipe, [&] { return recipeSteps(*options.recipe); });
        return options;
    }
    if (options.jobs)
        throw UsageError{"--jobs goes with --output-dir"};
    if (positional.size() < 2)
        throw UsageError{"INPUT and OUTPUT are required"};
    options.input = positional[0];
    options.output = positional[1];
    options.outputFormat = outputFormatFor(options.output, options.format);
    if (options.recipe) {
        if (positional.size() > 2)
            throw UsageError{"with --recipe the steps come from the recipe, not '" + positional[2] + "'"};
        options.steps = at(*options.recipe, [&] { return recipeSteps(*options.recipe); });
        return options;
    }
    for (std::size_t i = 2; i < positional.size(); ++i) {
        options.steps.push_back({"step " + std::to_string(i - 1) + " (" + positional[i] + ")", parsedStep(splitStep(positional[i])), {}});
    }
    return options;
}

// The command line's answers to the editor's dialogs: the steps' ARGs stand in for every
// dialog; warnings are printed and accepted; text is drawn through Qt.
class CliHost : public StepHost {
public:
    std::string stepLabel; // the running step, for warnings

    void warn(const std::string& text) override { std::cerr << programName << ": warning: " << stepLabel << ": " << text << "\n"; }
    Size textExtent(const TextStyle& style, const std::string& text) override { return m_text.extent(style, text); }
    void drawText(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text) override
    {
        m_text.draw(target, x, y, style, text);
    }

private:
    QtText m_text;
};

Bitmap readPicture(const std::string& path)
{
    if (path == standardStream)
        return at("standard input", [] { return decodePicture(readPictureFrom(STDIN_FILENO, "standard input")); });
    return at(path, [&path] { return readPictureFile(path); });
}

Bitmap readInput(const std::string& input)
{
    if (input.rfind("black:", 0) == 0) {
        std::vector<std::string> size = splitOn(std::string_view(input).substr(6), 'x');
        std::optional<int> width = size.size() == 2 ? wholeNumber(size[0]) : std::nullopt;
        std::optional<int> height = size.size() == 2 ? wholeNumber(size[1]) : std::nullopt;
        if (!width || !height || !pictureSizeAllowed(*width, *height))
            throw UsageError{"INPUT black:WxH needs a width and height from 1 to " + std::to_string(maxPictureSide) + " (at most 2^" +
                             std::to_string(std::countr_zero(maxPicturePixels)) + " pixels): " + input};
        return at(input, [&] { return Bitmap(*width, *height); });
    }
    return readPicture(input);
}

void writeOutput(const Options& options, const Bitmap& picture)
{
    if (options.output == standardStream) {
        // Encoded whole first, so that a failure sends nothing.
        at("standard output", [&] {
            writeAllTo(STDOUT_FILENO, "standard output", encodePicture(picture, options.outputFormat, options.quality));
        });
        return;
    }
    // A batch run can be repeated, so a new file is not flushed; a file it replaces is, so that
    // a crash never costs the picture that was there.
    at(options.output, [&] { writePictureFile(options.output, picture, options.outputFormat, Durability::KeepOld, options.quality); });
}

// Written as pictures are, so that a full disk or a closed pipe fails the run with the reason.
void printOut(const std::string& text)
{
    writeAllTo(STDOUT_FILENO, "standard output", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One line per effect: ID, name and ARGs with their start values, then its group and the
// ARGs' ranges.
void printList()
{
    std::ostringstream list;
    auto print = [&list](const std::string& id, const EffectInfo& effect, std::string_view group) {
        const std::string arguments = argumentListing(effect);
        const std::string ranges = rangeListing(effect);
        list << id << ' ' << effect.cliName << (arguments.empty() ? "" : " ") << arguments << "  [" << group << ']'
             << (ranges.empty() ? "" : " ") << ranges << '\n';
    };
    for (const EffectInfo& effect : effectCatalogue())
        print(std::to_string(effect.id), effect, effectGroups()[static_cast<std::size_t>(effect.id / 100 - 1)].label);
    for (const EffectInfo& command : seamlessCommands())
        print("-", command, "Image > Seamless");
    printOut(list.str());
}

// --info: the picture's size, the bits a pixel takes in its file (a black:WxH picture is held
// in 24), and its seam score.
int printInfo(const std::string& input)
{
    Bitmap picture;
    int depth = 24;
    if (input == standardStream) {
        const std::vector<std::uint8_t> file = at("standard input", [] { return readPictureFrom(STDIN_FILENO, "standard input"); });
        picture = at("standard input", [&] { return decodePicture(file); });
        depth = storedBitsPerPixel(file);
    } else {
        picture = readInput(input);
        // The headers lie well inside the first MiB of any file.
        if (input.rfind("black:", 0) != 0)
            depth = storedBitsPerPixel(at(input, [&] { return readWholeFile(input, std::uint64_t{1} << 20); }));
    }
    char score[32];
    std::snprintf(score, sizeof score, "%.4f", seamScore(picture));
    printOut("size: " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + "\n" +
             "depth: " + (depth > 0 ? std::to_string(depth) : "unknown") + "\n" + "seam-score: " + score + "\n");
    return Done;
}

int runOptions(const Options& options)
{
    if (options.seed) {
        randomGenerator().setFixedClock(options.seed);
        randomGenerator().setSeed(*options.seed);
    }
    CliHost host;
    Editor editor(host);
    StepRunner runner(editor, host);
    editor.setPenColor(options.pen);
    editor.setBrushColor(options.brush);
    editor.panel().ckbxPeaks.checked = options.peaks;
    editor.panel().ckbxWrap.checked = options.wrap;
    useGradientOption(editor.gradient(), options.gradient);
    host.gradient = options.gradient;

    editor.loadPicture(readInput(options.input));
    editor.doc().snapshot();

    if (options.bufferFile)
        editor.fillBuffer(readPicture(*options.bufferFile));
    if (options.textureFile)
        host.texture = readPicture(*options.textureFile);

    for (const Step& step : options.steps) {
        host.stepLabel = step.label;
        at(step.label, [&] { runner.run(step.parsed, step.folder); }, FileErrors::AtPlace);
    }
    writeOutput(options, editor.doc().onScreen());
    return Done;
}

// ---------------------------------------------------------------------------------------------
// --output-dir: one run of this program for each INPUT

// DIR/NAME.bmp for INPUT's file name NAME.EXT (black:WxH gives black-WxH).
std::string batchOutputFor(const Options& options, const std::string& input)
{
    if (input == standardStream)
        throw UsageError{"with --output-dir every INPUT is a file or black:WxH, not - (standard input)"};
    const std::string name = input.rfind("black:", 0) == 0 ? "black-" + input.substr(6) : std::filesystem::path(input).stem().string();
    if (name.empty())
        throw UsageError{"INPUT names no file: " + input};
    const std::string extension = "." + std::string(pictureFormatRow(options.outputFormat).writtenExtension());
    return (std::filesystem::path(*options.outputFolder) / (name + extension)).string();
}

struct BatchRun {
    std::string input;
    pid_t pid = -1;
    int errors = -1; // the read end of its standard error
    std::string errorText;
};

// Starts this program on one INPUT, its standard error into a pipe.
void startRun(const Options& options, BatchRun& run, const std::string& output, char** environment)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw RunFailure{run.input + ": cannot start a run: " + std::strerror(errno)};
    std::vector<std::string> args{programName};
    args.insert(args.end(), options.forwarded.begin(), options.forwarded.end());
    args.insert(args.end(), {"--", run.input, output});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const int failed = ::posix_spawn(&run.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        throw RunFailure{run.input + ": cannot start a run: " + std::strerror(failed)};
    }
    run.errors = pipeEnds[0];
}

// Waits for a run whose messages have all been read, prints them naming its INPUT, and gives
// its exit status.
int finishRun(BatchRun& run)
{
    ::close(run.errors);
    int status = 0;
    while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string head = std::string(programName) + ": ";
    std::string_view text = run.errorText;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.rfind(head, 0) == 0 && line.rfind(head + run.input + ":", 0) != 0)
            line = head + run.input + ": " + line.substr(head.size());
        std::cerr << line << "\n";
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::cerr << head << run.input << ": stopped by signal " << WTERMSIG(status) << "\n";
    return Failed;
}

// The environment of the runs: unless CHROMAPLEX_THREADS says otherwise, the processors are
// shared among the runs at a time.
std::vector<std::string> batchEnvironment(int runsAtATime)
{
    std::vector<std::string> environment;
    bool threadsSet = false;
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
        threadsSet = threadsSet || environment.back().rfind("CHROMAPLEX_THREADS=", 0) == 0;
    }
    if (!threadsSet)
        environment.push_back("CHROMAPLEX_THREADS=" + std::to_string(std::max(1, parallel::availableCpuCount() / runsAtATime)));
    return environment;
}

int runBatch(const Options& options)
{
    std::vector<std::string> outputs;
    for (const std::string& input : options.inputs) {
        outputs.push_back(batchOutputFor(options, input));
        for (std::size_t i = 0; i + 1 < outputs.size(); ++i)
            if (outputs[i] == outputs.back())
                throw UsageError{"INPUTs " + options.inputs[i] + " and " + input + " would both write " + outputs.back()};
    }
    at(*options.outputFolder, [&] {
        std::error_code error;
        std::filesystem::create_directories(*options.outputFolder, error);
        if (error)
            throw Error("cannot make the folder: " + error.message());
    });

    const int runsAtATime = std::min(options.jobs.value_or(parallel::availableCpuCount()), static_cast<int>(options.inputs.size()));
    std::vector<std::string> environmentText = batchEnvironment(runsAtATime);
    std::vector<char*> environment;
    for (std::string& entry : environmentText)
        environment.push_back(entry.data());
    environment.push_back(nullptr);

    int worst = Done;
    std::vector<BatchRun> running;
    std::size_t next = 0;
    while (next < options.inputs.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < runsAtATime && next < options.inputs.size()) {
            BatchRun run{options.inputs[next], -1, -1, {}};
            try {
                startRun(options, run, outputs[next], environment.data());
                running.push_back(std::move(run));
            } catch (const RunFailure& failure) {
                std::cerr << programName << ": " << failure.message << "\n";
                worst = std::max(worst, static_cast<int>(Failed));
            }
            ++next;
        }
        if (running.empty())
            continue;
        std::vector<pollfd> polls;
        for (const BatchRun& run : running)
            polls.push_back({run.errors, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR)
            throw RunFailure{std::string("cannot wait for the runs: ") + std::strerror(errno)};
        for (std::size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t got = ::read(running[i].errors, chunk, sizeof chunk);
            if (got > 0) {
                running[i].errorText.append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                worst = std::max(worst, finishRun(running[i]));
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    return worst;
}

} // namespace

int run(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        Options options = parseArguments(args);
        switch (options.action) {
        case Action::Help:
            printOut(usageText());
            return Done;
        case Action::Version:
            printOut(std::string(programName) + " " + CHROMAPLEX_VERSION + "\n");
            return Done;
        case Action::List:
            printList();
            return Done;
        case Action::Info:
            return printInfo(options.input);
        case Action::Batch:
            return runBatch(options);
        case Action::Run:
            break;
        }
        return runOptions(options);
    } catch (const UsageError& error) {
        std::cerr << programName << ": " << error.message << "\nTry 'chromaplex-cli --help' for more information.\n";
        return Usage;
    } catch (const RunFailure& failure) {
        std::cerr << programName << ": " << failure.message << "\n";
        return Failed;
    } catch (const Error& error) {
        std::cerr << programName << ": " << error.what() << "\n";
        return Failed;
    } catch (const std::bad_alloc&) {
        std::cerr << programName << ": Out of memory\n";
        return Failed;
    }
}

} // namespace cpx::cli
