/*
 * Turns editor actions into recipe steps and reads them back. A step is a text line of the form
 * name=arg,arg,... kindTable holds one row per StepKind with its name, argument pattern and
 * parsing hints. The recipe:: builders join a name from that table with formatted arguments, and
 * settingSteps emits steps only for settings that changed. splitStep and recipeLines take text
 * apart again. recipeText writes the recipe file, and shellWord with commandLine build a shell
 * command that runs it.
 */
#include "editor/recipe.h"

#include "editor/catalogue.h"
#include "editor/editor.h"
#include "editor/tool_kinds.h"
#include "error.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace cpx {

namespace {

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

std::string lowerCase(std::string text)
{
    // Each byte goes through unsigned char, because std::tolower on a negative char value is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The first argument follows '=' and the rest follow commas. For example, name x with {a,b} gives
// x=a,b. No arguments give the bare name with no '='.
std::string joined(std::string_view name, const std::vector<std::string>& args)
{
    std::string step(name);
    for (std::size_t i = 0; i < args.size(); ++i)
        step += (i == 0 ? "=" : ",") + args[i];
    return step;
}

const char* buttonName(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return "left";
    case MouseButton::Right: return "right";
    case MouseButton::Middle: return "middle";
    }
    // Reached only for a value outside the three enumerators, which is then written as left.
    return "left";
}

std::string textStyleName(const TextStyle& style)
{
    if (style.bold && style.italic)
        return "bold-italic";
    if (style.bold)
        return "bold";
    if (style.italic)
        return "italic";
    return "regular";
}

// Newline is not listed because recipeLines has already split on it.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The fourth column is argsBeforeRest: after that many arguments the remainder is one argument,
// commas included. pen-size has 0 and text has 6. The fifth column marks kinds whose first
// argument is a FILE. The last column names the drawing tool of each stroke kind.
constexpr StepKindInfo kindTable[] = {
    {StepKind::Seed, "seed", "N"},
    {StepKind::Pen, "pen", "RRGGBB"},
    {StepKind::Brush, "brush", "RRGGBB"},
    {StepKind::PenMode, "pen-mode", "NAME"},
    {StepKind::PenSize, "pen-size", "TEXT", 0},
    {StepKind::FillShape, "fill-shape", "on|off"},
    {StepKind::Peaks, "peaks", "on|off"},
    {StepKind::Wrap, "wrap", "on|off"},
    {StepKind::Gradient, "gradient", "STYLE,RRGGBB,RRGGBB,ANGLE[,WIDTH,HEIGHT]"},
    {StepKind::FreeHand, "free-hand", "BUTTON,X,Y[,X,Y...]", {}, false, DrawTool::FreeHand},
    {StepKind::Line, "line", "BUTTON,X1,Y1,X2,Y2", {}, false, DrawTool::Line},
    {StepKind::Rectangle, "rectangle", "BUTTON,X1,Y1,X2,Y2", {}, false, DrawTool::Rectangle},
    {StepKind::Ellipse, "ellipse", "BUTTON,X1,Y1,X2,Y2", {}, false, DrawTool::Ellipse},
    {StepKind::Fill, "fill", "BUTTON,X,Y", {}, false, DrawTool::FloodFill},
    {StepKind::EyeDropper, "eyedropper", "BUTTON,X,Y", {}, false, DrawTool::EyeDropper},
    {StepKind::Text, "text", "X,Y,FONT,SIZE,STYLE,RRGGBB,TEXT", 6},
    {StepKind::Select, "select", "X1,Y1,X2,Y2,crop|buffer"},
    {StepKind::Buffer, "buffer", "FILE", {}, true},
    {StepKind::CopyImageToBuffer, "copy-image-to-buffer", ""},
    {StepKind::PasteBuffer, "paste-buffer", ""},
    {StepKind::PasteGradient, "paste-gradient", ""},
    {StepKind::Paste, "paste", "FILE", {}, true},
    {StepKind::PasteTransparent, "paste-transparent", "FILE[,normal|pen|RRGGBB[,on|off]]", {}, true},
    {StepKind::PasteSelection, "paste-selection", "FILE,X,Y", {}, true},
    {StepKind::Texture, "texture", "FILE", {}, true},
    {StepKind::Undo, "undo", ""},
    {StepKind::Reset, "reset", ""},
    {StepKind::New, "new", ""},
};

// Checks that row i holds kind i and that the row count is New + 1. stepKind relies on both,
// because it indexes the table by enum value.
constexpr bool inKindOrder()
{
    for (std::size_t i = 0; i < std::size(kindTable); ++i)
        if (static_cast<std::size_t>(kindTable[i].kind) != i)
            return false;
    return std::size(kindTable) == static_cast<std::size_t>(StepKind::New) + 1;
}
static_assert(inKindOrder(), "one row per step kind, in its order");

const char* nameOf(StepKind kind)
{
    return stepKind(kind).name;
}

} // namespace

