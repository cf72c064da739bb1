#pragma once

#include "catalogue/compose_state.h"
#include "catalogue/effect_fields.h"
#include "catalogue/gradient_state.h"
#include "catalogue/host.h"
#include "editor/tools.h"
#include "image/bitmap.h"
#include "image/color.h"
#include "image/geometry.h"
#include "recipe/step_kinds.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cpx {

class Editor;
struct EffectInfo;

// A session as chromaplex-cli repeats it: the picture it starts from and its steps, each a
// command-line STEP, with the pictures the steps name (pasted clipboard pictures, a Buffer or
// texture that came from outside), saved under `name` beside the recipe.
struct RecipeFile {
    std::string name;
    Bitmap picture;
};
struct Recipe {
    std::string input; // a picture file or black:WxH
    std::vector<std::string> steps;
    std::vector<RecipeFile> files;
    // What the input file held when it was opened; empty for black:WxH.
    Bitmap inputPicture = {};
};

// What the setting steps change. A default-made value is the command line's start: pen 0000FF,
// brush FFFFFF, pen mode Normal, pen size "2", Fill Shape, Peaks and Wrap on, the default
// gradient rendered at the picture's size.
struct RecipeSettings {
    Rgb pen = colors::blue;
    Rgb brush = colors::white;
    int penModeIndex = 0;          // in penModes()
    std::string penSizeText = "2"; // the PenSize box's text, as typed
    bool fillShape = true;
    bool peaks = true;
    bool wrap = true;
    GradientOption gradient;
    // The size the gradient was designed at, when it is not the picture's.
    std::optional<Size> gradientSize;
    bool tiled = false; // the tools draw round the tile's edges
    friend bool operator==(const RecipeSettings&, const RecipeSettings&) = default;
};

inline const RecipeSettings cliDefaultSettings{};

// The editor's settings as the recipe steps name them. The gradient's size is left out while
// it is the size of the picture on screen.
RecipeSettings settingsOf(const Editor& editor);

// The setting steps that take `from` to `to`, in a fixed order; none when they are equal.
std::vector<std::string> settingSteps(const RecipeSettings& from, const RecipeSettings& to);

// The texts of the steps. Colours are RRGGBB with red first, buttons `left` or `right`, points
// picture pixels. FILE names are written as given; they must not hold a comma.
namespace recipe {

// An effect (or Seamless command) with the values it ran with, as its ARG texts.
std::string effectStep(const EffectInfo& effect, const Values& values);
// The next step runs with this seed.
std::string seedStep(std::uint32_t seed);

std::string penStep(Rgb color);
std::string brushStep(Rgb color);
std::string penModeStep(int penModeIndex);
std::string penSizeStep(std::string_view text);
std::string fillShapeStep(bool on);
std::string peaksStep(bool on);
std::string wrapStep(bool on);
std::string tiledStep(bool on);
// The Gradient Designer closed with OK on these values, at `size` or at the picture's size.
std::string gradientStep(const GradientOption& gradient, std::optional<Size> size = std::nullopt);

// A mouse tool from press to release: the free hand through every point it was moved to (the
// press first), a line, rectangle or ellipse from the press to the release, the flood fill or
// the eyedropper at one point.
std::string strokeStep(DrawTool tool, MouseButton button, std::span<const Point> points);
// A text stamped with its overlay's top-left corner at `at`.
std::string textStep(Point at, const TextDesign& design);
// A selection dragged from `from` to `to`, answered with Crop or Copy to Buffer.
std::string selectStep(Point from, Point to, SelectionAction action);

std::string bufferStep(std::string_view file);     // the Buffer filled from a picture file
std::string copyImageToBufferStep();               // Buffer > Copy Image to Buffer
std::string pasteBufferStep();                     // Buffer > Paste Buffer to Image
std::string pasteGradientStep();                   // Gradient > Paste to Image
std::string pasteStep(std::string_view file);      // Edit > Paste > Replace Image
std::string pasteTransparentStep(std::string_view file, const TransparentPasteOptions& options); // Edit > Paste > Transparent
std::string pasteSelectionStep(std::string_view file, Point at); // Edit > Paste > As Selection, dropped at `at`
std::string textureStep(std::string_view file);    // Map Texture's texture from now on
std::string undoStep();
std::string resetStep();
std::string newStep();

} // namespace recipe

// A step's text split into its name and ARGs.
StepText splitStep(std::string_view step);

// The steps of a recipe file's text with their line numbers (from 1): blank lines and lines
// whose first non-blank character is '#' are left out, and so are the blanks around a step
// (a text step keeps those at its end, which belong to its TEXT), the CR of a CRLF line and a
// UTF-8 byte-order mark at the start.
struct RecipeLine {
    int number;
    std::string step;
};
std::vector<RecipeLine> recipeLines(std::string_view text);

// The recipe file's text: a heading comment naming the input (a line break in it shown as
// '?'), then a step a line. Raises an error for a step that holds a line break, which no line
// can keep.
std::string recipeText(const Recipe& recipe);

// A word as a POSIX shell reads it back: as it stands when it holds only letters, digits and
// `_@%+=:,./-`, otherwise in single quotes (a quote in it as '\''), so that blanks, `$`, quotes
// and line breaks come through exactly.
std::string shellWord(std::string_view text);

// The chromaplex-cli command, each word a shell word, that writes `output` from the recipe:
// `chromaplex-cli INPUT OUTPUT STEP...`, or `chromaplex-cli --recipe FILE INPUT OUTPUT` when
// the recipe has been written to `recipeFile`. An INPUT that starts with '-' follows `--`.
std::string commandLine(const Recipe& recipe, const std::string& output, const std::optional<std::string>& recipeFile = std::nullopt);

} // namespace cpx
