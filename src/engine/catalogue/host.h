#pragma once

#include "catalogue/compose_state.h"
#include "catalogue/texture_dialog.h"
#include "image/bitmap.h"
#include "image/color.h"
#include "image/geometry.h"

#include <optional>
#include <string>

namespace cpx {

enum class SaveAnswer { Yes, No, Cancel };

class GradientRenderer;

// The Selection Action dialog's answers, valued as its buttons' result codes.
enum class SelectionAction { CopyToClipboard = 1, Cancel = 2, Crop = 6, CopyToBuffer = 7 };

// A line of text as the Text Designer sets it up.
struct TextStyle {
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    bool bold = false;
    bool italic = false;
    Rgb color = colors::black;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};
struct TextDesign {
    std::string text;
    TextStyle style;
    friend bool operator==(const TextDesign&, const TextDesign&) = default;
};

// The editor's one road to the outside world: dialogs, messages and the cursor. The desktop
// editor answers with real dialogs, the command line with its arguments, tests with a script.
// Unless a host says otherwise, every dialog is cancelled or answered No, messages go nowhere,
// there is no clipboard picture and text has no size.
class Host {
public:
    virtual ~Host() = default;

    // The hourglass while an effect runs.
    virtual void setBusy(bool) {}

    // "SAVE?" with Yes, No and Cancel.
    virtual SaveAnswer askToSave() { return SaveAnswer::Cancel; }
    // File dialogs; nothing when cancelled.
    virtual std::optional<std::string> chooseFileToOpen() { return std::nullopt; }
    virtual std::optional<std::string> chooseFileToSave() { return std::nullopt; }
    // The file File > Export Recipe... writes.
    virtual std::optional<std::string> chooseRecipeFileToSave() { return std::nullopt; }
    // The colour dialog, opened on `initial`; nothing when cancelled.
    virtual std::optional<Rgb> chooseColor(Rgb /*initial*/) { return std::nullopt; }
    // The Set Size dialog for a picture of `current` size; nothing when cancelled.
    virtual std::optional<Size> askPictureSize(Size /*current*/) { return std::nullopt; }
    // Transparent Paste Options on the editor's settings, which it changes in place whether
    // it is confirmed or not; true for OK. Its swatch shows the colour the settings name for
    // this clipboard picture's lower-left colour and the pen colour.
    virtual bool askTransparentPaste(TransparentPasteOptions& /*options*/, Rgb /*cornerColor*/, Rgb /*penColor*/) { return false; }
    // The Map Texture dialog; its buttons change the texture at once. True for OK.
    virtual bool askMapTexture(TextureDialog&) { return false; }
    // A warning with OK and Cancel; true for OK.
    virtual bool confirm(const std::string& /*text*/) { return false; }
    // A plain message box.
    virtual void showMessage(const std::string& /*text*/) {}
    // The standard error box; the host adds the full stop.
    virtual void showError(const std::string& /*message*/) {}

    // The system clipboard's picture.
    virtual bool clipboardHasPicture() { return false; }
    // Nothing when the clipboard holds no picture; raises an error for one that is too large.
    virtual std::optional<Bitmap> clipboardPicture() { return std::nullopt; }
    virtual void setClipboardPicture(const Bitmap&) {}
    virtual void setClipboardText(const std::string&) {}

    // The Gradient Designer on the editor's gradient, which already has the picture's size;
    // the designer changes it in place. True when closed with OK.
    virtual bool designGradient(GradientRenderer&, Size /*pictureSize*/) { return false; }

    // The Selection Action dialog.
    virtual SelectionAction askSelectionAction() { return SelectionAction::Cancel; }
    // The Text Designer; nothing when cancelled.
    virtual std::optional<TextDesign> designText() { return std::nullopt; }
    // Text through the desktop's fonts: the size of the line, and the line drawn without a
    // background with its top-left corner at (x, y); whatever falls outside `target` is dropped.
    virtual Size textExtent(const TextStyle&, const std::string& /*text*/) { return {}; }
    virtual void drawText(Bitmap& /*target*/, int /*x*/, int /*y*/, const TextStyle&, const std::string& /*text*/) {}
    // The installed family the text is drawn in: a name no installed font has is drawn in the
    // font system's substitute.
    virtual std::string textFamily(const TextStyle& style) { return style.fontName; }
};

} // namespace cpx
