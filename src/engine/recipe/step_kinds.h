#pragma once

#include "catalogue/compose_state.h"
#include "catalogue/gradient_state.h"
#include "catalogue/host.h"
#include "editor/tools.h"
#include "error.h"
#include "image/color.h"
#include "image/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cpx {

class Editor;
class StepHost;
struct EffectInfo;

// A step that cannot run as written: an unknown name, or ARGs of the wrong number or form. The
// command line reports it as a usage error.
class StepSyntaxError : public Error {
public:
    using Error::Error;
};
// A step whose name is no effect, Seamless command or step kind.
class UnknownStepError : public StepSyntaxError {
public:
    using StepSyntaxError::StepSyntaxError;
};

// The steps besides the effects and the Seamless commands.
enum class StepKind {
    Seed,
    Pen,
    Brush,
    PenMode,
    PenSize,
    FillShape,
    Peaks,
    Wrap,
    Gradient,
    FreeHand,
    Line,
    Rectangle,
    Ellipse,
    Fill,
    EyeDropper,
    Text,
    Select,
    Buffer,
    CopyImageToBuffer,
    PasteBuffer,
    PasteGradient,
    Paste,
    PasteTransparent,
    PasteSelection,
    Texture,
    Undo,
    Reset,
    New,
    Tiled,
};

// The ARGs of the step kinds, read.
struct NoArgs {
    friend bool operator==(const NoArgs&, const NoArgs&) = default;
};
struct SeedArgs {
    std::uint32_t seed = 0;
    friend bool operator==(const SeedArgs&, const SeedArgs&) = default;
};
struct ColorArgs {
    Rgb color = 0;
    friend bool operator==(const ColorArgs&, const ColorArgs&) = default;
};
struct PenModeArgs {
    int index = 0; // in penModes()
    friend bool operator==(const PenModeArgs&, const PenModeArgs&) = default;
};
struct PenSizeArgs {
    std::string text; // as typed into the PenSize box
    friend bool operator==(const PenSizeArgs&, const PenSizeArgs&) = default;
};
struct SwitchArgs {
    bool on = false;
    friend bool operator==(const SwitchArgs&, const SwitchArgs&) = default;
};
struct GradientArgs {
    GradientOption gradient;
    std::optional<Size> size; // none: the picture's
    friend bool operator==(const GradientArgs&, const GradientArgs&) = default;
};
struct StrokeArgs {
    MouseButton button = MouseButton::Left;
    std::vector<Point> points; // the press first, the release last
    friend bool operator==(const StrokeArgs&, const StrokeArgs&) = default;
};
struct TextArgs {
    Point at; // the overlay's top-left corner
    TextDesign design;
    friend bool operator==(const TextArgs&, const TextArgs&) = default;
};
struct SelectArgs {
    Point from;
    Point to;
    SelectionAction action = SelectionAction::Crop; // Crop or CopyToBuffer
    friend bool operator==(const SelectArgs&, const SelectArgs&) = default;
};
struct FileArgs {
    std::string file;
    friend bool operator==(const FileArgs&, const FileArgs&) = default;
};
struct TransparentPasteArgs {
    std::string file;
    TransparentPasteOptions options;
    friend bool operator==(const TransparentPasteArgs&, const TransparentPasteArgs&) = default;
};
struct PasteSelectionArgs {
    std::string file;
    Point at;
    friend bool operator==(const PasteSelectionArgs&, const PasteSelectionArgs&) = default;
};
using StepArgs = std::variant<NoArgs, SeedArgs, ColorArgs, PenModeArgs, PenSizeArgs, SwitchArgs, GradientArgs, StrokeArgs, TextArgs, SelectArgs,
                              FileArgs, TransparentPasteArgs, PasteSelectionArgs>;

struct StepKindInfo;
class StepReader;

// What a step runs on: the editor, its host, the seed of the next step, the folder its
// relative FILEs are in (empty: the working folder) and the step's own row.
struct StepContext {
    Editor& editor;
    StepHost& host;
    std::optional<std::uint32_t>& nextSeed;
    const std::string& folder;
    const StepKindInfo& kind;
};

// A kind's line in chromaplex-cli --help: its text, on a line of its own or on the previous
// row's after `joins`, and what it does, at the list's second column ('\n' breaks it).
struct StepHelp {
    const char* text = "";
    const char* joins = nullptr;
    const char* about = "";
};

// A kind in the manual page's list of steps, in roff: on a line of its own or on the previous
// row's, and the heading of the group it starts, if it starts one. The list's punctuation
// follows from the rows.
struct StepManual {
    const char* text = "";
    bool joins = false;
    const char* group = nullptr;
};

struct StepKindInfo {
    StepKind kind;
    const char* name;
    const char* args; // as messages show them; empty for none
    // The ARGs before the last, which is the rest of the line, commas and all.
    std::optional<std::size_t> argsBeforeRest = std::nullopt;
    bool fileFirst = false;                      // the first ARG names a picture file
    // Reads the ARGs; raises StepSyntaxError.
    StepArgs (*parse)(const StepReader&) = nullptr;
    // The ARG texts that parse back to these ARGs.
    std::vector<std::string> (*write)(const StepArgs&) = nullptr;
    // Does on the editor what the window does for this step.
    void (*run)(StepContext&, const StepArgs&) = nullptr;
    StepHelp help = {};
    StepManual manual = {};
};

// One row per kind, in the order of StepKind. "gradient" with ARGs is the designed gradient;
// without, it is the effect that draws it.
std::span<const StepKindInfo> stepKinds();
const StepKindInfo& stepKind(StepKind kind);
// The kind of a step with this name and these ARGs; none for an effect.
const StepKindInfo* stepKindOf(std::string_view name, std::size_t argCount);

// A step's name and its ARGs, split at the commas; a text step's TEXT and a pen size keep
// their commas.
struct StepText {
    std::string name;
    std::vector<std::string> args;
    friend bool operator==(const StepText&, const StepText&) = default;
};

// A step as it is kept to run: an effect (or Seamless command) with its ARG texts, whose
// numbers are converted when it runs, as Execute converts them; or a kind with its ARGs read.
struct ParsedStep {
    const EffectInfo* effect = nullptr;
    std::vector<std::string> effectArgs;
    const StepKindInfo* kind = nullptr;
    StepArgs args;
};

// Raises StepSyntaxError when the step cannot run as written, UnknownStepError for a name
// that is none.
ParsedStep parseStep(const StepText& step);

// The text of a kind's step with these ARGs, which must be the kind's own.
std::string stepText(StepKind kind, const StepArgs& args);

// The list of the steps besides the effects in chromaplex-cli --help, and in the manual page,
// each line ending in a line break.
std::string stepHelpText();
std::string stepManualText();

} // namespace cpx
