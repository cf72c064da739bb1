/*
 * Parses, writes back, runs and documents the recipe steps that are not effects. One constexpr
 * table has a row per StepKind, in the enum's order, which a static_assert checks. Each row holds
 * the kind's name, its ARG form, its parse, write and run functions, and its help and manual
 * fragments. parseStep looks a name up in the table and otherwise in the effect catalogue.
 * stepText turns parsed ARGs back into "name=a,b". stepHelpText and stepManualText join the rows'
 * fragments into the usage text and the manual page. Run functions drive the editor through its
 * tools and commands, setting the StepHost fields its dialogs read.
 */
#include "recipe/step_kinds.h"

#include "catalogue/catalogue.h"
#include "catalogue/effect_fields.h"
#include "codecs/picture_file.h"
#include "editor/buffer_commands.h"
#include "editor/editor.h"
#include "editor/paste_commands.h"
#include "editor/tool_kinds.h"
#include "image/picture_limits.h"
#include "recipe/recipe_runner.h"
#include "text_case.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>

namespace cpx {

// A step's ARGs as its kind reads them; a problem names the kind's form.
class StepReader {
public:
    // Holds references only, so the StepText and the row must outlive the reader; parseStep builds
    // one just for a parse call.
    StepReader(const StepText& step, const StepKindInfo& row) : m_step(step), m_row(row) {}

    // Being [[noreturn]] lets a parse function end with fail and no return.
    [[noreturn]] void fail(const std::string& problem) const
    {
        // Every problem is prefixed with the kind's form, e.g. "line=BUTTON,X1,Y1,X2,Y2: 3 ARGs
        // given".
        throw StepSyntaxError(m_step.name + "=" + m_row.args + ": " + problem);
    }

    // The number of ARGs must lie in [least, most].
    void count(std::size_t least, std::size_t most) const
    {
        const std::size_t given = m_step.args.size();
        if (given >= least && given <= most)
            return;
        // A kind whose form is the empty string has no form to show, so the message says it takes
        // none.
        if (!*m_row.args)
            throw StepSyntaxError(m_step.name + " takes no ARG");
        fail(std::to_string(given) + " ARG" + (given == 1 ? "" : "s") + " given");
    }

    // at throws std::out_of_range for an index past the ARGs, so parse functions call count before
    // reading.
    const std::string& arg(std::size_t i) const { return m_step.args.at(i); }
    std::size_t size() const { return m_step.args.size(); }

    long long number(std::size_t i, long long least, long long most) const
    {
        const std::string& text = arg(i);
        long long value = 0;
        // from_chars takes an optional minus sign but no plus sign or blanks, and reports a value
        // too large for long long as an error. The end check rejects trailing text, so "12px"
        // fails.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            fail("'" + text + "' is not a whole number");
        if (value < least || value > most)
            fail("'" + text + "' is not from " + std::to_string(least) + " to " + std::to_string(most));
        return value;
    }

    Point point(std::size_t i) const
    {
        // Coordinates further out than this are no place the window can press.
        constexpr int limit = 1 << 20;
        // Reads ARGs i and i+1 as X and Y. Each is bounded to ±1048576, so the casts to int cannot
        // overflow.
        return {static_cast<int>(number(i, -limit, limit)), static_cast<int>(number(i + 1, -limit, limit))};
    }

    Rgb color(std::size_t i) const
    {
        // The ARG must be a colour in RRGGBB form for colorFromHex to accept it.
        std::optional<Rgb> color = colorFromHex(arg(i));
        if (!color)
            fail("'" + arg(i) + "' is not a colour RRGGBB");
        return *color;
    }

    bool onOff(std::size_t i) const
    {
        // Matching is exact: "On" or "ON" is refused.
        if (arg(i) == "on")
            return true;
        if (arg(i) != "off")
            fail("'" + arg(i) + "' is not on or off");
        return false;
    }

    MouseButton button(std::size_t i) const
    {
        if (arg(i) == "left")
            return MouseButton::Left;
        if (arg(i) == "right")
            return MouseButton::Right;
        if (arg(i) == "middle")
            return MouseButton::Middle;
        fail("'" + arg(i) + "' is not a button: left or right");
    }