std::span<const StepKindInfo> stepKinds()
{
    return kindTable;
}

const StepKindInfo& stepKind(StepKind kind)
{
    // No bounds check here; the static_assert above is what keeps every enumerator inside the
    // table.
    return kindTable[static_cast<std::size_t>(kind)];
}

// gradient with zero arguments returns null, and with any other count it is found like the rest.
// Names are compared exactly, so callers lower-case them first; argCount matters for nothing else.
const StepKindInfo* stepKindOf(std::string_view name, std::size_t argCount)
{
    if (name == nameOf(StepKind::Gradient) && argCount == 0)
        return nullptr;
    for (const StepKindInfo& info : kindTable)
        if (name == info.name)
            return &info;
    return nullptr;
}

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
    const GradientRenderer& gradient = editor.gradient().gradient;
    settings.gradient = {gradient.gradientStyle(), gradient.beginColor(), gradient.endColor(), gradient.startAngle()};
    const Bitmap& picture = editor.doc().onScreen();
    // The gradient size is recorded only when the gradient does not follow the picture, has been
    // rendered, and differs from the on-screen picture. For example, a 256×256 gradient over a
    // 640×480 picture keeps its size, while a 640×480 one leaves gradientSize empty.
    const Size size{gradient.width(), gradient.height()};
    // Until the designer has rendered it, the gradient has no size anything could use.
    if (!editor.gradient().followsPicture && editor.gradient().rendered() && size != Size{picture.width(), picture.height()})
        settings.gradientSize = size;
    return settings;
}

// Equal settings give an empty list. The steps always come in the same order, pen through
// gradient, and a change in either the gradient or its size writes the whole new gradient.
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
    if (from.gradient != to.gradient || from.gradientSize != to.gradientSize)
        steps.push_back(recipe::gradientStep(to.gradient, to.gradientSize));
    return steps;
}

