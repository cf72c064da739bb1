#pragma once

#include "catalogue/host.h"
#include "error.h"
#include "recipe/recipe.h"
#include "recipe/step_kinds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cpx {

class Editor;

// Every step name: the effects', the Seamless commands' and the other step kinds'.
std::vector<std::string> stepNames();

// The host of an editor that runs steps: each dialog is answered as the running step says, so
// the editor does what the window does when the user gives those answers. Warnings are
// accepted; a message box or an error box refuses the step. Text has no size until a front
// end with fonts renders it.
class StepHost : public Host {
public:
    // Set for the step that runs.
    SelectionAction selectionAction = SelectionAction::Cancel;
    std::optional<TextDesign> textDesign;
    std::optional<Bitmap> clipboard;
    TransparentPasteOptions transparentPaste;
    // The gradient the designer is closed with OK on: the picture's size, or `gradientSize`.
    GradientOption gradient;
    std::optional<Size> gradientSize;
    // The file chosen in the Map Texture dialog, on every run.
    std::optional<Bitmap> texture;

    // What the step was refused with, if anything.
    std::optional<std::string> refusal;

    // A warning the window would ask about; the step goes on.
    virtual void warn(const std::string&) {}

    SaveAnswer askToSave() override { return SaveAnswer::No; }
    bool askTransparentPaste(TransparentPasteOptions& options, Rgb, Rgb) override;
    bool askMapTexture(TextureDialog& dialog) override;
    bool confirm(const std::string& text) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& message) override;
    bool clipboardHasPicture() override { return clipboard.has_value(); }
    std::optional<Bitmap> clipboardPicture() override { return clipboard; }
    bool designGradient(GradientRenderer& gradient, Size pictureSize) override;
    SelectionAction askSelectionAction() override { return selectionAction; }
    std::optional<TextDesign> designText() override { return textDesign; }
};

// Runs steps on an editor whose host is `host`, through the editor's own commands and the
// mouse handlers, as the window runs them.
class StepRunner {
public:
    StepRunner(Editor& editor, StepHost& host);

    // Runs a parsed step. Relative FILE ARGs are taken from `folder` (empty: the working
    // folder). A step the editor refused raises an Error with its message; the numbers an
    // effect takes are converted now, as Execute converts them, and raise the panel's
    // ConversionError.
    void run(const ParsedStep& step, const std::string& folder = {});

private:
    Editor& m_editor;
    StepHost& m_host;
    std::optional<std::uint32_t> m_seed; // for the next step
};

} // namespace cpx
