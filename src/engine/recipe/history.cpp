/*
 * Keeps the editor's action history as a list of entries, each with an optional snapshot of the
 * document and the recipe steps and files that replay it, and builds the HistoryAction each kind
 * of edit records. record appends after the current entry, dropping any entries past it, then
 * enforceBudget drops the oldest snapshots until their pictures fit the byte budget and erases
 * entries no recipe reaches any more. show puts a kept snapshot back into the editor, and recipe
 * joins the steps from the last opened file up to the current entry. undoAction decides whether an
 * Undo replays as an undo step or through the Buffer.
 */
#include "recipe/history.h"

#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "editor/tool_kinds.h"
#include "text_case.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdio>
#include <span>
#include <unordered_set>

namespace cpx {

namespace {

// Captures everything show puts back; unchanged compares only the pictures, sizes and labels, and
// show restores pen and gradient only after a settings change.
HistoryState stateOf(const Editor& editor)
{
    const Document& doc = editor.doc();
    return {.work = doc.work,
            .shown = doc.shown,
            .orig = doc.orig,
            .undo = doc.undo,
            .buffer = doc.buffer,
            .shownSize = doc.shownSize,
            .panelSize = doc.panelSize,
            .sizeLabels = doc.sizeLabels,
            .bufferFilled = editor.bufferFilled(),
            .pen = editor.penColor(),
            .gradient = editor.gradient(),
            .gradientThumbnail = editor.thumbnails().gradient};
}

bool samePicture(const Bitmap& a, const Bitmap& b)
{
    // An empty picture matches only an empty one; otherwise the test is sharesPixelsWith, not a
    // comparison of pixel values.
    return a.isEmpty() ? b.isEmpty() : a.sharesPixelsWith(b);
}

// Whether an action left the document as it was. The undo snapshot does not count: clicks
// that change nothing take one too.
bool unchanged(const HistoryState& a, const HistoryState& b)
{
    // Pen and gradient are left out; record keeps such changes when the action says
    // changesSettings.
    return samePicture(a.work, b.work) && samePicture(a.shown, b.shown) && samePicture(a.orig, b.orig) && samePicture(a.buffer, b.buffer) &&
           a.shownSize == b.shownSize && a.panelSize == b.panelSize && a.sizeLabels == b.sizeLabels && a.bufferFilled == b.bufferFilled;
}

std::size_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // When the system cannot tell, 4 GiB is assumed, which gives a default budget of at least 1
    // GiB.
    if (pages <= 0 || pageSize <= 0)
        return std::size_t{1} << 32;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

std::string blackInput(Size size)
{
    return "black:" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string nameOf(const std::string& line)
{
    // The line up to its first " (", or the whole line when it has none: "Open a.png (copy)" gives
    // "Open a.png".
    return line.substr(0, line.find(" ("));
}

} // namespace

History::History(const Editor& editor)
{
    HistoryEntry start;
    start.state = stateOf(editor);
    // The start entry has no steps: recipe() gives it the black input at the shown size and
    // settings steps from the command line's defaults.
    start.line = "Start: black " + std::to_string(start.state->work.width()) + " × " + std::to_string(start.state->work.height());
    start.name = start.line;
    start.settings = settingsOf(editor);
    start.replayUndo = start.state->undo;
    m_entries.push_back(std::move(start));
}

std::size_t History::defaultBudget(std::size_t pictureBytes)
{
    // A quarter of physical memory, but never under twenty pictures: 16 GiB of memory and a 4 MiB
    // picture give 4 GiB.
    return std::max(physicalMemory() / 4, 20 * pictureBytes);
}

void History::setBudget(std::optional<std::size_t> bytes)
{
    m_budget = bytes;
    enforceBudget();
}

std::size_t History::budget() const
{
    if (m_budget)
        return *m_budget;
    // The current entry always keeps its snapshot, so the default follows the current working
    // picture's size.
    const HistoryState& state = *m_entries[m_current].state;
    return defaultBudget(state.work.byteCount());
}

std::size_t History::bytes() const
{
    // Each pixel store is counted once, by its bits pointer, since entries whose pictures did not
    // change share them.
    std::unordered_set<const std::uint8_t*> counted;
    std::size_t total = 0;
    auto count = [&](const Bitmap& picture) {
        if (!picture.isEmpty() && counted.insert(picture.bits()).second)
            total += picture.byteCount();
    };
    for (const HistoryEntry& entry : m_entries) {
        for (const RecipeFile& file : entry.files)
            count(file.picture);
        count(entry.openedPicture);
        if (!entry.state)
            continue;
        for (const Bitmap* picture : {&entry.state->work, &entry.state->shown, &entry.state->orig, &entry.state->undo, &entry.state->buffer,
                                      &entry.state->gradient.bitmap(), &entry.state->gradientThumbnail})
            count(*picture);
    }
    return total;
}

void History::record(const Editor& editor, HistoryAction action)
{
    HistoryState state = stateOf(editor);
    const HistoryEntry& previous = m_entries[m_current];
    // Pictures and sizes as they were, with no file opened and no settings changed, record
    // nothing.
    if (!action.openedFile && !action.changesSettings && unchanged(state, *previous.state))
        return;

    HistoryEntry entry;
    // A texture step makes the replay map this texture on every run from now on: it is needed
    // only where the replay's would be another.
    entry.replayTexture = action.openedFile ? Bitmap() : previous.replayTexture;
    // A texture other than the one the replay already maps gets a step, put before the action's
    // own, and the file it reads; after an opened file the replay maps none, so any texture gets
    // one.
    if (!action.mappedTexture.isEmpty() && !(action.mappedTexture == entry.replayTexture)) {
        const std::string name = fileName("texture");
        action.steps.insert(action.steps.begin(), recipe::textureStep(name));
        action.files.push_back({name, action.mappedTexture});
        entry.replayTexture = action.mappedTexture;
    }
    entry.name = action.name.empty() ? nameOf(action.line) : std::move(action.name);
    entry.line = std::move(action.line);
    entry.changesSettings = action.changesSettings;
    entry.settings = settingsOf(editor);
    // The settings first go from the previous entry's to those the action started from:
    // settingsBefore when its own steps change them further, else the settings now. A file-opening
    // entry gets none, since recipe() starts it from the command line's defaults.
    if (!action.openedFile)
        entry.steps = settingSteps(previous.settings, action.settingsBefore.value_or(entry.settings));
    entry.steps.insert(entry.steps.end(), action.steps.begin(), action.steps.end());
    entry.files = std::move(action.files);
    entry.openedFile = std::move(action.openedFile);
    if (entry.openedFile)
        entry.openedPicture = state.orig;
    // A replay that starts at an opened file has an undo snapshot of its own.
    if (action.replayUndoIsPictureBefore)
        entry.replayUndo = previous.state->shown.isEmpty() ? previous.state->work : previous.state->shown;
    else if (action.keepsUndo)
        entry.replayUndo = previous.replayUndo;
    else if (!entry.openedFile)
        entry.replayUndo = state.undo;
    // The state is moved in last, after the replayUndo cases may have read state.undo. Without
    // either flag, an opened file leaves replayUndo unset and any other action takes the window's
    // new snapshot.
    entry.state = std::move(state);

    // Recording after stepping back drops the entries past the current one; the new entry becomes
    // current.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_current) + 1, m_entries.end());
    m_entries.push_back(std::move(entry));
    m_current = m_entries.size() - 1;
    enforceBudget();
}

HistoryAction History::undoAction(const Editor& editor)
{
    const Document& doc = editor.doc();
    const HistoryEntry& previous = m_entries[m_current];
    // The action undone took the undo snapshot; those after it took none.
    std::size_t undone = m_current;
    // E.g. entries 2 and 3 hold the window's snapshot and entry 1 another: the walk stops at 2,
    // the entry that took it, whose name goes into the line. A dropped snapshot also stops it.
    while (undone > 0 && m_entries[undone - 1].state && samePicture(m_entries[undone - 1].state->undo, doc.undo))
        --undone;
    // No name when the walk reached the start entry or the entry's snapshot is gone.
    const bool named = undone > 0 && m_entries[undone].state && samePicture(m_entries[undone].state->undo, doc.undo);
    const std::string line = named ? "Undo " + m_entries[undone].name : "Undo";
    // The replay's snapshot is the window's, so one undo step does the same.
    if (doc.undo == previous.replayUndo)
        return {.line = line, .steps = {recipe::undoStep()}};
    // The replay's undo snapshot holds another picture (the window's was taken by a click that
    // changed nothing, or before an opened file): the picture comes back through the Buffer,
    // which then gets its own content again.
    HistoryAction action{.line = line, .steps = {}};
    action.replayUndoIsPictureBefore = true;
    const std::string picture = fileName("undo");
    // The window's undo picture goes through the Buffer and is pasted; when the Buffer held
    // something, a later step loads its earlier content back.
    action.steps = {recipe::bufferStep(picture), recipe::pasteBufferStep()};
    action.files.push_back({picture, doc.undo});
    if (previous.state->bufferFilled) {
        const std::string buffer = fileName("buffer");
        action.steps.push_back(recipe::bufferStep(buffer));
        action.files.push_back({buffer, previous.state->buffer});
    }
    return action;
}

bool History::show(Editor& editor, std::size_t index)
{
    if (!canShow(index))
        return false;
    const HistoryState& state = *m_entries[index].state;
    Document& doc = editor.doc();
    doc.work = state.work;
    doc.shown = state.shown;
    doc.orig = state.orig;
    doc.undo = state.undo;
    doc.shownSize = state.shownSize;
    doc.panelSize = state.panelSize;
    doc.sizeLabels = state.sizeLabels;
    // An empty Buffer in the snapshot clears the Buffer and its thumbnail; fillBuffer runs only
    // when the Buffer holds other pixels than the snapshot's.
    if (!state.bufferFilled) {
        doc.buffer.clear();
        editor.thumbnails().buffer.clear();
    } else if (!samePicture(doc.buffer, state.buffer)) {
        editor.fillBuffer(state.buffer);
    }
    MenuStates& menus = editor.menus();
    menus.pasteBufferToImage = menus.mergeBufferWithImage = menus.copyBufferToClipboard = state.bufferFilled;
    // As a replay up to the entry has them.
    const auto from = static_cast<std::ptrdiff_t>(std::min(m_current, index));
    const auto to = static_cast<std::ptrdiff_t>(std::max(m_current, index));
    // Pen and gradient come back only when an entry past the lower index up to the higher one
    // changed settings, in either direction: moving from 2 to 5, or from 5 to 2, checks entries 3,
    // 4 and 5.
    if (std::any_of(m_entries.begin() + from + 1, m_entries.begin() + to + 1,
                    [](const HistoryEntry& entry) { return entry.changesSettings; })) {
        editor.setPenColor(state.pen);
        editor.gradient() = state.gradient;
        editor.thumbnails().gradient = state.gradientThumbnail;
    }
    m_current = index;
    return true;
}

Recipe History::recipe() const
{
    std::size_t start = m_current;
    // The recipe starts at the last opened file at or before the current entry, or at the start
    // entry.
    while (start > 0 && !m_entries[start].openedFile)
        --start;
    const HistoryEntry& first = m_entries[start];
    Recipe recipe;
    recipe.input = first.openedFile ? *first.openedFile : blackInput(first.state ? first.state->shownSize : Size{256, 256});
    recipe.inputPicture = first.openedPicture;
    recipe.steps = settingSteps(cliDefaultSettings, first.settings);
    // Each entry's steps and files in order up to the current one; entries past it, left by
    // stepping back, are not included.
    for (std::size_t i = start; i <= m_current; ++i) {
        const HistoryEntry& entry = m_entries[i];
        recipe.steps.insert(recipe.steps.end(), entry.steps.begin(), entry.steps.end());
        recipe.files.insert(recipe.files.end(), entry.files.begin(), entry.files.end());
    }
    return recipe;
}

std::string History::fileName(const std::string& stem, const std::string& extension)
{
    // The counter only grows and is shared by all stems, so names never repeat: fileName("paste")
    // then fileName("buffer") give paste-1 and buffer-2, each followed by the extension.
    return stem + "-" + std::to_string(++m_fileCount) + extension;
}

void History::enforceBudget()
{
    const std::size_t limit = budget();
    // The oldest snapshots go first; the current one stays whatever it costs.
    for (std::size_t i = 0; i < m_entries.size() && bytes() > limit; ++i) {
        if (i == m_current || !m_entries[i].state)
            continue;
        m_entries[i].state.reset();
        m_droppedOlder = true;
    }
    // Entries before the file the oldest shown entry starts from are in no recipe any more.
    std::size_t oldest = 0;
    // Stops at the latest at m_current, whose snapshot is never dropped.
    while (!m_entries[oldest].state)
        ++oldest;
    std::size_t start = oldest;
    while (start > 0 && !m_entries[start].openedFile)
        --start;
    // E.g. the oldest kept snapshot at 5 and the last file opened at or before it at 3: entries 0
    // to 2 are erased and m_current moves from 7 to 4.
    if (start > 0) {
        m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(start));
        m_current -= start;
    }
}

namespace {

std::string pointText(Point at)
{
    return "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

const char* penModeCaption(int index)
{
    const std::span<const PenMode> modes = penModes();
    // An index outside the modes gives the first mode's caption.
    return index >= 0 && index < static_cast<int>(modes.size()) ? modes[static_cast<std::size_t>(index)].caption : modes.front().caption;
}

} // namespace

EffectRunStart effectRunStart(const Editor& editor)
{
    // Taken before an effect runs, so effectAction can tell whether it took a new undo snapshot or
    // made a new gradient.
    const Bitmap& picture = editor.doc().onScreen();
    return {.undo = editor.doc().undo, .size = {picture.width(), picture.height()}, .gradient = editor.gradient().bitmap()};
}

HistoryAction effectAction(const Editor& editor, const EffectInfo& effect, const Values& values, const EffectOutcome& outcome,
                           const EffectRunStart& start)
{
    const bool usePeaks = editor.panel().ckbxPeaks.checked;
    const std::optional<std::uint32_t> seed = outcome.seed;
    const std::vector<std::string> arguments = argumentsFromValues(effect, values);
    const std::string name = effect.cliName;
    HistoryAction action;
    if (name == "edge-merge") {
        // Shown as a fraction of its first argument, e.g. "Edge Merge 1/4".
        action.line = "Edge Merge 1/" + arguments.at(0);
    } else if (name == "4-way-flip") {
        action.line = "4 Way Flip";
    } else {
        action.line = action.name = effect.treeLabel;
        const std::vector<std::size_t> order = effect.argumentOrder();
        // Arguments come in argumentOrder, so the i-th argument is captioned by the field at
        // order[i].
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const EffectField& field = effect.fields[order[i]];
            std::string caption = field.captionFor(usePeaks);
            // A field with no caption is named by its lower-cased arg, except a colour, whose
            // value stands alone.
            if (caption.empty() && field.kind != FieldKind::Color)
                caption = lowerCase(field.arg);
            // E.g. label L with fields a and b: "L: a 3, b 5".
            action.line += (i == 0 ? ": " : ", ") + (caption.empty() ? "" : caption + " ") + arguments[i];
        }
    }
    // An effect that drew random values reports its seed; a seed step before the effect step makes
    // the replay draw the same.
    if (seed) {
        action.line += (arguments.empty() ? ": seed " : ", seed ") + std::to_string(*seed);
        action.steps.push_back(recipe::seedStep(*seed));
    }
    action.steps.push_back(recipe::effectStep(effect, values));
    action.mappedTexture = outcome.texture;
    if (!action.mappedTexture.isEmpty())
        action.line += ", texture " + sizeText(action.mappedTexture);
    // A snapshot of the picture the undo snapshot already holds cannot be told from none;
    // taken as none, a later Undo is repeated through the Buffer, which is exact either way.
    action.keepsUndo = editor.doc().undo.sharesPixelsWith(start.undo);
    const GradientState& gradient = editor.gradient();
    if (!gradient.bitmap().isEmpty() && !gradient.bitmap().sharesPixelsWith(start.gradient)) {
        // The effect designed a gradient (closing the designer pastes it too). At another size
        // than the picture had, it gave the picture that size: the design's step carries it.
        action.settingsBefore = settingsOf(editor);
        const Size designed{gradient.gradient.width(), gradient.gradient.height()};
        // The settings before the design step carry the designed size only when it differs from
        // the picture's size at the start.
        if (designed != start.size)
            action.settingsBefore->gradientSize = designed;
        action.changesSettings = true;
    }
    return action;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string sizeText(const Bitmap& picture)
{
    return "(" + std::to_string(picture.width()) + " × " + std::to_string(picture.height()) + ")";
}

HistoryAction openAction(History& history, const Editor& editor, const std::string& path)
{
    // Absolute, so that the command line finds it from any folder and never takes it for a
    // generated picture such as black:256x256.
    HistoryAction action{.line = "Open " + baseName(path), .openedFile = std::filesystem::absolute(path).string()};
    // A recipe that starts at this file has none of the earlier steps that filled the Buffer, so
    // its content is saved and loaded back by a step.
    if (editor.bufferFilled()) {
        const std::string buffer = history.fileName("buffer");
        action.steps = {recipe::bufferStep(buffer)};
        action.files = {{buffer, editor.doc().buffer}};
    }
    return action;
}

HistoryAction pasteAction(History& history, const std::string& line, const Bitmap& pasted, const std::function<std::string(const std::string&)>& step)
{
    // The pasted picture is saved under a numbered name that the step reads.
    const std::string name = history.fileName("paste");
    return {.line = line, .steps = {step(name)}, .files = {{name, pasted}}};
}

HistoryAction transparentPasteAction(History& history, const Bitmap& pasted, const TransparentPasteOptions& options, Rgb transparent)
{
    return pasteAction(history, "Paste: Transparent " + sizeText(pasted) + ", leaving out " + hexFromColor(transparent) + (options.resize ? ", stretched" : ""),
                       pasted, [&](const std::string& name) { return recipe::pasteTransparentStep(name, options); });
}

HistoryAction strokeAction(const Editor& editor)
{
    const ToolState& state = editor.tools();
    const ToolKind& tool = toolKind(state.drawTool);
    HistoryAction action{.name = tool.name};
    // A tool with no recipe step gives an action with only a name: no line and no steps.
    if (!tool.step)
        return action;
    const std::vector<Point>& points = state.stroke;
    // A negative PenSize keeps the canvas's width, which a selection drag or a step back may
    // have left other than a replay's: the stroke names the width it drew with.
    const std::string drawnWidth = std::to_string(state.canvas.penWidth());
    // The tool's own line function picks which of these texts it shows.
    const StrokeText text{.name = tool.name,
                          .count = std::to_string(points.size()),
                          .press = pointText(points.front()),
                          .dragged = pointText(state.dragFrom) + "–" + pointText(state.dragTo),
                          .mode = penModeCaption(state.penModeIndex),
                          .width = "width " + drawnWidth,
                          .pen = "pen " + hexFromColor(editor.penColor()),
                          .brush = hexFromColor(editor.brushColor()),
                          .filling = state.fillShape ? ", filled with " + hexFromColor(editor.brushColor()) : ", not filled"};
    action.line = tool.line(text);
    action.steps = {recipe::strokeStep(state.drawTool, state.strokeButton, tool.draws->stepPoints(state))};
    // For a tool that picks colour, the replay first sets the pen as it was at the press, then
    // runs the stroke; the entry counts as a settings change only when the pen did change.
    if (tool.pen == PenUse::Picks) {
        action.settingsBefore = settingsOf(editor);
        action.settingsBefore->pen = state.penAtPress;
        action.changesSettings = editor.penColor() != state.penAtPress;
    }
    // When the width drawn with is not the typed pen size, the settings before the stroke name
    // that width, so the replay draws with it.
    if (tool.pen == PenUse::Draws && drawnWidth != state.penSizeText) {
        action.settingsBefore = settingsOf(editor);
        action.settingsBefore->penSizeText = drawnWidth;
    }
    return roundTheEdges(std::move(action), state.tiled);
}

HistoryAction roundTheEdges(HistoryAction action, bool tiled)
{
    if (tiled && !action.line.empty())
        action.line += ", round the edges";
    return action;
}

HistoryAction blankPressAction(Point at)
{
    // The free hand's right button draws nothing: its press only takes the snapshot and makes
    // the blank area white, as this press did.
    const Point press[] = {at};
    return {.line = "Press at " + pointText(at) + " on the blank area: white",
            .name = "Press on the blank area",
            .steps = {recipe::strokeStep(DrawTool::FreeHand, MouseButton::Right, press)}};
}

HistoryAction selectionAction(Point from, Point to, bool crop)
{
    const std::string answer = crop ? ": Crop" : ": Copy to Buffer";
    return {.line = "Selection " + pointText(from) + "–" + pointText(to) + answer,
            .name = "Selection" + answer,
            .steps = {recipe::selectStep(from, to, crop ? SelectionAction::Crop : SelectionAction::CopyToBuffer)}};
}

HistoryAction textAction(Point at, const TextDesign& design)
{
    const TextStyle& style = design.style;
    const std::string styleName = style.bold ? (style.italic ? " bold italic" : " bold") : (style.italic ? " italic" : "");
    return {.line = "Text \"" + design.text + "\" at " + pointText(at) + ", " + style.fontName + " " + std::to_string(style.pointSize) + styleName +
                    ", " + hexFromColor(style.color),
            .name = "Text",
            .steps = {recipe::textStep(at, design)}};
}

HistoryAction gradientDesignAction(const Editor& editor)
{
    // The design's step comes from the settings it changed.
    const RecipeSettings settings = settingsOf(editor);
    const GradientOption& gradient = settings.gradient;
    std::string line = std::string("Gradient: Design ") + gradientStyleName(gradient.style) + ", " + hexFromColor(gradient.beginColor) + "–" +
                       hexFromColor(gradient.endColor) + ", angle " + std::to_string(gradient.startAngle);
    if (settings.gradientSize)
        line += ", " + std::to_string(settings.gradientSize->width) + " × " + std::to_string(settings.gradientSize->height);
    // No steps of its own: record's settings difference makes them, and keepsUndo carries the
    // replay's undo snapshot on.
    return {.line = line, .keepsUndo = true, .changesSettings = true};
}


void recordAction(Editor& editor, const std::function<HistoryAction(History&)>& build)
{
    // Without a history nothing is built, so no file numbers are spent.
    if (History* history = editor.history())
        history->record(editor, build(*history));
}

void recordAction(Editor& editor, HistoryAction action)
{
    if (History* history = editor.history())
        history->record(editor, std::move(action));
}

} // namespace cpx
