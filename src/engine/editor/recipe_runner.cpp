/*
 * Turns recipe steps into editor actions. parseStep reads a step's name and ARGs into a
 * ParsedStep: either an effect, checked against its catalogue entry, or a step kind whose ARGs
 * StepReader checks one by one. It throws StepSyntaxError at the first bad ARG. StepRunner::run
 * parses the step, then drives the Editor as the window would, through tool selection, mouse drags
 * and menu commands. StepHost answers the dialogs those commands open, from values run stores in
 * it before the command and clears after. A Seed step's value reaches only the next step, and the
 * first message a step shows is thrown as an Error when the step ends.
 */
#include "editor/recipe_runner.h"

#include "codecs/picture_file.h"
#include "editor/buffer_commands.h"
#include "editor/catalogue.h"
#include "editor/editor.h"
#include "editor/paste_commands.h"
#include "editor/routines.h"
#include "image/picture_limits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace cpx {

namespace {

// Coordinates further out than this are no place the window can press.
constexpr int coordinateLimit = 1 << 20;

// A step with its ARGs read.
struct ParsedStep {
    // Set for a step kind and null for an effect; run tells the two apart by whether effect is
    // set.
    const StepKindInfo* kind = nullptr; // none for an effect
    const EffectInfo* effect = nullptr;
    std::uint32_t seed = 0;
    Rgb color = 0;
    bool on = false;
    int penModeIndex = 0;
    std::string text; // the pen size's text, or the FILE
    MouseButton button = MouseButton::Left;
    std::vector<Point> points;
    TextDesign design;
    SelectionAction action = SelectionAction::Cancel;
    TransparentPasteOptions transparent;
    GradientOption gradient;
    // Empty when the Gradient step gave no WIDTH and HEIGHT; the designer then keeps the size
    // Editor::designGradient took from the picture on screen.
    std::optional<Size> gradientSize;
};

// Reads a step's ARGs by position and checks each against the kind's rules. Every failure throws
// StepSyntaxError naming the step and the row's usage text, so no caller ever gets a half-read
// value.
class StepReader {
public:
    StepReader(const StepText& step, const StepKindInfo& row) : m_step(step), m_row(row) {}

    [[noreturn]] void fail(const std::string& problem) const
    {
        throw StepSyntaxError(m_step.name + "=" + m_row.args + ": " + problem);
    }

    // The number of ARGs must lie in [least, most].
    void count(std::size_t least, std::size_t most) const
    {
        const std::size_t given = m_step.args.size();
        if (given >= least && given <= most)
            return;
        // An empty usage text means the kind takes no ARG at all, which gets its own message
        // instead of a count.
        if (!*m_row.args)
            throw StepSyntaxError(m_step.name + " takes no ARG");
        fail(std::to_string(given) + " ARG" + (given == 1 ? "" : "s") + " given");
    }

    const std::string& arg(std::size_t i) const { return m_step.args.at(i); }
    std::size_t size() const { return m_step.args.size(); }

    // The whole text must be a decimal integer. from_chars stops at the first non-digit, so for
    // '12x' end falls short and the read fails. A value too large for long long sets an error
    // code. Both cases report 'not a whole number' before the range is checked.
    long long number(std::size_t i, long long least, long long most) const
    {
        const std::string& text = arg(i);
        long long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            fail("'" + text + "' is not a whole number");
        if (value < least || value > most)
            fail("'" + text + "' is not from " + std::to_string(least) + " to " + std::to_string(most));
        return value;
    }

    Point point(std::size_t i) const
    {
        // Reads ARGs i and i+1 as x and y, each within plus or minus coordinateLimit (1048576), so
        // the casts to int cannot overflow.
        return {static_cast<int>(number(i, -coordinateLimit, coordinateLimit)), static_cast<int>(number(i + 1, -coordinateLimit, coordinateLimit))};
    }

    Rgb color(std::size_t i) const
    {
        std::optional<Rgb> color = colorFromHex(arg(i));
        if (!color)
            fail("'" + arg(i) + "' is not a colour RRGGBB");
        return *color;
    }

