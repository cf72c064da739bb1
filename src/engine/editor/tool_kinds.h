#pragma once

#include "editor/tools.h"
#include "image/geometry.h"
#include "recipe/recipe.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cpx {

class Editor;

namespace tools {

// How a tool answers the mouse. Choosing it sets FillMode and TextMode; a press on the picture
// goes to `down` once every press's undo snapshot and canvas colours are done. The default
// `down` starts a drag with the left button; the drag's moves and its end then go to the hooks
// below, after the handlers have done what every drag shares: the corners, the pen width and
// the current position.
class Tool {
public:
    virtual ~Tool() = default;

    virtual void choose(ToolState& state) const;
    virtual void down(Editor& editor, ToolState& state, MouseButton button, Point at) const;
    virtual void press(ToolState&) const {}
    virtual void move(ToolState&, Point) const {}
    // Before the drag ends at `at`: brings the drag up to the release point.
    virtual void follow(ToolState&, Point) const {}
    // After the drag ended at dragTo.
    virtual void release(Editor&, ToolState&) const {}

    // The points of the step that repeats the stroke just ended: every point it went through,
    // unless the tool needs fewer to draw the same.
    virtual std::vector<Point> stepPoints(const ToolState& state) const { return state.stroke; }
};

} // namespace tools

// What a tool's stroke does with the pen colour.
enum class PenUse : std::uint8_t {
    None,  // the brush's colour, a colour of its own, or none
    Draws, // draws with it, at the width it set the canvas's pen to
    Picks, // picks it from the picture
};

// The pieces of a stroke's History line, each as the line shows it.
struct StrokeText {
    std::string name;    // the tool's
    std::string count;   // of the points the pointer went through
    std::string press;   // "(3, 4)"
    std::string dragged; // "(3, 4)–(20, 10)"
    std::string mode;    // the pen mode's caption
    std::string width;   // "width 2"
    std::string pen;     // "pen 0000FF"
    std::string brush;   // "FFFFFF"
    std::string filling; // ", filled with FFFFFF" or ", not filled"
};

// One row per tool: everything the engine knows of it. The Qt side adds its button and cursor
// in a row of its own, keyed by `tool`.
struct ToolKind {
    DrawTool tool;
    const char* name; // as the History names its strokes
    const tools::Tool* draws;
    PenUse pen;
    // The step that repeats a stroke, and the stroke's History line; none for the text and the
    // selection, which record steps of their own when they stamp or crop.
    std::optional<StepKind> step;
    std::string (*line)(const StrokeText&);
};

// One row per DrawTool, in the order of its codes.
std::span<const ToolKind> toolKinds();
const ToolKind& toolKind(DrawTool tool);
// The tool whose strokes a step repeats; raises std::logic_error for a step that is no stroke.
const ToolKind& toolRepeatedBy(StepKind step);

} // namespace cpx
