/*
 * Turns the command line's words into Options. The optionRows table decides which words are
 * options and whether they take a value; setOption checks and stores each value; parseArguments
 * then picks the action from what was seen and fills in inputs, output format and steps. The first
 * problem raises UsageError. Value options are also kept as --name=VALUE so a batch can hand them
 * to each run of its own. splitOn and wholeNumber are shared helpers.
 */
#include "options.h"

#include "did_you_mean.h"
#include "failures.h"
#include "output_names.h"

#include "catalogue/effect_fields.h"
#include "recipe/recipe.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace cpx::cli {

namespace {

// takesValue false marks an action: the word ends parsing at once.
struct OptionRow {
    const char* name;
    bool takesValue;
};

// The only list of known option names; it also feeds the did-you-mean suggestions. A new option
// needs a row here and a branch in setOption.
const OptionRow optionRows[] = {
    {"--seed", true},    {"--pen", true},     {"--brush", true},   {"--peaks", true},  {"--wrap", true},
    {"--gradient", true}, {"--buffer", true}, {"--texture", true}, {"--quality", true}, {"--format", true},
    {"--info", true},    {"--recipe", true},  {"--output-dir", true}, {"--jobs", true},
    {"--list", false},   {"--help", false},   {"--version", false},
};

Rgb colorOption(std::string_view option, std::string_view text)
{
    std::optional<Rgb> color = colorFromHex(text);
    if (!color)
        throw UsageError{std::string(option) + " needs a colour RRGGBB, not '" + std::string(text) + "'"};
    return *color;
}

// Only these exact lower-case words are accepted.
bool onOff(std::string_view option, std::string_view text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    throw UsageError{std::string(option) + " takes on or off, not '" + std::string(text) + "'"};
}

std::vector<std::string> optionNames()
{
    std::vector<std::string> names;
    for (const OptionRow& row : optionRows)
        names.emplace_back(row.name);
    return names;
}

// Sets one option from its value; an option without a value is an action.
void setOption(Options& options, const std::string& name, const std::string& text)
{
    // Read as unsigned long long so a number beyond 32 bits reaches the range check instead of
    // failing as an overflow. from_chars takes no sign or spaces, and a trailing character leaves
    // end short: '12x' is refused.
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
        // Only INPUT may be standard input, so '-' is refused here rather than taken as a file
        // name.
        if (text == standardStream)
            throw UsageError{"only INPUT can be - (standard input), not " + name};
        (name == "--buffer" ? options.bufferFile : name == "--texture" ? options.textureFile : options.recipe) = text;
    } else if (name == "--output-dir") {
        if (text.empty())
            throw UsageError{"--output-dir needs a folder"};
        options.outputFolder = text;
    } else if (name == "--jobs") {
        std::optional<int> jobs = wholeNumber(text);
        // 0, negatives, out-of-range numbers and any non-digit text all fail the same check.
        if (!jobs || *jobs < 1 || *jobs > 1024)
            throw UsageError{"--jobs needs a whole number from 1 to 1024, not '" + text + "'"};
        options.jobs = *jobs;
    } else if (name == "--quality") {
        std::optional<int> quality = wholeNumber(text);
        if (!quality || *quality < 1 || *quality > 100)
            throw UsageError{"--quality needs a whole number from 1 to 100, not '" + text + "'"};
        options.quality = *quality;
    } else if (name == "--info") {
        // --info both picks the action and names its file; parseArguments later refuses any
        // positional word alongside it.
        options.action = Action::Info;
        options.input = text;
    } else if (name == "--format") {
        const PictureFormatRow* row = pictureFormatCalled(text);
        if (!row)
            throw UsageError{"--format takes " + oneOf(pictureFormatNames()) + ", not '" + text + "'"};
        options.format = row->format;
    }
}

} // namespace

// Always at least one piece, and empty pieces are kept: '640x480' gives {"640", "480"}, 'x' gives
// {"", ""} and "" gives {""}.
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

// The whole text must be one base-10 int; a number outside int's range fails, while a leading
// minus is accepted, so callers check their own ranges.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Options parseArguments(const std::vector<std::string>& args)
{
    Options options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone '-' (standard stream), any word not starting with '-', and every word after '--'
        // are positional.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options split at the first '=', so a value may hold more '=': '--seed=7' gives
        // name '--seed' and value '7'. Other single-dash words keep the whole word as the name and
        // fail the lookup.
        std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        std::string name = arg == "-h" ? "--help" : arg.substr(0, equals);
        auto known = std::find_if(std::begin(optionRows), std::end(optionRows), [&](const OptionRow& row) { return name == row.name; });
        if (known == std::end(optionRows))
            throw UsageError{"unknown option '" + name + "'" + didYouMean(name, optionNames())};
        if (!known->takesValue) {
            if (equals != std::string::npos)
                throw UsageError{"option '" + name + "' takes no value"};
            // The action returns at once, so words after it are never looked at: '--help bogus'
            // still shows the help.
            options.action = name == "--help" ? Action::Help : name == "--version" ? Action::Version : Action::List;
            return options;
        }
        if (equals == std::string::npos && i + 1 >= args.size())
            throw UsageError{"option '" + name + "' needs a value"};
        // Without '=' the next word is the value even when it starts with '-'.
        const std::string value = equals != std::string::npos ? arg.substr(equals + 1) : args[++i];
        setOption(options, name, value);
        // The batch's own options and --info are not passed on; every other value option is.
        if (name != "--output-dir" && name != "--jobs" && name != "--info")
            options.forwarded.push_back(name + "=" + value);
    }
    if (options.action == Action::Info) {
        if (!positional.empty())
            throw UsageError{"--info takes one FILE and nothing else: '" + positional[0] + "'"};
        return options;
    }
    // Batch needs a recipe; its steps are read here once, so a bad recipe stops everything before
    // any run starts.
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
    // Checked before the steps, so a bad OUTPUT name is reported ahead of a bad step.
    options.outputFormat = outputFormatFor(options.output, options.format);
    if (options.recipe) {
        if (positional.size() > 2)
            throw UsageError{"with --recipe the steps come from the recipe, not '" + positional[2] + "'"};
        options.steps = at(*options.recipe, [&] { return recipeSteps(*options.recipe); });
        return options;
    }
    for (std::size_t i = 2; i < positional.size(); ++i) {
        // Steps count from 1 after INPUT and OUTPUT: the third positional word is labelled 'step 1
        // (...)'.
        options.steps.push_back({"step " + std::to_string(i - 1) + " (" + positional[i] + ")", parsedStep(splitStep(positional[i])), {}});
    }
    return options;
}

} // namespace cpx::cli
