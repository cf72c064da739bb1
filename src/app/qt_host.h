#pragma once

#include "catalogue/host.h"

#include <functional>

class QWidget;

namespace cpx {

// The editor's dialogs as real Qt dialogs owned by the main window.
class QtHost : public Host {
public:
    explicit QtHost(QWidget* window) : m_window(window) {}

    void setBusy(bool busy) override;
    SaveAnswer askToSave() override;
    std::optional<std::string> chooseFileToOpen() override;
    std::optional<std::string> chooseFileToSave() override;
    std::optional<std::string> chooseRecipeFileToSave() override;
    std::optional<Rgb> chooseColor(Rgb initial) override;
    std::optional<Size> askPictureSize(Size current) override;
    bool askTransparentPaste(TransparentPasteOptions& options, Rgb cornerColor, Rgb penColor) override;
    bool askMapTexture(TextureDialog& dialog) override;
    bool confirm(const std::string& text) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& message) override;
    bool clipboardHasPicture() override;
    std::optional<Bitmap> clipboardPicture() override;
    void setClipboardPicture(const Bitmap& picture) override;
    void setClipboardText(const std::string& text) override;
    SelectionAction askSelectionAction() override;
    std::optional<TextDesign> designText() override;
    Size textExtent(const TextStyle& style, const std::string& text) override;
    void drawText(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text) override;
    std::string textFamily(const TextStyle& style) override;

    bool designGradient(GradientRenderer& gradient, Size pictureSize) override;

    // The dialogs, supplied by the window that owns them.
    std::function<std::optional<Size>(Size)> pictureSizeDialog;
    std::function<bool(GradientRenderer&, Size)> gradientDesigner;
    // The Selection Action dialog and the Text Designer, supplied by the tools.
    std::function<SelectionAction()> selectionDialog;
    std::function<std::optional<TextDesign>()> textDesigner;
    // Transparent Paste Options and Map Texture.
    std::function<bool(TransparentPasteOptions&, Rgb, Rgb)> transparentPasteDialog;
    std::function<bool(TextureDialog&)> mapTextureDialog;

private:
    QWidget* m_window;
};

} // namespace cpx
