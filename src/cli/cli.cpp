#include "cli.h"

#include "codecs/limits.h"
#include "codecs/picture_file.h"
#include "editor/catalogue.h"
#include "editor/editor.h"
#include "editor/gradient_state.h"
#include "error.h"
#include "image/picture_limits.h"
#include "image/seam_score.h"
#include "numeric/random.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace cpx::cli {

namespace {

const char* const programName = "chromaplex-cli";

const char* const usageText =
    "usage: chromaplex-cli [OPTIONS] INPUT OUTPUT [STEP ...]\n"
    "       chromaplex-cli --info FILE | --list | --help | --version\n"
    "\n"
    "INPUT   a BMP, JPEG or PNG file, black:WxH, or - to read the picture from standard input\n"
    "OUTPUT  .bmp writes a 24-bit BMP, .jpg or .jpeg a JPEG, .png a 24-bit PNG; - writes to\n"
    "        standard output in the --format given\n"
    "STEP    NAME or NAME=ARG,ARG,... (NAME is an effect name or ID; see --list)\n"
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
    "  --quality N         JPEG quality from 1 to 100 (default 90, as the editor saves)\n"
    "  --format F          bmp, jpeg or png: the format of OUTPUT; needed when OUTPUT is -\n"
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
    "2 a usage error. OUTPUT is written only when every step succeeded.\n";

// A usage error: one line, then a pointer to --help.
struct UsageError {
    std::string message;
};

// A failure once the run has started: the message names the file or the step.
struct RunFailure {
    std::string message;
};

struct Step {
    std::string text;      // as given, for messages
    std::string name;
    std::vector<std::string> args;
};

enum class Action { Run, Help, Version, List, Info };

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
};

struct OptionRow {
    const char* name;
    bool takesValue;
};

const OptionRow optionRows[] = {
    {"--seed", true},    {"--pen", true},     {"--brush", true},   {"--peaks", true},  {"--wrap", true},
    {"--gradient", true}, {"--buffer", true}, {"--texture", true}, {"--quality", true}, {"--format", true},
    {"--info", true},    {"--list", false},   {"--help", false},   {"--version", false},
};

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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

std::optional<PictureFormat> formatByName(const std::string& path)
{
    std::string lower = lowerCase(path);
    auto endsWith = [&lower](std::string_view suffix) {
        return lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".bmp"))
        return PictureFormat::Bmp;
    if (endsWith(".jpg") || endsWith(".jpeg"))
        return PictureFormat::Jpeg;
    if (endsWith(".png"))
        return PictureFormat::Png;
    return std::nullopt;
}

const char* formatName(PictureFormat format)
{
    return format == PictureFormat::Bmp ? "bmp" : format == PictureFormat::Jpeg ? "jpeg" : "png";
}

PictureFormat outputFormatFor(const std::string& path, std::optional<PictureFormat> chosen)
{
    if (path == standardStream) {
        if (!chosen)
            throw UsageError{"OUTPUT - (standard output) needs --format bmp|jpeg|png"};
        return *chosen;
    }
    std::optional<PictureFormat> named = formatByName(path);
    if (!named)
        throw UsageError{"OUTPUT must end in .bmp, .jpg, .jpeg or .png: " + path};
    if (chosen && *chosen != *named)
        throw UsageError{std::string("--format ") + formatName(*chosen) + " does not match the OUTPUT name " + path};
    return *named;
}

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbours each count one.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// " (did you mean 'NAME'?)" for the nearest name within two edits that leave at least half of
// what was typed; empty when none is that near.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& names)
{
    const std::string* best = nullptr;
    std::size_t bestDistance = 3;
    for (const std::string& name : names) {
        std::size_t distance = editDistance(typed, name);
        if (distance < bestDistance && distance * 2 <= typed.size()) {
            best = &name;
            bestDistance = distance;
        }
    }
    return best ? " (did you mean '" + *best + "'?)" : std::string();
}