    bool onOff(std::size_t i) const
    {
        // Only the exact lower-case words pass; 'On' or 'ON' fail.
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

    // Only checks that the name is not empty; the file itself is first opened when the step runs.
    std::string file(std::size_t i) const
    {
        if (arg(i).empty())
            fail("the FILE is missing");
        return arg(i);
    }

private:
    const StepText& m_step;
    const StepKindInfo& m_row;
};

// The ARG matches a mode when it equals that mode's caption lowered. Only the captions are
// lowered, so an ARG with capitals matches none. The index returned is the mode's place in
// penModes().
int penModeIndexNamed(const StepReader& reader, const std::string& name)
{
    const std::span<const PenMode> modes = penModes();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        std::string caption = modes[i].caption;
        std::transform(caption.begin(), caption.end(), caption.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (caption == name)
            return static_cast<int>(i);
    }
    reader.fail("'" + name + "' is not a pen mode: normal, masknotpen, maskpen, maskpennot, mergenotpen, mergepen, mergepennot, notcopypen, "
                "notmaskpen, notmergepen, notxorpen or xorpen");
}

// The kind is looked up by name and ARG count. A name with no row for that count is taken as an
// effect, which must exist by that name; argumentsProblem checks its ARGs, and an empty problem
// means they pass. Nothing in the editor is touched, which lets checkStep check a recipe before it
// runs.
ParsedStep parseStep(const StepText& step)
{
    ParsedStep parsed;
    const StepKindInfo* row = stepKindOf(step.name, step.args.size());
    if (!row) {
        parsed.effect = findEffectByName(step.name);
        if (!parsed.effect)
            throw StepSyntaxError("unknown effect '" + step.name + "'");
        std::string problem = argumentsProblem(*parsed.effect, step.args);
        if (!problem.empty())
            throw StepSyntaxError(problem);
        return parsed;
    }
    parsed.kind = row;
    const StepReader r(step, *row);
    switch (row->kind) {
    case StepKind::Seed:
        r.count(1, 1);
        // 0xFFFFFFFF is the largest uint32_t, so the cast keeps every accepted value.
        parsed.seed = static_cast<std::uint32_t>(r.number(0, 0, 0xFFFFFFFFll));
        break;
    case StepKind::Pen:
    case StepKind::Brush:
        r.count(1, 1);
        parsed.color = r.color(0);
        break;
    case StepKind::PenMode:
        r.count(1, 1);
        parsed.penModeIndex = penModeIndexNamed(r, r.arg(0));
        break;
    case StepKind::PenSize:
        r.count(1, 1);
        parsed.text = r.arg(0);
        break;
    case StepKind::FillShape:
    case StepKind::Peaks:
    case StepKind::Wrap:
        r.count(1, 1);
        parsed.on = r.onOff(0);
        break;
    case StepKind::Gradient: {
        // Four ARGs give the style, two colours and the angle, and six add WIDTH and HEIGHT. Five
        // lies in the counted range but has a WIDTH without its HEIGHT.
        r.count(4, 6);
        if (r.size() == 5)
            r.fail("a WIDTH needs its HEIGHT");
        // The first four ARGs are joined back with commas so the gradient option parser reads them
        // as one text.
        std::string option = r.arg(0) + "," + r.arg(1) + "," + r.arg(2) + "," + r.arg(3);
        std::optional<GradientOption> gradient = parseGradientOption(option);
        if (!gradient)
            r.fail("'" + option + "' is not a style, two colours RRGGBB and an angle");
        parsed.gradient = *gradient;
        if (r.size() == 6) {
            // Each side is capped at maxPictureSide on its own; pictureSizeAllowed then judges the
            // two together, so two sides each within the cap can still be refused.
            parsed.gradientSize = Size{static_cast<int>(r.number(4, 1, maxPictureSide)), static_cast<int>(r.number(5, 1, maxPictureSide))};
            if (!pictureSizeAllowed(parsed.gradientSize->width, parsed.gradientSize->height))
                r.fail("the gradient is larger than a picture may be");
        }
        break;
    }
    case StepKind::FreeHand:
        // FreeHand needs the button and at least one x,y pair, so an odd count of 3 or more:
        // 'left,1,2,3,4' presses at (1,2) and releases at (3,4).
        if (r.size() < 3 || r.size() % 2 == 0)
            r.count(3, 2); // an ARG count it cannot be
        parsed.button = r.button(0);
        for (std::size_t i = 1; i < r.size(); i += 2)
            parsed.points.push_back(r.point(i));
        break;
    case StepKind::Line:
    case StepKind::Rectangle:
    case StepKind::Ellipse:
        r.count(5, 5);
        parsed.button = r.button(0);
        // ARGs 1 and 2 are the start and ARGs 3 and 4 the end; drag presses at the first and
        // releases at the second.
        parsed.points = {r.point(1), r.point(3)};
        break;
    case StepKind::Fill:
    case StepKind::EyeDropper:
        r.count(3, 3);
        parsed.button = r.button(0);
        parsed.points = {r.point(1)};
        break;
    case StepKind::Text: {
        r.count(7, 7);
        // The seven ARGs are X, Y, FONT, SIZE, STYLE, COLOUR and TEXT; only the TEXT may be empty.
        parsed.points = {r.point(0)};
        TextStyle& style = parsed.design.style;
        style.fontName = r.arg(2);
        if (style.fontName.empty())
            r.fail("the FONT is missing");
        style.pointSize = static_cast<int>(r.number(3, -10000, 10000));
        const std::string& styleName = r.arg(4);
        if (styleName != "regular" && styleName != "bold" && styleName != "italic" && styleName != "bold-italic")
            r.fail("'" + styleName + "' is not a style: regular, bold, italic or bold-italic");
        // 'bold-italic' sets both flags, since it starts with bold and ends with italic; 'regular'
        // sets neither.
        style.bold = styleName.starts_with("bold");
        style.italic = styleName.ends_with("italic");
        style.color = r.color(5);
        parsed.design.text = r.arg(6);
        break;
    }
    case StepKind::Select:
        r.count(5, 5);
        parsed.points = {r.point(0), r.point(2)};
        if (r.arg(4) == "crop")
            parsed.action = SelectionAction::Crop;
        else if (r.arg(4) == "buffer")
            parsed.action = SelectionAction::CopyToBuffer;
        else
            r.fail("'" + r.arg(4) + "' is not crop or buffer");
        break;
    case StepKind::Buffer:
    case StepKind::Paste:
    case StepKind::Texture:
        r.count(1, 1);
        parsed.text = r.file(0);
        break;
    case StepKind::PasteTransparent:
        // After FILE come two optional ARGs: the transparent colour (normal, pen, or any other
        // text read as RRGGBB) and resize on or off. When left out, they keep the
        // TransparentPasteOptions defaults.
        r.count(1, 3);
        parsed.text = r.file(0);
        if (r.size() > 1) {
            if (r.arg(1) == "normal") {
                parsed.transparent.choice = TransparentChoice::Normal;
            } else if (r.arg(1) == "pen") {
                parsed.transparent.choice = TransparentChoice::Pen;
            } else {
                parsed.transparent.choice = TransparentChoice::Custom;
                parsed.transparent.customColor = r.color(1);
            }
        }
        if (r.size() > 2)
            parsed.transparent.resize = r.onOff(2);
        break;
    case StepKind::PasteSelection:
        r.count(3, 3);
        parsed.text = r.file(0);
        parsed.points = {r.point(1)};
        break;
    case StepKind::CopyImageToBuffer:
    case StepKind::PasteBuffer:
    case StepKind::PasteGradient:
    case StepKind::Undo:
    case StepKind::Reset:
    case StepKind::New:
        r.count(0, 0);
        break;
    }
    return parsed;
}

// An empty folder leaves the FILE as given, relative to the working directory. Otherwise the FILE
// is joined to the folder, and by std::filesystem rules an absolute FILE replaces the folder.
std::string inFolder(const std::string& folder, const std::string& file)
{
    if (folder.empty())
        return file;
    return (std::filesystem::path(folder) / file).string();
}

// A mouse drag through the points: pressed at the first, moved through the others, released
// at the last.
void drag(Editor& editor, MouseButton button, const std::vector<Point>& points)
{
    // points must not be empty, and every drag step parses to at least one point. With a single
    // point, press and release fall on it with no move between, which makes a click.
    tools::mouseDown(editor, button, points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        tools::mouseMove(editor, points[i]);
    tools::mouseUp(editor, button, points.back());
}

void runEffect(Editor& editor, StepHost& host, const EffectInfo& effect, const std::vector<std::string>& args, std::optional<std::uint32_t> seed)
{
    // The effect still runs without a Buffer; the warning only says it will change nothing.
    if (effect.merges == MergeSource::Buffer && !editor.bufferFilled())
        host.warn(std::string(effect.cliName) + " without --buffer leaves the picture as it is");
    const Bitmap& picture = editor.doc().work;
    // ARGs become values using the Peaks checkbox as it stands now and the work picture's size, so
    // earlier peaks steps and size changes affect how they are read.
    const Values values = valuesFromArguments(effect, args, editor.panel().ckbxPeaks.checked, {picture.width(), picture.height()});
    editor.run(effect, values, seed);
}

} // namespace

// Effect names come first, then the seamless commands, then each step kind whose name is not
// already listed.
std::vector<std::string> stepNames()
{
    std::vector<std::string> names;
    for (const EffectInfo& info : effectCatalogue())
        names.emplace_back(info.cliName);
    for (const EffectInfo& command : seamlessCommands())
        names.emplace_back(command.cliName);
    for (const StepKindInfo& kind : stepKinds())
        if (std::find(names.begin(), names.end(), kind.name) == names.end())
            names.emplace_back(kind.name);
    return names;
}

void checkStep(const StepText& step)
{
    // The parse result is discarded; only the StepSyntaxError it may throw matters.
    parseStep(step);
}

// ---------------------------------------------------------------------------------------------
// The step host

bool StepHost::askTransparentPaste(TransparentPasteOptions& options, Rgb, Rgb)
{
    // Answers with the options run stored from the step and ignores the colours offered.
    options = transparentPaste;
    return true;
}

bool StepHost::askMapTexture(TextureDialog& dialog)
{
    // A texture read by a Texture step comes first. Otherwise the dialog uses whatever it already
    // holds, such as the Buffer mapTexture handed it. With neither, the recipe stops with an
    // Error.
    if (texture)
        dialog.loadTexture(*texture);
    else if (dialog.texture().isEmpty())
        throw Error("map-texture needs a texture: give --texture FILE, or --buffer FILE to use the Buffer");
    return true;
}

bool StepHost::confirm(const std::string& text)
{
    // Every question is answered yes, and the text is passed on as a warning.
    warn(text);
    return true;
}

void StepHost::showMessage(const std::string& text)
{
    // Only the first message a step shows is kept; run throws it once the step ends.
    if (!refusal)
        refusal = text;
}

void StepHost::showError(const std::string& message)
{
    if (!refusal)
        refusal = message;
}

bool StepHost::designGradient(GradientRenderer& renderer, Size)
{
    renderer.setGradientStyle(gradient.style);
    renderer.setBeginColor(gradient.beginColor);
    renderer.setEndColor(gradient.endColor);
    renderer.setStartAngle(gradient.startAngle);
    if (gradientSize)
        renderer.setSize(gradientSize->width, gradientSize->height);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The runner

StepRunner::StepRunner(Editor& editor, StepHost& host) : m_editor(editor), m_host(host) {}

void StepRunner::run(const StepText& step, const std::string& folder)
{
    // The step is parsed before anything changes, so a syntax error leaves the seed, the refusal
    // and the editor as they were.
    const ParsedStep parsed = parseStep(step);
    m_host.refusal.reset();
    // Taking the seed clears it, so a Seed step reaches only the step right after it, of whatever
    // kind. A Seed step itself then stores its new value below.
    const std::optional<std::uint32_t> seed = std::exchange(m_seed, std::nullopt);
    Editor& editor = m_editor;
    ToolState& tools = editor.tools();
    if (parsed.effect) {
        runEffect(editor, m_host, *parsed.effect, step.args, seed);
        if (m_host.refusal)
            throw Error(*m_host.refusal);
        return;
    }
    switch (parsed.kind->kind) {
    case StepKind::Seed:
        m_seed = parsed.seed;
        break;
    case StepKind::Pen:
        editor.setPenColor(parsed.color);
        break;
    case StepKind::Brush:
        editor.setBrushColor(parsed.color);
        break;
    case StepKind::PenMode:
        tools.penModeIndex = parsed.penModeIndex;
        break;
    case StepKind::PenSize:
        tools.penSizeText = parsed.text;
        break;
    case StepKind::FillShape:
        tools.fillShape = parsed.on;
        break;
    case StepKind::Peaks:
        editor.setUsePeaks(parsed.on);
        break;
    case StepKind::Wrap:
        editor.panel().ckbxWrap.checked = parsed.on;
        break;
    case StepKind::Gradient:
        // Designed now, at this size: the gradient no longer follows the picture.
        m_host.gradient = parsed.gradient;
        m_host.gradientSize = parsed.gradientSize;
        editor.gradient().followsPicture = false;
        editor.designGradient();
        break;
    case StepKind::FreeHand:
    case StepKind::Line:
    case StepKind::Rectangle:
    case StepKind::Ellipse:
    case StepKind::Fill:
    case StepKind::EyeDropper:
        // For these six kinds the row names the drawing tool to select.
        tools::selectTool(editor, *parsed.kind->tool);
        drag(editor, parsed.button, parsed.points);
        break;
    case StepKind::Text: {
        // A click places the text, the overlay is moved to its place, and a second click
        // stamps it.
        const Point at = parsed.points.front();
        // The design sits in the host only for the first click and is cleared right after it.
        m_host.textDesign = parsed.design;
        tools::selectTool(editor, DrawTool::Text);
        drag(editor, MouseButton::Left, {at});
        m_host.textDesign.reset();
        // When no text was placed, the step ends without a second click.
        if (!tools.textPlaced)
            break;
        const Size overlay{tools.textOverlay.width(), tools.textOverlay.height()};
        // This is the centre of the overlay placed at the click: at (10,20) with a 100 x 40
        // overlay, the second click goes to (60,40).
        const Point centre{at.x + overlay.width / 2, at.y + overlay.height / 2};
        tools::mouseMove(editor, centre);
        drag(editor, MouseButton::Left, {centre});
        break;
    }
    case StepKind::Select:
        // The action answers the selection prompt during the drag. It is set back to Cancel
        // afterwards so a later selection is not cropped or copied unasked.
        m_host.selectionAction = parsed.action;
        tools::selectTool(editor, DrawTool::Selection);
        drag(editor, MouseButton::Left, parsed.points);
        m_host.selectionAction = SelectionAction::Cancel;
        break;
    case StepKind::Buffer:
        commands::loadBufferFromFile(editor, inFolder(folder, parsed.text));
        break;
    case StepKind::CopyImageToBuffer:
        commands::copyImageToBuffer(editor);
        break;
    case StepKind::PasteBuffer:
        commands::pasteBufferToImage(editor);
        break;
    case StepKind::PasteGradient: {
        GradientState& gradient = editor.gradient();
        // A gradient that follows the picture is first resized to the picture on screen and
        // redrawn, so the pasted gradient matches the current size.
        if (gradient.followsPicture) {
            const Bitmap& picture = editor.doc().onScreen();
            gradient.gradient.setSize(picture.width(), picture.height());
            gradient.gradient.render();
        }
        editor.pasteGradientToImage();
        break;
    }
    case StepKind::Paste:
    case StepKind::PasteTransparent:
    case StepKind::PasteSelection:
        // The file serves as the clipboard only for this command and is cleared afterwards.
        m_host.clipboard = readPictureFile(inFolder(folder, parsed.text));
        if (parsed.kind->kind == StepKind::Paste) {
            commands::replaceImage(editor);
        } else if (parsed.kind->kind == StepKind::PasteTransparent) {
            m_host.transparentPaste = parsed.transparent;
            commands::transparentPaste(editor);
        } else {
            commands::startFloatingPaste(editor);
            commands::moveFloatingPaste(editor, parsed.points.front());
            commands::grabFloatingPaste(editor);
            commands::floatingPasteMouseMove(editor);
        }
        m_host.clipboard.reset();
        break;
    case StepKind::Texture:
        // The texture stays in the host for later map-texture steps until another Texture step
        // replaces it.
        m_host.texture = readPictureFile(inFolder(folder, parsed.text));
        break;
    case StepKind::Undo:
        editor.undo();
        break;
    case StepKind::Reset:
        editor.reset();
        break;
    case StepKind::New:
        editor.newPicture();
        break;
    }
    // Commands report refusals through showMessage or showError instead of failing; any refusal
    // recorded ends the recipe here as an Error.
    if (m_host.refusal)
        throw Error(*m_host.refusal);
}

} // namespace cpx