    std::string file(std::size_t i) const
    {
        // Only an empty FILE is refused; a relative path is joined with the step's folder later,
        // when the step runs.
        if (arg(i).empty())
            fail("the FILE is missing");
        return arg(i);
    }

private:
    const StepText& m_step;
    const StepKindInfo& m_row;
};

namespace {

using Texts = std::vector<std::string>;

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

const char* buttonName(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return "left";
    case MouseButton::Right: return "right";
    case MouseButton::Middle: return "middle";
    }
    // Reached only by a value outside the three enumerators.
    return "left";
}

std::string textStyleName(const TextStyle& style)
{
    // The inverse of the style checks in the text kind's parse, so a written style reads back the
    // same.
    if (style.bold && style.italic)
        return "bold-italic";
    if (style.bold)
        return "bold";
    if (style.italic)
        return "italic";
    return "regular";
}

std::string inFolder(const std::string& folder, const std::string& file)
{
    // An empty folder means the working folder, and the path is left as given. std::filesystem's
    // operator/ lets an absolute FILE replace the folder.
    if (folder.empty())
        return file;
    return (std::filesystem::path(folder) / file).string();
}

// A mouse drag through the points: pressed at the first, moved through the others, released
// at the last.
void drag(Editor& editor, MouseButton button, const std::vector<Point>& points)
{
    // The points must not be empty. A single point gives a press and a release at the same place:
    // a click.
    tools::mouseDown(editor, button, points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        tools::mouseMove(editor, points[i]);
    tools::mouseUp(editor, button, points.back());
}

// The code several kinds share.

StepArgs parseNone(const StepReader& r)
{
    r.count(0, 0);
    return NoArgs{};
}

Texts writeNone(const StepArgs&)
{
    return {};
}

StepArgs parseColor(const StepReader& r)
{
    r.count(1, 1);
    return ColorArgs{r.color(0)};
}

Texts writeColor(const StepArgs& args)
{
    // Written in the same RRGGBB form the reader's colour parser takes.
    return {hexFromColor(std::get<ColorArgs>(args).color)};
}

StepArgs parseSwitch(const StepReader& r)
{
    r.count(1, 1);
    return SwitchArgs{r.onOff(0)};
}

Texts writeSwitch(const StepArgs& args)
{
    return {onOff(std::get<SwitchArgs>(args).on)};
}

bool isOn(const StepArgs& args)
{
    // std::get throws std::bad_variant_access if the ARGs are not SwitchArgs, so only the switch
    // kinds use this.
    return std::get<SwitchArgs>(args).on;
}

StepArgs parseFile(const StepReader& r)
{
    r.count(1, 1);
    return FileArgs{r.file(0)};
}

Texts writeFile(const StepArgs& args)
{
    return {std::get<FileArgs>(args).file};
}

// A press and a release.
StepArgs parseDrag(const StepReader& r)
{
    // ARG 0 is the button, ARGs 1 and 2 the press, and ARGs 3 and 4 the release.
    r.count(5, 5);
    return StrokeArgs{r.button(0), {r.point(1), r.point(3)}};
}

StepArgs parseClick(const StepReader& r)
{
    r.count(3, 3);
    return StrokeArgs{r.button(0), {r.point(1)}};
}

Texts writeStroke(const StepArgs& args)
{
    const StrokeArgs& stroke = std::get<StrokeArgs>(args);
    // Written as the button and then X,Y pairs, which reads back through parseDrag, parseClick or
    // the free-hand parse.
    Texts texts{buttonName(stroke.button)};
    for (const Point& point : stroke.points) {
        texts.push_back(std::to_string(point.x));
        texts.push_back(std::to_string(point.y));
    }
    return texts;
}

void runStroke(StepContext& step, const StepArgs& args)
{
    const StrokeArgs& stroke = std::get<StrokeArgs>(args);
    // The tool comes from the kind, so the five stroke kinds and free-hand share this function.
    tools::selectTool(step.editor, toolRepeatedBy(step.kind.kind).tool);
    drag(step.editor, stroke.button, stroke.points);
}

// The clipboard holds the FILE's picture while `paste` runs.
void pasteFrom(StepContext& step, const std::string& file, const std::function<void()>& paste)
{
    // The picture is read before the paste runs, relative to the step's folder; if reading throws,
    // the clipboard is not touched.
    step.host.clipboard = readPictureFile(inFolder(step.folder, file));
    paste();
    // Emptied afterwards, so the steps that follow see no picture on the clipboard.
    step.host.clipboard.reset();
}

// One row per StepKind, in the enum's order, so stepKind can index the table directly. A help
// fragment with no joins text starts a new help line, and one with about text gets that text in
// the second column. A manual fragment that joins is run on after the one before it.
constexpr StepKindInfo kindTable[] = {
    {
        .kind = StepKind::Seed,
        .name = "seed",
        .args = "N",
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(1, 1);
            // N may be anything from 0 to 4294967295, the whole uint32 range, so the cast keeps it
            // exactly.
            return SeedArgs{static_cast<std::uint32_t>(r.number(0, 0, 0xFFFFFFFFll))};
        },
        .write = [](const StepArgs& args) -> Texts { return {std::to_string(std::get<SeedArgs>(args).seed)}; },
        .run = [](StepContext& step, const StepArgs& args) { step.nextSeed = std::get<SeedArgs>(args).seed; },
        .help = {"seed=N", nullptr, "the next step runs with seed N"},
        .manual = {".BR seed =\\fIN\\fP\n(for the next step)"},
    },
    {
        .kind = StepKind::Pen,
        .name = "pen",
        .args = "RRGGBB",
        .parse = parseColor,
        .write = writeColor,
        .run = [](StepContext& step, const StepArgs& args) { step.editor.setPenColor(std::get<ColorArgs>(args).color); },
        .help = {"pen=RRGGBB"},
        .manual = {".BR pen ="},
    },
    {
        .kind = StepKind::Brush,
        .name = "brush",
        .args = "RRGGBB",
        .parse = parseColor,
        .write = writeColor,
        .run = [](StepContext& step, const StepArgs& args) { step.editor.setBrushColor(std::get<ColorArgs>(args).color); },
        .help = {"brush=RRGGBB", "  ", "the swatches"},
        .manual = {", brush =\\fIRRGGBB\\fP", true},
    },
    {
        .kind = StepKind::PenMode,
        .name = "pen-mode",
        .args = "NAME",
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(1, 1);
            // Finds the mode whose lower-cased caption equals the ARG, so the ARG must be written
            // in lower case; the row's index is what is stored.
            const std::span<const PenMode> modes = penModes();
            for (std::size_t i = 0; i < modes.size(); ++i)
                if (lowerCase(modes[i].caption) == r.arg(0))
                    return PenModeArgs{static_cast<int>(i)};
            r.fail("'" + r.arg(0) + "' is not a pen mode: normal, masknotpen, maskpen, maskpennot, mergenotpen, mergepen, mergepennot, notcopypen, "
                   "notmaskpen, notmergepen, notxorpen or xorpen");
        },
        .write = [](const StepArgs& args) -> Texts {
            const std::span<const PenMode> modes = penModes();
            const int index = std::get<PenModeArgs>(args).index;
            // An index outside the modes is written as the first mode's name rather than read out
            // of range.
            return {lowerCase(modes[index >= 0 && index < static_cast<int>(modes.size()) ? static_cast<std::size_t>(index) : 0].caption)};
        },
        .run = [](StepContext& step, const StepArgs& args) { step.editor.tools().penModeIndex = std::get<PenModeArgs>(args).index; },
        .help = {"pen-mode=NAME", nullptr,
                 "normal, masknotpen, maskpen, maskpennot,\n"
                 "mergenotpen, mergepen, mergepennot, notcopypen,\n"
                 "notmaskpen, notmergepen, notxorpen, xorpen"},
        .manual = {".BR pen-mode =\\fINAME\\fP"},
    },
    {
        .kind = StepKind::PenSize,
        .name = "pen-size",
        .args = "TEXT",
        .argsBeforeRest = 0,
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(1, 1);
            // The size is kept as text, as the tool's size field holds it, and is not checked
            // here.
            return PenSizeArgs{r.arg(0)};
        },
        .write = [](const StepArgs& args) -> Texts { return {std::get<PenSizeArgs>(args).text}; },
        .run = [](StepContext& step, const StepArgs& args) { step.editor.tools().penSizeText = std::get<PenSizeArgs>(args).text; },
        .help = {"pen-size=N"},
        .manual = {".BR pen-size =\\fIN\\fP"},
    },
    {
        .kind = StepKind::FillShape,
        .name = "fill-shape",
        .args = "on|off",
        .parse = parseSwitch,
        .write = writeSwitch,
        .run = [](StepContext& step, const StepArgs& args) { step.editor.tools().fillShape = isOn(args); },
        .help = {"fill-shape=on|off", "  "},
        .manual = {".BR fill-shape ="},
    },
    {
        .kind = StepKind::Peaks,
        .name = "peaks",
        .args = "on|off",
        .parse = parseSwitch,
        .write = writeSwitch,
        .run = [](StepContext& step, const StepArgs& args) { step.editor.setUsePeaks(isOn(args)); },
        .help = {"peaks=on|off", "  "},
        .manual = {", peaks =", true},
    },
    {
        .kind = StepKind::Wrap,
        .name = "wrap",
        .args = "on|off",
        .parse = parseSwitch,
        .write = writeSwitch,
        .run = [](StepContext& step, const StepArgs& args) { step.editor.panel().ckbxWrap.checked = isOn(args); },
        .help = {"wrap=on|off", "  "},
        .manual = {", wrap =on|off", true},
    },
    {
        .kind = StepKind::Gradient,
        .name = "gradient",
        .args = "STYLE,RRGGBB,RRGGBB,ANGLE[,WIDTH,HEIGHT]",
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(4, 6);
            // 4 or 6 ARGs are accepted; 5 is refused here, since count alone would let it through.
            if (r.size() == 5)
                r.fail("a WIDTH needs its HEIGHT");
            // The first four ARGs are joined again with commas, because parseGradientOption reads
            // them as one option text.
            const std::string option = r.arg(0) + "," + r.arg(1) + "," + r.arg(2) + "," + r.arg(3);
            const std::optional<GradientOption> gradient = parseGradientOption(option);
            if (!gradient)
                r.fail("'" + option + "' is not a style, two colours RRGGBB and an angle");
            GradientArgs args{*gradient, std::nullopt};
            if (r.size() == 6) {
                // Each side must lie from 1 to maxPictureSide, and pictureSizeAllowed then also
                // checks the two sides together.
                args.size = Size{static_cast<int>(r.number(4, 1, maxPictureSide)), static_cast<int>(r.number(5, 1, maxPictureSide))};
                if (!pictureSizeAllowed(args.size->width, args.size->height))
                    r.fail("the gradient is larger than a picture may be");
            }
            return args;
        },
        .write = [](const StepArgs& args) -> Texts {
            const GradientArgs& designed = std::get<GradientArgs>(args);
            const GradientOption& gradient = designed.gradient;
            Texts texts{gradientStyleName(gradient.style), hexFromColor(gradient.beginColor), hexFromColor(gradient.endColor),
                        std::to_string(gradient.startAngle)};
            if (designed.size) {
                texts.push_back(std::to_string(designed.size->width));
                texts.push_back(std::to_string(designed.size->height));
            }
            return texts;
        },
        .run = [](StepContext& step, const StepArgs& args) {
            // Designed now, at this size: the gradient no longer follows the picture.
            const GradientArgs& designed = std::get<GradientArgs>(args);
            step.host.gradient = designed.gradient;
            step.host.gradientSize = designed.size;
            step.editor.gradient().followsPicture = false;
            // The editor opens the designer, which StepHost::designGradient answers with the
            // gradient and size set just above.
            step.editor.designGradient();
        },
        .help = {"gradient=STYLE,RRGGBB,RRGGBB,ANGLE[,WIDTH,HEIGHT]", nullptr, "designed with OK"},
        .manual = {".BR gradient =\\fISTYLE,RRGGBB,RRGGBB,ANGLE\\fP[\\fI,WIDTH,HEIGHT\\fP]"},
    },
    {
        .kind = StepKind::FreeHand,
        .name = "free-hand",
        .args = "BUTTON,X,Y[,X,Y...]",
        .parse = [](const StepReader& r) -> StepArgs {
            // Valid counts are odd and at least 3: a button and X,Y pairs. No count is both at
            // least 3 and at most 2, so count always fails here and reports the number given.
            if (r.size() < 3 || r.size() % 2 == 0)
                r.count(3, 2); // an ARG count it cannot be
            StrokeArgs stroke{r.button(0), {}};
            // Starting at ARG 1 in steps of two, each pair becomes one point of the drag.
            for (std::size_t i = 1; i < r.size(); i += 2)
                stroke.points.push_back(r.point(i));
            return stroke;
        },
        .write = writeStroke,
        .run = runStroke,
        .help = {"free-hand=BUTTON,X,Y,X,Y,..."},
        .manual = {".BR free-hand =\\fIBUTTON,X,Y,X,Y,...\\fP", false, "the mouse tools"},
    },
    {
        .kind = StepKind::Line,
        .name = "line",
        .args = "BUTTON,X1,Y1,X2,Y2",
        .parse = parseDrag,
        .write = writeStroke,
        .run = runStroke,
        .help = {"line=", "  "},
        .manual = {".BR line ="},
    },
    {
        .kind = StepKind::Rectangle,
        .name = "rectangle",
        .args = "BUTTON,X1,Y1,X2,Y2",
        .parse = parseDrag,
        .write = writeStroke,
        .run = runStroke,
        .help = {"rectangle=", ", "},
        .manual = {", rectangle =", true},
    },
    {
        .kind = StepKind::Ellipse,
        .name = "ellipse",
        .args = "BUTTON,X1,Y1,X2,Y2",
        .parse = parseDrag,
        .write = writeStroke,
        .run = runStroke,
        .help = {"ellipse=BUTTON,X1,Y1,X2,Y2", ", "},
        .manual = {", ellipse =\\fIBUTTON,X1,Y1,X2,Y2\\fP", true},
    },
    {
        .kind = StepKind::Fill,
        .name = "fill",
        .args = "BUTTON,X,Y",
        .parse = parseClick,
        .write = writeStroke,
        .run = runStroke,
        .help = {"fill=BUTTON,X,Y"},
        .manual = {".BR fill ="},
    },
    {
        .kind = StepKind::EyeDropper,
        .name = "eyedropper",
        .args = "BUTTON,X,Y",
        .parse = parseClick,
        .write = writeStroke,
        .run = runStroke,
        .help = {"eyedropper=BUTTON,X,Y", "  "},
        .manual = {", eyedropper =\\fIBUTTON,X,Y\\fP", true},
    },
    {
        .kind = StepKind::Text,
        .name = "text",
        .args = "X,Y,FONT,SIZE,STYLE,RRGGBB,TEXT",
        .argsBeforeRest = 6,
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(7, 7);
            TextArgs args{r.point(0), {}};
            TextStyle& style = args.design.style;
            style.fontName = r.arg(2);
            if (style.fontName.empty())
                r.fail("the FONT is missing");
            // The point size may be negative as well as positive, within ±10000.
            style.pointSize = static_cast<int>(r.number(3, -10000, 10000));
            const std::string& styleName = r.arg(4);
            if (styleName != "regular" && styleName != "bold" && styleName != "italic" && styleName != "bold-italic")
                r.fail("'" + styleName + "' is not a style: regular, bold, italic or bold-italic");
            // The four accepted names split into bold and italic flags, e.g. "bold-italic" sets
            // both and "regular" sets neither.
            style.bold = styleName.starts_with("bold");
            style.italic = styleName.ends_with("italic");
            style.color = r.color(5);
            args.design.text = r.arg(6);
            return args;
        },
        .write = [](const StepArgs& args) -> Texts {
            const TextArgs& text = std::get<TextArgs>(args);
            const TextStyle& style = text.design.style;
            return {std::to_string(text.at.x), std::to_string(text.at.y), style.fontName, std::to_string(style.pointSize), textStyleName(style),
                    hexFromColor(style.color), text.design.text};
        },
        .run = [](StepContext& step, const StepArgs& args) {
            // A click places the text, the overlay is moved to its place, and a second click
            // stamps it.
            const TextArgs& text = std::get<TextArgs>(args);
            Editor& editor = step.editor;
            // Set only for the first click, which asks the host for the text design.
            step.host.textDesign = text.design;
            tools::selectTool(editor, DrawTool::Text);
            drag(editor, MouseButton::Left, {text.at});
            // Cleared straight after, so a later text click in another step gets no design.
            step.host.textDesign.reset();
            const ToolState& tools = editor.tools();
            // If the first click placed no text, there is nothing to move or stamp, and the step
            // ends there.
            if (!tools.textPlaced)
                return;
            // The overlay's size is only known after the first click has placed it.
            const Size overlay{tools.textOverlay.width(), tools.textOverlay.height()};
            // E.g. text at (10,20) with a 40×10 overlay gives a centre at (30,25), where the mouse
            // is moved and then clicked.
            const Point centre{text.at.x + overlay.width / 2, text.at.y + overlay.height / 2};
            tools::mouseMove(editor, centre);
            drag(editor, MouseButton::Left, {centre});
        },
        .help = {"text=X,Y,FONT,SIZE,regular|bold|italic|bold-italic,RRGGBB,TEXT"},
        .manual = {".BR text =\\fIX,Y,FONT,SIZE,STYLE,RRGGBB,TEXT\\fP"},
    },
    {
        .kind = StepKind::Select,
        .name = "select",
        .args = "X1,Y1,X2,Y2,crop|buffer",
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(5, 5);
            // The corners come from ARGs 0–1 and 2–3, and the action from ARG 4.
            SelectArgs args{r.point(0), r.point(2)};
            if (r.arg(4) == "crop")
                args.action = SelectionAction::Crop;
            else if (r.arg(4) == "buffer")
                args.action = SelectionAction::CopyToBuffer;
            else
                r.fail("'" + r.arg(4) + "' is not crop or buffer");
            return args;
        },
        .write = [](const StepArgs& args) -> Texts {
            const SelectArgs& select = std::get<SelectArgs>(args);
            return {std::to_string(select.from.x), std::to_string(select.from.y), std::to_string(select.to.x), std::to_string(select.to.y),
                    select.action == SelectionAction::Crop ? "crop" : "buffer"};
        },
        .run = [](StepContext& step, const StepArgs& args) {
            const SelectArgs& select = std::get<SelectArgs>(args);
            // The selection tool's question is answered with this action when the drag ends.
            step.host.selectionAction = select.action;
            tools::selectTool(step.editor, DrawTool::Selection);
            drag(step.editor, MouseButton::Left, {select.from, select.to});
            // Put back to Cancel, so a selection made by a later step is not cropped or buffered
            // with this step's answer.
            step.host.selectionAction = SelectionAction::Cancel;
        },
        .help = {"select=X1,Y1,X2,Y2,crop|buffer"},
        .manual = {".BR select =\\fIX1,Y1,X2,Y2\\fP,crop|buffer"},
    },
    {
        .kind = StepKind::Buffer,
        .name = "buffer",
        .args = "FILE",
        .fileFirst = true,
        .parse = parseFile,
        .write = writeFile,
        .run = [](StepContext& step, const StepArgs& args) {
            commands::loadBufferFromFile(step.editor, inFolder(step.folder, std::get<FileArgs>(args).file));
        },
        .help = {"buffer=FILE"},
        .manual = {".BR buffer =\\fIFILE\\fP", false, "and"},
    },
    {
        .kind = StepKind::CopyImageToBuffer,
        .name = "copy-image-to-buffer",
        .args = "",
        .parse = parseNone,
        .write = writeNone,
        .run = [](StepContext& step, const StepArgs&) { commands::copyImageToBuffer(step.editor); },
        .help = {"copy-image-to-buffer", "  "},
        .manual = {".BR copy-image-to-buffer "},
    },
    {
        .kind = StepKind::PasteBuffer,
        .name = "paste-buffer",
        .args = "",
        .parse = parseNone,
        .write = writeNone,
        .run = [](StepContext& step, const StepArgs&) { commands::pasteBufferToImage(step.editor); },
        .help = {"paste-buffer", "  "},
        .manual = {".BR paste-buffer "},
    },
    {
        .kind = StepKind::PasteGradient,
        .name = "paste-gradient",
        .args = "",
        .parse = parseNone,
        .write = writeNone,
        .run = [](StepContext& step, const StepArgs&) {
            GradientState& gradient = step.editor.gradient();
            // A gradient that follows the picture is first sized to the on-screen picture and
            // rendered again. A gradient step turns followsPicture off, so its designed size is
            // kept here.
            if (gradient.followsPicture) {
                const Bitmap& picture = step.editor.doc().onScreen();
                gradient.gradient.setSize(picture.width(), picture.height());
                gradient.gradient.render();
            }
            step.editor.pasteGradientToImage();
        },
        .help = {"paste-gradient", "  "},
        .manual = {".BR paste-gradient "},
    },
    {
        .kind = StepKind::Paste,
        .name = "paste",
        .args = "FILE",
        .fileFirst = true,
        .parse = parseFile,
        .write = writeFile,
        .run = [](StepContext& step, const StepArgs& args) {
            // replaceImage takes its picture from the clipboard, which pasteFrom has filled from
            // the FILE.
            pasteFrom(step, std::get<FileArgs>(args).file, [&] { commands::replaceImage(step.editor); });
        },
        .help = {"paste=FILE"},
        .manual = {".BR paste =\\fIFILE\\fP"},
    },
    {
        .kind = StepKind::PasteTransparent,
        .name = "paste-transparent",
        .args = "FILE[,normal|pen|RRGGBB[,on|off]]",
        .fileFirst = true,
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(1, 3);
            TransparentPasteArgs args{r.file(0), {}};
            // ARG 1 is "normal", "pen" or otherwise must be a colour; ARGs not given keep the
            // options' defaults.
            if (r.size() > 1) {
                if (r.arg(1) == "normal") {
                    args.options.choice = TransparentChoice::Normal;
                } else if (r.arg(1) == "pen") {
                    args.options.choice = TransparentChoice::Pen;
                } else {
                    args.options.choice = TransparentChoice::Custom;
                    args.options.customColor = r.color(1);
                }
            }
            if (r.size() > 2)
                args.options.resize = r.onOff(2);
            return args;
        },
        .write = [](const StepArgs& args) -> Texts {
            const TransparentPasteArgs& paste = std::get<TransparentPasteArgs>(args);
            const TransparentPasteOptions& options = paste.options;
            std::string color = options.choice == TransparentChoice::Normal ? "normal"
                                : options.choice == TransparentChoice::Pen  ? "pen"
                                                                             : hexFromColor(options.customColor);
            // All three ARGs are always written, even when the step was read with fewer, so the
            // text may be longer than the text it came from.
            return {paste.file, color, onOff(options.resize)};
        },
        .run = [](StepContext& step, const StepArgs& args) {
            const TransparentPasteArgs& paste = std::get<TransparentPasteArgs>(args);
            pasteFrom(step, paste.file, [&] {
                // Set while the clipboard holds the picture; askTransparentPaste answers the paste
                // dialog with these options.
                step.host.transparentPaste = paste.options;
                commands::transparentPaste(step.editor);
            });
        },
        .help = {"paste-transparent=FILE[,normal|pen|RRGGBB[,on|off]]", "  "},
        .manual = {".BR paste-transparent =\\fIFILE\\fP[,normal|pen|\\fIRRGGBB\\fP[,on|off]]"},
    },
    {
        .kind = StepKind::PasteSelection,
        .name = "paste-selection",
        .args = "FILE,X,Y",
        .fileFirst = true,
        .parse = [](const StepReader& r) -> StepArgs {
            r.count(3, 3);
            return PasteSelectionArgs{r.file(0), r.point(1)};
        },
        .write = [](const StepArgs& args) -> Texts {
            const PasteSelectionArgs& paste = std::get<PasteSelectionArgs>(args);
            return {paste.file, std::to_string(paste.at.x), std::to_string(paste.at.y)};
        },
        .run = [](StepContext& step, const StepArgs& args) {
            const PasteSelectionArgs& paste = std::get<PasteSelectionArgs>(args);
            pasteFrom(step, paste.file, [&] {
                // Run in the window's order: the floating paste is started, moved to X,Y, grabbed,
                // and then given a mouse move.
                commands::startFloatingPaste(step.editor);
                commands::moveFloatingPaste(step.editor, paste.at);
                commands::grabFloatingPaste(step.editor);
                commands::floatingPasteMouseMove(step.editor);
            });
        },
        .help = {"paste-selection=FILE,X,Y"},
        .manual = {".BR paste-selection =\\fIFILE,X,Y\\fP"},
    },
    {
        .kind = StepKind::Texture,
        .name = "texture",
        .args = "FILE",
        .fileFirst = true,
        .parse = parseFile,
        .write = writeFile,
        .run = [](StepContext& step, const StepArgs& args) {
            // The texture stays in the host after this step, and every later map-texture step uses
            // it until another texture step replaces it.
            step.host.texture = readPictureFile(inFolder(step.folder, std::get<FileArgs>(args).file));
        },
        .help = {"texture=FILE", "  "},
        .manual = {".BR texture =\\fIFILE\\fP"},
    },
    {
        .kind = StepKind::Undo,
        .name = "undo",
        .args = "",
        .parse = parseNone,
        .write = writeNone,
        .run = [](StepContext& step, const StepArgs&) { step.editor.undo(); },
        .help = {"undo", "  "},
        .manual = {".BR undo "},
    },
    {
        .kind = StepKind::Reset,
        .name = "reset",
        .args = "",
        .parse = parseNone,
        .write = writeNone,
        .run = [](StepContext& step, const StepArgs&) { step.editor.reset(); },
        .help = {"reset", "  "},
        .manual = {".BR reset "},
    },
    {
        .kind = StepKind::New,
        .name = "new",
        .args = "",
        .parse = parseNone,
        .write = writeNone,
        .run = [](StepContext& step, const StepArgs&) { step.editor.newPicture(); },
        .help = {"new", "  "},
        .manual = {".BR new "},
    },
    {
        .kind = StepKind::Tiled,
        .name = "tiled",
        .args = "on|off",
        .parse = parseSwitch,
        .write = writeSwitch,
        .run = [](StepContext& step, const StepArgs& args) { step.editor.tools().tiled = isOn(args); },
        .help = {"tiled=on|off", nullptr, "on: the mouse tools, texts and pastes that follow\ndraw round the picture's edges, as in View > Tiled"},
        .manual = {".BR tiled =on|off\n(on: the mouse tools, texts and pastes that follow draw round the picture's edges, as in the tiled view)"},
    },
};