std::vector<std::string> stepNames()
{
    std::vector<std::string> names;
    for (const EffectInfo& info : effectCatalogue())
        names.emplace_back(info.cliName);
    for (const EffectInfo& command : seamlessCommands())
        names.emplace_back(command.cliName);
    return names;
}

std::vector<std::string> optionNames()
{
    std::vector<std::string> names;
    for (const OptionRow& row : optionRows)
        names.emplace_back(row.name);
    return names;
}

void checkStep(const Step& step)
{
    const EffectInfo* effect = findEffectByName(step.name);
    if (!effect)
        throw UsageError{"unknown effect '" + step.name + "'" + didYouMean(step.name, stepNames())};
    std::string problem = argumentsProblem(*effect, step.args);
    if (!problem.empty())
        throw UsageError{problem};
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
    } else if (name == "--buffer" || name == "--texture") {
        if (text == standardStream)
            throw UsageError{"only INPUT can be - (standard input), not " + name};
        (name == "--buffer" ? options.bufferFile : options.textureFile) = text;
    } else if (name == "--quality") {
        std::optional<int> quality = wholeNumber(text);
        if (!quality || *quality < 1 || *quality > 100)
            throw UsageError{"--quality needs a whole number from 1 to 100, not '" + text + "'"};
        options.quality = *quality;
    } else if (name == "--info") {
        options.action = Action::Info;
        options.input = text;
    } else if (name == "--format") {
        if (text == "bmp")
            options.format = PictureFormat::Bmp;
        else if (text == "jpeg")
            options.format = PictureFormat::Jpeg;
        else if (text == "png")
            options.format = PictureFormat::Png;
        else
            throw UsageError{"--format takes bmp, jpeg or png, not '" + text + "'"};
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
        if (equals != std::string::npos) {
            setOption(options, name, arg.substr(equals + 1));
        } else {
            if (i + 1 >= args.size())
                throw UsageError{"option '" + name + "' needs a value"};
            setOption(options, name, args[++i]);
        }
    }
    if (options.action == Action::Info) {
        if (!positional.empty())
            throw UsageError{"--info takes one FILE and nothing else: '" + positional[0] + "'"};
        return options;
    }
    if (positional.size() < 2)
        throw UsageError{"INPUT and OUTPUT are required"};
    options.input = positional[0];
    options.output = positional[1];
    options.outputFormat = outputFormatFor(options.output, options.format);
    for (std::size_t i = 2; i < positional.size(); ++i) {
        Step step;
        step.text = positional[i];
        std::size_t equals = step.text.find('=');
        step.name = lowerCase(step.text.substr(0, equals));
        if (equals != std::string::npos)
            step.args = splitOn(std::string_view(step.text).substr(equals + 1), ',');
        checkStep(step);
        options.steps.push_back(std::move(step));
    }
    return options;
}

// The command line's answers to the editor's dialogs: the steps' ARGs stand in for the colour
// and Set Size dialogs, so those are never asked; warnings are printed and accepted; a message
// box means the step was refused. The clipboard is empty and the mouse tools never run.
class CliHost : public Host {
public:
    std::optional<std::string> refusal;
    std::optional<Bitmap> texture;
    std::string stepLabel; // the running step, for warnings

    void warn(const std::string& text) const { std::cerr << programName << ": warning: " << stepLabel << ": " << text << "\n"; }

    // --texture stands for the file chosen in the Map Texture dialog on every run.
    bool askMapTexture(TextureDialog& dialog) override
    {
        if (texture)
            dialog.loadTexture(*texture);
        else if (dialog.texture().isEmpty())
            throw Error("map-texture needs a texture: give --texture FILE, or --buffer FILE to use the Buffer");
        return true;
    }
    bool confirm(const std::string& text) override
    {
        warn(text);
        return true;
    }
    void showMessage(const std::string& text) override
    {
        if (!refusal)
            refusal = text;
    }
    void showError(const std::string& message) override
    {
        if (!refusal)
            refusal = message;
    }
    // The --gradient option has set the gradient up; it is taken as it stands.
    bool designGradient(GradientRenderer&, Size) override { return true; }
};

