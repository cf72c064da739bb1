/*
 * Turns editor settings and actions into recipe step texts and turns recipe text back into steps.
 * settingsOf reads the editor's tool, panel and gradient state into a RecipeSettings, and
 * settingSteps compares two such values to emit only the steps that changed. The functions in
 * recipe:: each pair one StepKind with its argument struct and hand them to stepText. splitStep
 * and recipeLines parse a step and a recipe file. recipeText writes a recipe file, and shellWord
 * and commandLine quote a recipe as one POSIX shell command.
 */
#include "recipe/recipe.h"

#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "editor/tool_kinds.h"
#include "error.h"
#include "text_case.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace cpx {

namespace {

// Puts "=" before the first argument and "," before each later one; with no arguments the step is
// the bare name, e.g. "blur" with {"3","1"} gives "blur=3,1".
std::string joined(std::string_view name, const std::vector<std::string>& args)
{
    std::string step(name);
    for (std::size_t i = 0; i < args.size(); ++i)
        step += (i == 0 ? "=" : ",") + args[i];
    return step;
}

// Leaves out '\n' because recipeLines has already cut the text at each newline before trimming.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

const char* nameOf(StepKind kind)
{
    return stepKind(kind).name;
}

} // namespace

// Everything is read from the editor at the moment of the call, so the result describes the state
// after whatever action just ran.
RecipeSettings settingsOf(const Editor& editor)
{
    RecipeSettings settings;
    settings.pen = editor.penColor();
    settings.brush = editor.brushColor();
    settings.penModeIndex = editor.tools().penModeIndex;
    settings.penSizeText = editor.tools().penSizeText;
    settings.fillShape = editor.tools().fillShape;
    settings.peaks = editor.panel().ckbxPeaks.checked;
    settings.wrap = editor.panel().ckbxWrap.checked;
    settings.tiled = editor.tools().tiled;
    const GradientRenderer& gradient = editor.gradient().gradient;
    settings.gradient = {gradient.gradientStyle(), gradient.beginColor(), gradient.endColor(), gradient.startAngle()};
    const Bitmap& picture = editor.doc().onScreen();
    const Size size{gradient.width(), gradient.height()};
    // Until the designer has rendered it, the gradient has no size anything could use.
    if (!editor.gradient().followsPicture && editor.gradient().rendered() && size != Size{picture.width(), picture.height()})
        settings.gradientSize = size;
    return settings;
}

// Each differing field adds one step holding its new value, always in this order; equal settings
// give an empty list.
std::vector<std::string> settingSteps(const RecipeSettings& from, const RecipeSettings& to)
{
    std::vector<std::string> steps;
    if (from.pen != to.pen)
        steps.push_back(recipe::penStep(to.pen));
    if (from.brush != to.brush)
        steps.push_back(recipe::brushStep(to.brush));
    if (from.penModeIndex != to.penModeIndex)
        steps.push_back(recipe::penModeStep(to.penModeIndex));
    if (from.penSizeText != to.penSizeText)
        steps.push_back(recipe::penSizeStep(to.penSizeText));
    if (from.fillShape != to.fillShape)
        steps.push_back(recipe::fillShapeStep(to.fillShape));
    if (from.peaks != to.peaks)
        steps.push_back(recipe::peaksStep(to.peaks));
    if (from.wrap != to.wrap)
        steps.push_back(recipe::wrapStep(to.wrap));
    // The gradient step carries both the options and the size, so a change to the size alone still
    // writes the whole gradient step.
    if (from.gradient != to.gradient || from.gradientSize != to.gradientSize)
        steps.push_back(recipe::gradientStep(to.gradient, to.gradientSize));
    if (from.tiled != to.tiled)
        steps.push_back(recipe::tiledStep(to.tiled));
    return steps;
}