namespace recipe {

// Uses the effect's cliName, so a recipe names effects by the name the command line accepts.
std::string effectStep(const EffectInfo& effect, const Values& values)
{
    return joined(effect.cliName, argumentsFromValues(effect, values));
}

std::string seedStep(std::uint32_t seed)
{
    return joined(nameOf(StepKind::Seed), {std::to_string(seed)});
}

std::string penStep(Rgb color)
{
    return joined(nameOf(StepKind::Pen), {hexFromColor(color)});
}

std::string brushStep(Rgb color)
{
    return joined(nameOf(StepKind::Brush), {hexFromColor(color)});
}

std::string penModeStep(int penModeIndex)
{
    const std::span<const PenMode> modes = penModes();
    // An index outside the mode list falls back to the first mode, so at least one mode must
    // exist. The caption is lower-cased for the step.
    const std::size_t index = penModeIndex >= 0 && penModeIndex < static_cast<int>(modes.size()) ? static_cast<std::size_t>(penModeIndex) : 0;
    return joined(nameOf(StepKind::PenMode), {lowerCase(modes[index].caption)});
}

std::string penSizeStep(std::string_view text)
{
    return joined(nameOf(StepKind::PenSize), {std::string(text)});
}

std::string fillShapeStep(bool on)
{
    return joined(nameOf(StepKind::FillShape), {onOff(on)});
}

std::string peaksStep(bool on)
{
    return joined(nameOf(StepKind::Peaks), {onOff(on)});
}

std::string wrapStep(bool on)
{
    return joined(nameOf(StepKind::Wrap), {onOff(on)});
}

std::string gradientStep(const GradientOption& gradient, std::optional<Size> size)
{
    std::vector<std::string> args{gradientStyleName(gradient.style), hexFromColor(gradient.beginColor), hexFromColor(gradient.endColor),
                                  std::to_string(gradient.startAngle)};
    // A size adds WIDTH and HEIGHT as two more arguments. For example, 256×128 appends ",256,128"
    // after the angle.
    if (size) {
        args.push_back(std::to_string(size->width));
        args.push_back(std::to_string(size->height));
    }
    return joined(nameOf(StepKind::Gradient), args);
}

// The button comes first, then X and Y for each point. For example, the line tool with left and
// (1,2),(3,4) gives line=left,1,2,3,4.
std::string strokeStep(DrawTool tool, MouseButton button, std::span<const Point> points)
{
    std::vector<std::string> args{buttonName(button)};
    for (const Point& point : points) {
        args.push_back(std::to_string(point.x));
        args.push_back(std::to_string(point.y));
    }
    if (const std::optional<StepKind> step = toolKind(tool).step)
        return joined(nameOf(*step), args);
    // Tools with no step kind in their tool row reach this throw, which guards the caller's choice
    // of builder.
    throw std::logic_error("the text and the selection are steps of their own");
}

std::string textStep(Point at, const TextDesign& design)
{
    const TextStyle& style = design.style;
    // The text goes last, so commas inside it survive splitStep through text's argsBeforeRest of
    // 6.
    return joined(nameOf(StepKind::Text), {std::to_string(at.x), std::to_string(at.y), style.fontName, std::to_string(style.pointSize), textStyleName(style),
                           hexFromColor(style.color), design.text});
}

std::string selectStep(Point from, Point to, SelectionAction action)
{
    // Any action other than Crop or Copy to Buffer leaves answer null and throws below.
    const char* answer = action == SelectionAction::Crop ? "crop" : action == SelectionAction::CopyToBuffer ? "buffer" : nullptr;
    if (!answer)
        throw std::logic_error("only Crop and Copy to Buffer change what a recipe makes");
    return joined(nameOf(StepKind::Select), {std::to_string(from.x), std::to_string(from.y), std::to_string(to.x), std::to_string(to.y), answer});
}

std::string bufferStep(std::string_view file)
{
    return joined(nameOf(StepKind::Buffer), {std::string(file)});
}

std::string copyImageToBufferStep()
{
    // A step with no arguments is the bare name with no '='.
    return nameOf(StepKind::CopyImageToBuffer);
}

std::string pasteBufferStep()
{
    return nameOf(StepKind::PasteBuffer);
}

std::string pasteGradientStep()
{
    return nameOf(StepKind::PasteGradient);
}

std::string pasteStep(std::string_view file)
{
    return joined(nameOf(StepKind::Paste), {std::string(file)});
}

std::string pasteTransparentStep(std::string_view file, const TransparentPasteOptions& options)
{
    // The colour argument is normal, pen, or the custom colour in hex. Resize is always written as
    // on or off, so this builder always gives three arguments.
    std::string color = options.choice == TransparentChoice::Normal ? "normal"
                        : options.choice == TransparentChoice::Pen  ? "pen"
                                                                     : hexFromColor(options.customColor);
    return joined(nameOf(StepKind::PasteTransparent), {std::string(file), color, onOff(options.resize)});
}

std::string pasteSelectionStep(std::string_view file, Point at)
{
    // For example, file clip.png at (10, 20) gives paste-selection=clip.png,10,20.
    return joined(nameOf(StepKind::PasteSelection), {std::string(file), std::to_string(at.x), std::to_string(at.y)});
}

std::string textureStep(std::string_view file)
{
    return joined(nameOf(StepKind::Texture), {std::string(file)});
}

std::string undoStep()
{
    return nameOf(StepKind::Undo);
}

std::string resetStep()
{
    return nameOf(StepKind::Reset);
}

std::string newStep()
{
    return nameOf(StepKind::New);
}

} // namespace recipe

