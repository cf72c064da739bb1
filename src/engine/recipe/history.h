#pragma once

#include "catalogue/effect_fields.h"
#include "catalogue/gradient_state.h"
#include "catalogue/host.h"
#include "image/bitmap.h"
#include "image/geometry.h"
#include "recipe/recipe.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cpx {

class Editor;
struct EffectInfo;
struct EffectOutcome;

// What an entry puts back when it is shown again: the document's pictures and what the window
// shows about them. Copies share pixels, so a state costs no picture copy of its own.
struct HistoryState {
    Bitmap work;
    Bitmap shown;
    Bitmap orig;
    Bitmap undo;
    Bitmap buffer;
    Size shownSize;
    Size panelSize;
    Size sizeLabels;
    bool bufferFilled = false;
    // What lines that change no picture change, put back when stepping over such a line.
    Rgb pen = 0;
    GradientState gradient;
    Bitmap gradientThumbnail;
};

// A picture-changing action as the front ends report it to the history.
struct HistoryAction {
    std::string line = {};               // as the History panel shows it
    // The action's short name, as the line of an Undo of it names it; empty for the line up
    // to its first " (".
    std::string name = {};
    std::vector<std::string> steps = {}; // the recipe steps that repeat it, settings aside
    std::vector<RecipeFile> files = {};  // the pictures those steps name
    // A picture file opened (File > Open, the command line, a drop): the recipe starts here.
    std::optional<std::string> openedFile = {};
    // A replay of the steps leaves the picture before them as its undo snapshot, where the
    // editor's is another.
    bool replayUndoIsPictureBefore = false;
    // The action took no undo snapshot of its own (a scroll, a Buffer filled): a replay keeps
    // the undo snapshot it had, which a click that changed nothing may have made differ from
    // the editor's.
    bool keepsUndo = false;
    // The settings the action ran with, where they are not the editor's after it (a gradient
    // pasted at another size than the picture's had).
    std::optional<RecipeSettings> settingsBefore = {};
    // The texture Map Texture mapped.
    Bitmap mappedTexture = {};
    // The action changed the pen or the gradient, maybe nothing else (the eyedropper, a
    // gradient design): it is recorded all the same, and stepping over it puts them back.
    bool changesSettings = false;
};

struct HistoryEntry {
    std::string line;
    std::string name;
    bool changesSettings = false;
    // Setting steps from the previous entry's settings, then the action's own steps.
    std::vector<std::string> steps;
    std::vector<RecipeFile> files;
    std::optional<std::string> openedFile;
    Bitmap openedPicture; // what the opened file held then
    RecipeSettings settings; // the editor's settings right after the action
    // The undo snapshot a replay of the recipe has after this entry; empty when unknown (a
    // replay starting at an opened file has its own).
    Bitmap replayUndo;
    // The texture a replay maps with after this entry, the last texture step's; empty before
    // the first.
    Bitmap replayTexture;
    // Empty once dropped to stay within the memory budget: the line stays for the recipe.
    std::optional<HistoryState> state;
};

// One entry per picture-changing action since the editor started, each with a snapshot of the
// picture after it, within a memory budget. Stepping back and forth shows the snapshots; an
// action after stepping back drops the entries after the current one.
class History {
public:
    // The first entry is the editor's picture as it is now.
    explicit History(const Editor& editor);

    // A quarter of physical memory, and at least 20 pictures of that size.
    static std::size_t defaultBudget(std::size_t pictureBytes);
    // Bytes the snapshots may hold; nothing for the default.
    void setBudget(std::optional<std::size_t> bytes);
    std::size_t budget() const;
    // The bytes of pixels the snapshots and recipe pictures hold, each block counted once.
    std::size_t bytes() const;

    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    std::size_t current() const { return m_current; }
    // Entries have been dropped from the front, or their pictures, to stay within the budget.
    bool droppedOlder() const { return m_droppedOlder; }

    // Records an action the editor has just done. Nothing is recorded when the document is as
    // the current entry left it: the action changed nothing.
    void record(const Editor& editor, HistoryAction action);

    // The steps of Edit > Undo that a replay repeats exactly, given the editor's undo snapshot.
    HistoryAction undoAction(const Editor& editor);

    bool canShow(std::size_t index) const { return index < m_entries.size() && m_entries[index].state.has_value(); }
    bool canStepBack() const { return m_current > 0 && canShow(m_current - 1); }
    bool canStepForward() const { return canShow(m_current + 1); }
    // The editor's document becomes the entry's, and so do the pen and the gradient when a line
    // between the two changed them; false (and nothing changes) when it cannot be shown.
    bool show(Editor& editor, std::size_t index);
    bool stepBack(Editor& editor) { return canStepBack() && show(editor, m_current - 1); }
    bool stepForward(Editor& editor) { return canStepForward() && show(editor, m_current + 1); }

    // What repeats the current entry's picture: the file it started from (or the black start
    // picture), the steps after it up to the current entry, and the pictures they name.
    Recipe recipe() const;

    // A name for a picture a step names, unique in this history.
    std::string fileName(const std::string& stem, const std::string& extension = ".png");

private:
    void enforceBudget();

    std::vector<HistoryEntry> m_entries;
    std::size_t m_current = 0;
    std::optional<std::size_t> m_budget;
    bool m_droppedOlder = false;
    int m_fileCount = 0;
};

// Reports an action to the editor's history, when it keeps one; `build` makes the action only
// then.
void recordAction(Editor& editor, const std::function<HistoryAction(History&)>& build);
void recordAction(Editor& editor, HistoryAction action);

// What an effect run's record compares with: the editor's state as the run started.
struct EffectRunStart {
    Bitmap undo;
    Size size;
    Bitmap gradient;
};
EffectRunStart effectRunStart(const Editor& editor);
// The effect run that has just ended with these values and that outcome: its line and steps.
HistoryAction effectAction(const Editor& editor, const EffectInfo& effect, const Values& values, const EffectOutcome& outcome,
                           const EffectRunStart& start);
// File > Open of that file into the editor. A replay starts there with an empty Buffer, so the
// editor's is carried.
HistoryAction openAction(History& history, const Editor& editor, const std::string& path);
// The stroke of the drawing tool that has just ended: a drag or a flood fill's click.
HistoryAction strokeAction(const Editor& editor);
// A press at `at` that drew nothing but made the blank area after New a white picture.
HistoryAction blankPressAction(Point at);
// The selection from `from` to `to` cropped to, or copied to the Buffer.
HistoryAction selectionAction(Point from, Point to, bool crop);
// A text stamped with its overlay's top-left corner at `at`.
HistoryAction textAction(Point at, const TextDesign& design);
// Gradient > Design... that changed the gradient's values or size.
HistoryAction gradientDesignAction(const Editor& editor);
// Edit > Paste > Transparent of that clipboard picture, leaving out `transparent`.
HistoryAction transparentPasteAction(History& history, const Bitmap& pasted, const TransparentPasteOptions& options, Rgb transparent);
// A paste of a clipboard picture: `line` and the step `step` makes for the picture's file name.
HistoryAction pasteAction(History& history, const std::string& line, const Bitmap& pasted,
                          const std::function<std::string(const std::string&)>& step);
// The action drawn in the tiled view, whose line names points beyond the picture's edges.
HistoryAction roundTheEdges(HistoryAction action, bool tiled);
// "(640 × 480)"
std::string sizeText(const Bitmap& picture);
// The file's name without its folder.
std::string baseName(const std::string& path);


} // namespace cpx