namespace recipe {

std::string effectStep(const EffectInfo& effect, const Values& values)
{
    return joined(effect.cliName, argumentsFromValues(effect, values));
}

std::string seedStep(std::uint32_t seed)
{
    return stepText(StepKind::Seed, SeedArgs{seed});
}

std::string penStep(Rgb color)
{
    return stepText(StepKind::Pen, ColorArgs{color});
}

std::string brushStep(Rgb color)
{
    return stepText(StepKind::Brush, ColorArgs{color});
}

std::string penModeStep(int penModeIndex)
{
    return stepText(StepKind::PenMode, PenModeArgs{penModeIndex});
}

std::string penSizeStep(std::string_view text)
{
    return stepText(StepKind::PenSize, PenSizeArgs{std::string(text)});
}

std::string fillShapeStep(bool on)
{
    return stepText(StepKind::FillShape, SwitchArgs{on});
}

std::string peaksStep(bool on)
{
    return stepText(StepKind::Peaks, SwitchArgs{on});
}

std::string wrapStep(bool on)
{
    return stepText(StepKind::Wrap, SwitchArgs{on});
}

std::string tiledStep(bool on)
{
    return stepText(StepKind::Tiled, SwitchArgs{on});
}

std::string gradientStep(const GradientOption& gradient, std::optional<Size> size)
{
    return stepText(StepKind::Gradient, GradientArgs{gradient, size});
}

// Tools whose kind names no step, such as the text and the selection, throw; the points are copied
// into the arguments in the order given.
std::string strokeStep(DrawTool tool, MouseButton button, std::span<const Point> points)
{
    if (const std::optional<StepKind> step = toolKind(tool).step)
        return stepText(*step, StrokeArgs{button, {points.begin(), points.end()}});
    throw std::logic_error("the text and the selection are steps of their own");
}

std::string textStep(Point at, const TextDesign& design)
{
    return stepText(StepKind::Text, TextArgs{at, design});
}

// Any other selection answer throws, because only these two change the picture a replay makes.
std::string selectStep(Point from, Point to, SelectionAction action)
{
    if (action != SelectionAction::Crop && action != SelectionAction::CopyToBuffer)
        throw std::logic_error("only Crop and Copy to Buffer change what a recipe makes");
    return stepText(StepKind::Select, SelectArgs{from, to, action});
}

std::string bufferStep(std::string_view file)
{
    return stepText(StepKind::Buffer, FileArgs{std::string(file)});
}

std::string copyImageToBufferStep()
{
    return stepText(StepKind::CopyImageToBuffer, NoArgs{});
}

std::string pasteBufferStep()
{
    return stepText(StepKind::PasteBuffer, NoArgs{});
}

std::string pasteGradientStep()
{
    return stepText(StepKind::PasteGradient, NoArgs{});
}

std::string pasteStep(std::string_view file)
{
    return stepText(StepKind::Paste, FileArgs{std::string(file)});
}

std::string pasteTransparentStep(std::string_view file, const TransparentPasteOptions& options)
{
    return stepText(StepKind::PasteTransparent, TransparentPasteArgs{std::string(file), options});
}

std::string pasteSelectionStep(std::string_view file, Point at)
{
    return stepText(StepKind::PasteSelection, PasteSelectionArgs{std::string(file), at});
}

std::string textureStep(std::string_view file)
{
    return stepText(StepKind::Texture, FileArgs{std::string(file)});
}

std::string undoStep()
{
    return stepText(StepKind::Undo, NoArgs{});
}

std::string resetStep()
{
    return stepText(StepKind::Reset, NoArgs{});
}

std::string newStep()
{
    return stepText(StepKind::New, NoArgs{});
}

} // namespace recipe

// The name is everything before the first '=', lower-cased; with no '=' there are no arguments.
// "x=" gives one empty argument, and "x=1,,2" gives {"1","","2"}.
StepText splitStep(std::string_view step)
{
    StepText split;
    const std::size_t equals = step.find('=');
    split.name = lowerCase(std::string(step.substr(0, equals)));
    if (equals == std::string_view::npos)
        return split;
    std::string_view rest = step.substr(equals + 1);
    // A kind found here can cap how many arguments are split on commas, so that its last argument
    // may itself hold commas.
    const StepKindInfo* kind = stepKindOf(split.name, 1);
    const std::optional<std::size_t> before = kind ? kind->argsBeforeRest : std::nullopt;
    while (true) {
        // Once the argument count reaches argsBeforeRest, no comma is searched for and the whole
        // rest becomes the last argument. With argsBeforeRest 2, "k=3,4,a,b" gives
        // {"3","4","a,b"}.
        const std::size_t comma = before && split.args.size() == *before ? std::string_view::npos : rest.find(',');
        split.args.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            return split;
        rest.remove_prefix(comma + 1);
    }
}

// The number counts every physical line, including blank and comment lines that are dropped, so it
// points at the real line of the file.
std::vector<RecipeLine> recipeLines(std::string_view text)
{
    std::vector<RecipeLine> lines;
    const std::string textStart = std::string(nameOf(StepKind::Text)) + "=";
    // Editors on other systems start UTF-8 files with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When the last line has no newline, find returns npos and the rest of the text is
        // consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        // A text keeps the blanks at its end: they are part of it.
        if (lowerCase(std::string(line.substr(0, textStart.size()))) != textStart)
            while (!line.empty() && isBlank(line.back()))
                line.remove_suffix(1);
        // The '#' test comes after the leading blanks are trimmed, so an indented '#' line is also
        // a comment.
        if (!line.empty() && line.front() != '#')
            lines.push_back({number, std::string(line)});
    }
    return lines;
}

// Only the heading changes line breaks to '?'. A step with a break cannot be written, and the
// error quotes it up to the break.
std::string recipeText(const Recipe& recipe)
{
    std::string input = recipe.input;
    std::replace_if(input.begin(), input.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
    std::string text = "# chromaplex-cli recipe; made from " + input + "\n";
    for (const std::string& step : recipe.steps) {
        if (step.find_first_of("\r\n") != std::string::npos)
            throw Error("A recipe holds one step a line; this step has a line break: " + step.substr(0, step.find_first_of("\r\n")));
        text += step + "\n";
    }
    return text;
}

// An empty word is not plain, so it becomes ''. Inside quotes each ' closes the quote, adds an
// escaped quote and reopens it, so "it's" becomes 'it'\''s'.
std::string shellWord(std::string_view text)
{
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("_@%+=:,./-").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain)
        return std::string(text);
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// With a recipe file the steps are left off the command, since the file already holds them. Each
// word is quoted through shellWord and joined with single spaces.
std::string commandLine(const Recipe& recipe, const std::string& output, const std::optional<std::string>& recipeFile)
{
    std::vector<std::string> words{"chromaplex-cli"};
    if (recipeFile) {
        words.push_back("--recipe");
        words.push_back(*recipeFile);
    }
    // "--" ends the options, so an input such as "-x.png" gives "chromaplex-cli -- -x.png out.png"
    // and is not read as an option.
    if (!recipe.input.empty() && recipe.input.front() == '-')
        words.push_back("--");
    words.push_back(recipe.input);
    words.push_back(output);
    if (!recipeFile)
        words.insert(words.end(), recipe.steps.begin(), recipe.steps.end());
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + shellWord(word);
    return command;
}

} // namespace cpx