// True when each row's kind equals its index and the table ends at Tiled, the last kind. That is
// what lets stepKind index by kind.
constexpr bool inKindOrder()
{
    for (std::size_t i = 0; i < std::size(kindTable); ++i)
        if (static_cast<std::size_t>(kindTable[i].kind) != i)
            return false;
    return std::size(kindTable) == static_cast<std::size_t>(StepKind::Tiled) + 1;
}
static_assert(inKindOrder(), "one row per step kind, in its order");

} // namespace

std::span<const StepKindInfo> stepKinds()
{
    return kindTable;
}

const StepKindInfo& stepKind(StepKind kind)
{
    // Indexes directly, which the static_assert on the table's order makes correct for every
    // StepKind.
    return kindTable[static_cast<std::size_t>(kind)];
}

const StepKindInfo* stepKindOf(std::string_view name, std::size_t argCount)
{
    // "gradient" with no ARGs is not this kind: returning null makes parseStep look for an effect
    // of that name instead.
    if (name == stepKind(StepKind::Gradient).name && argCount == 0)
        return nullptr;
    for (const StepKindInfo& info : kindTable)
        if (name == info.name)
            return &info;
    return nullptr;
}

ParsedStep parseStep(const StepText& step)
{
    ParsedStep parsed;
    // Step kinds are looked up first, so a kind wins over an effect with the same name.
    parsed.kind = stepKindOf(step.name, step.args.size());
    if (parsed.kind) {
        parsed.args = parsed.kind->parse(StepReader(step, *parsed.kind));
        return parsed;
    }
    parsed.effect = findEffectByName(step.name);
    if (!parsed.effect)
        throw UnknownStepError("unknown effect '" + step.name + "'");
    // Effect ARGs are only checked here and kept as text; StepRunner converts them to values when
    // the step runs.
    std::string problem = argumentsProblem(*parsed.effect, step.args);
    if (!problem.empty())
        throw StepSyntaxError(problem);
    parsed.effectArgs = step.args;
    return parsed;
}