StepText splitStep(std::string_view step)
{
    StepText split;
    const std::size_t equals = step.find('=');
    // Only the name is lower-cased; arguments keep their case. With no '=' the step is a name with
    // no arguments.
    split.name = lowerCase(std::string(step.substr(0, equals)));
    if (equals == std::string_view::npos)
        return split;
    std::string_view rest = step.substr(equals + 1);
    // argCount 1 is passed because zero would make stepKindOf refuse gradient; the real count is
    // not known yet.
    const StepKindInfo* kind = stepKindOf(split.name, 1);
    const std::optional<std::size_t> before = kind ? kind->argsBeforeRest : std::nullopt;
    while (true) {
        // Once argsBeforeRest arguments are in, the comma search stops and the rest becomes one
        // argument. For example, text=1,2,Arial,12,bold,ff0000,hello, world gives seven arguments,
        // the last being "hello, world".
        const std::size_t comma = before && split.args.size() == *before ? std::string_view::npos : rest.find(',');
        // Empty pieces are kept: a,,b gives three arguments with an empty middle, and a trailing
        // comma gives an empty last one.
        split.args.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            return split;
        rest.remove_prefix(comma + 1);
    }
}

std::vector<RecipeLine> recipeLines(std::string_view text)
{
    std::vector<RecipeLine> lines;
    const std::string textStart = std::string(nameOf(StepKind::Text)) + "=";
    // Editors on other systems start UTF-8 files with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Every physical line is counted, including blank and comment lines, so the numbers match the
    // file.
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the whole remainder is taken and the loop ends. A final newline does
        // not produce an extra empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line ending in CR LF loses its CR here, before the blanks are trimmed.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        // A text keeps the blanks at its end: they are part of it.
        if (lowerCase(std::string(line.substr(0, textStart.size()))) != textStart)
            while (!line.empty() && isBlank(line.back()))
                line.remove_suffix(1);
        // Blank lines and lines starting with '#' after the leading blanks are dropped but still
        // counted.
        if (!line.empty() && line.front() != '#')
            lines.push_back({number, std::string(line)});
    }
    return lines;
}

std::string recipeText(const Recipe& recipe)
{
    std::string input = recipe.input;
    // Line breaks in the input name become '?', so the header stays a single comment line.
    std::replace_if(input.begin(), input.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
    std::string text = "# chromaplex-cli recipe; made from " + input + "\n";
    for (const std::string& step : recipe.steps) {
        // A step with a line break would read back as two lines. It throws instead, quoting the
        // part before the break.
        if (step.find_first_of("\r\n") != std::string::npos)
            throw Error("A recipe holds one step a line; this step has a line break: " + step.substr(0, step.find_first_of("\r\n")));
        text += step + "\n";
    }
    return text;
}

std::string shellWord(std::string_view text)
{
    // The empty word is not plain and so comes out as ''.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("_@%+=:,./-").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain)
        return std::string(text);
    std::string word = "'";
    // Inside single quotes nothing is special except the quote itself, which is closed, escaped
    // and reopened. For example, it's becomes 'it'\''s'.
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string commandLine(const Recipe& recipe, const std::string& output, const std::optional<std::string>& recipeFile)
{
    std::vector<std::string> words{"chromaplex-cli"};
    if (recipeFile) {
        words.push_back("--recipe");
        words.push_back(*recipeFile);
    }
    // An input starting with '-' is preceded by --, so it is not read as an option.
    if (!recipe.input.empty() && recipe.input.front() == '-')
        words.push_back("--");
    words.push_back(recipe.input);
    words.push_back(output);
    // With a recipe file the steps stay in that file; otherwise each step becomes a word of its
    // own, quoted as needed.
    if (!recipeFile)
        words.insert(words.end(), recipe.steps.begin(), recipe.steps.end());
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + shellWord(word);
    return command;
}

} // namespace cpx