// Runs one stage of the work; its failures name the place: a file or a step.
template <typename Work>
auto at(const std::string& place, Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const ConversionError& error) {
        throw UsageError{place + ": " + error.what()};
    } catch (const FileError& error) {
        throw RunFailure{error.what()}; // names the file itself
    } catch (const Error& error) {
        throw RunFailure{place + ": " + error.what()};
    } catch (const std::bad_alloc&) {
        throw RunFailure{place + ": Out of memory"};
    }
}

Bitmap readPicture(const std::string& path)
{
    if (path == standardStream)
        return at("standard input", [] { return decodePicture(readAllFrom(STDIN_FILENO, "standard input", maxPictureFileBytes)); });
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

void runStep(Editor& editor, CliHost& host, const Step& step)
{
    const EffectInfo& effect = *findEffectByName(step.name);
    if (effect.merges == MergeSource::Buffer && !editor.bufferFilled())
        host.warn(std::string(effect.cliName) + " without --buffer leaves the picture as it is");
    const Bitmap& picture = editor.doc().work;
    editor.run(effect, valuesFromArguments(effect, step.args, editor.panel().ckbxPeaks.checked, {picture.width(), picture.height()}));
}

// One line per effect: ID, name and ARGs with their start values, then its group and the
// ARGs' ranges.
void printList()
{
    auto print = [](const std::string& id, const EffectInfo& effect, std::string_view group) {
        const std::string arguments = argumentListing(effect);
        const std::string ranges = rangeListing(effect);
        std::cout << id << ' ' << effect.cliName << (arguments.empty() ? "" : " ") << arguments << "  [" << group << ']'
                  << (ranges.empty() ? "" : " ") << ranges << '\n';
    };
    for (const EffectInfo& effect : effectCatalogue())
        print(std::to_string(effect.id), effect, effectGroups()[static_cast<std::size_t>(effect.id / 100 - 1)].label);
    for (const EffectInfo& command : seamlessCommands())
        print("-", command, "Image > Seamless");
}

// --info: the picture's size, the bits a pixel takes in its file (a black:WxH picture is held
// in 24), and its seam score.
int printInfo(const std::string& input)
{
    Bitmap picture;
    int depth = 24;
    if (input == standardStream) {
        const std::vector<std::uint8_t> file = at("standard input", [] { return readAllFrom(STDIN_FILENO, "standard input", maxPictureFileBytes); });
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
    std::cout << "size: " << picture.width() << "x" << picture.height() << "\n"
              << "depth: " << (depth > 0 ? std::to_string(depth) : "unknown") << "\n"
              << "seam-score: " << score << "\n";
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
    editor.setPenColor(options.pen);
    editor.setBrushColor(options.brush);
    editor.panel().ckbxPeaks.checked = options.peaks;
    editor.panel().ckbxWrap.checked = options.wrap;
    useGradientOption(editor.gradient(), options.gradient);

    editor.loadPicture(readInput(options.input));
    editor.doc().snapshot();

    if (options.bufferFile)
        editor.fillBuffer(readPicture(*options.bufferFile));
    if (options.textureFile)
        host.texture = readPicture(*options.textureFile);

    for (std::size_t i = 0; i < options.steps.size(); ++i) {
        const Step& step = options.steps[i];
        host.stepLabel = "step " + std::to_string(i + 1) + " (" + step.text + ")";
        at(host.stepLabel, [&] {
            runStep(editor, host, step);
            if (host.refusal)
                throw Error(*host.refusal);
        });
    }
    writeOutput(options, editor.doc().onScreen());
    return Done;
}

} // namespace

int run(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        Options options = parseArguments(args);
        switch (options.action) {
        case Action::Help:
            std::cout << usageText;
            return Done;
        case Action::Version:
            std::cout << programName << " " << CHROMAPLEX_VERSION << "\n";
            return Done;
        case Action::List:
            printList();
            return Done;
        case Action::Info:
            return printInfo(options.input);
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
