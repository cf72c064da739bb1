#include "cli.h"

#include "batch.h"
#include "failures.h"
#include "options.h"
#include "qt_text.h"
#include "usage.h"

#include "catalogue/catalogue.h"
#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "error.h"
#include "image/picture_limits.h"
#include "image/seam_score.h"
#include "numeric/random.h"
#include "recipe/recipe_runner.h"

#include <bit>
#include <cstdio>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace cpx::cli {

namespace {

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
