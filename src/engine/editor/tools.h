#pragma once

#include "catalogue/host.h"
#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/geometry.h"
#include "image/raster_mode.h"
#include "image/wrapped_drawing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cpx {

class Editor;

// The tool codes; each has its row in toolKinds() (editor/tool_kinds.h).
enum class DrawTool : std::uint8_t {
    FreeHand = 0,
    Ellipse = 1,
    Rectangle = 2,
    Line = 3,
    Text = 4,
    Selection = 5,
    FloodFill = 6,
    EyeDropper = 7,
};
// A tool added after the last moves this along: the tool rows are checked against it.
inline constexpr std::size_t drawToolCount = static_cast<std::size_t>(DrawTool::EyeDropper) + 1;

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// An item of the Pen menu and the raster mode it chooses.
struct PenMode {
    const char* menuItem;
    const char* caption;
    RasterMode mode;
};

// The Pen menu's items in menu order; PenModeIndex counts in it.
std::span<const PenMode> penModes();

// The mode of the item at PenModeIndex; an index outside the menu gives "Normal".
RasterMode penModeAt(int penModeIndex);

// The tool state of the main window and the canvas of the shown picture. The canvas keeps its
// pen and brush between mouse events, so a drag can draw and later remove its rubber band.
struct ToolState {
    explicit ToolState(Bitmap& shown) : canvas(shown) {}

    DrawTool drawTool = DrawTool::FreeHand;
    bool fillMode = false;      // the flood fill is chosen
    bool textMode = false;      // the text tool is chosen
    bool textPlaced = false;    // a text floats over the picture, waiting for its stamp
    bool textFollows = false;   // the floating text follows the pointer
    bool dragging = false;
    Point dragFrom;
    Point dragTo;
    int penModeIndex = 0;
    std::string penSizeText = "2"; // ePenSize
    bool fillShape = true;         // cFill
    Point positionLabels{128, 128}; // lX, lY
    // The press and the moves of the stroke going on, for the history.
    std::vector<Point> stroke;
    MouseButton strokeButton = MouseButton::Left;
    Rgb penAtPress = 0;           // the eyedropper changes the pen
    bool pressedOnBlank = false;  // the press made the blank area after New a white picture

    // The floating text imText: the design it shows, its picture and its top-left corner in
    // picture coordinates.
    TextDesign text;
    Bitmap textOverlay;
    Point textOverlayAt;

    Canvas canvas;

    // View ▸ Tiled: the tools, texts and pastes draw round the tile's edges, taking points in
    // the frame of the centre copy, so a point of a neighbour copy lies outside the picture.
    bool tiled = false;
    // From a press to its release in the tiled view: the copies the canvas draws on, its
    // points moved by their shift.
    std::optional<WrappedDrawing> wrap;
};

namespace tools {

// The tool of that code is chosen, as by its button.
void selectTool(Editor& editor, DrawTool tool);

// The picture's mouse handlers, with picture coordinates. While a text is placed, a press
// anywhere stamps it and moves make it follow the pointer, as the mouse is then captured.
void mouseDown(Editor& editor, MouseButton button, Point at);
void mouseMove(Editor& editor, Point at);
void mouseUp(Editor& editor, MouseButton button, Point at);

// The placed text: the overlay centres itself on the pointer, and a press stamps it.
void textFollow(Editor& editor, Point pointer);
void stampText(Editor& editor);
// Escape: the placed text is dropped without touching the picture.
void cancelText(Editor& editor);

} // namespace tools

} // namespace cpx