std::string stepText(StepKind kind, const StepArgs& args)
{
    const StepKindInfo& row = stepKind(kind);
    std::string step = row.name;
    const Texts texts = row.write(args);
    for (std::size_t i = 0; i < texts.size(); ++i)
        step += (i == 0 ? "=" : ",") + texts[i];
    return step;
}

std::string stepHelpText()
{
    // The list is indented, and what a line's steps do starts at its second column, or three
    // blanks after steps that reach past it.
    const std::string indent(10, ' ');
    constexpr std::size_t aboutColumn = 30;
    std::string text;
    std::string line;
    for (const StepKindInfo& row : kindTable) {
        const StepHelp& help = row.help;
        // A row with no joins text flushes the line built so far and starts a new one. A row with
        // joins text appends that separator and its own text to the current line.
        if (!help.joins) {
            if (!line.empty())
                text += indent + line + "\n";
            line = help.text;
        } else {
            line += std::string(help.joins) + help.text;
        }
        // A row with no about text leaves the line open, so the rows that join it follow on the
        // same line.
        if (!*help.about)
            continue;
        // Pads to column 30 with at least 3 blanks: a 20-character line gets 10 blanks, and a 29-
        // or 35-character line gets 3.
        line += std::string(std::max<std::size_t>(3, aboutColumn - std::min(aboutColumn, line.size())), ' ');
        for (std::string_view about = help.about;;) {
            const std::size_t end = about.find('\n');
            line += about.substr(0, end);
            if (end == std::string_view::npos)
                break;
            text += indent + line + "\n";
            // Each further line of an about text starts at column 30, under the first.
            line = std::string(aboutColumn, ' ');
            about.remove_prefix(end + 1);
        }
    }
    // The last line is still pending when the loop ends, so it is added here.
    return text + indent + line + "\n";
}

std::string stepManualText()
{
    std::string text;
    for (std::size_t i = 0; i < std::size(kindTable); ++i) {
        const StepManual& manual = kindTable[i].manual;
        text += manual.text;
        const StepManual* next = i + 1 < std::size(kindTable) ? &kindTable[i + 1].manual : nullptr;
        // When the next fragment joins, nothing is added between them; the joining fragment begins
        // with its own separator, such as ", brush =".
        if (next && next->joins)
            continue;
        // The last fragment ends the list with ".\n". Before a fragment that starts a group, a
        // ";\n" and the group's text on a line of its own are added; any other fragment follows
        // ",\n".
        text += !next ? ".\n" : next->group ? ";\n" + std::string(next->group) + "\n" : ",\n";
    }
    return text;
}

} // namespace cpx
