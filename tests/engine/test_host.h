#pragma once

#include "catalogue/host.h"
#include "catalogue/texture_dialog.h"
#include "components/gradient.h"
#include "test_pictures.h"

#include <deque>
#include <map>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cpx::test {

// A Host whose dialogs answer from queues the test fills; an unexpected question fails the
// test through an exception instead of blocking. Messages and errors are recorded.
class ScriptedHost : public Host {
public:
    std::deque<SaveAnswer> saveAnswers;
    std::deque<std::optional<std::string>> openFiles;
    std::deque<std::optional<std::string>> saveFiles;
    std::deque<std::optional<Rgb>> colors;
    // Each plays the user in Transparent Paste Options (given the swatch's colour at the
    // start) or in the Map Texture dialog, and returns true for OK.
    std::deque<std::function<bool(TransparentPasteOptions&, Rgb swatch)>> transparentPastes;
    std::deque<std::function<bool(TextureDialog&)>> textureDialogs;
    std::deque<std::optional<Size>> sizes;
    std::deque<bool> confirmations;
    // Each entry plays the user in the Gradient Designer: it may change the gradient and
    // returns true for OK, false for closing the dialog otherwise.
    std::deque<std::function<bool(GradientRenderer&)>> gradientDesigns;
    std::deque<SelectionAction> selectionActions;
    std::deque<std::optional<TextDesign>> textDesigns;

    std::optional<Bitmap> clipboard;
    std::string clipboardText;

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> confirmTexts;
    std::vector<Rgb> colorDialogInitials;
    std::vector<Size> gradientDesignSizes;
    int busyDepth = 0;
    int busyCalls = 0;

    void setBusy(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        busyCalls += busy ? 1 : 0;
    }
    SaveAnswer askToSave() override { return take(saveAnswers, "askToSave"); }
    std::optional<std::string> chooseFileToOpen() override { return take(openFiles, "chooseFileToOpen"); }
    std::optional<std::string> chooseFileToSave() override { return take(saveFiles, "chooseFileToSave"); }
    std::optional<Rgb> chooseColor(Rgb initial) override
    {
        colorDialogInitials.push_back(initial);
        return take(colors, "chooseColor");
    }
    std::optional<Size> askPictureSize(Size) override { return take(sizes, "askPictureSize"); }
    bool askTransparentPaste(TransparentPasteOptions& options, Rgb cornerColor, Rgb penColor) override
    {
        return take(transparentPastes, "askTransparentPaste")(options, options.transparentColor(cornerColor, penColor));
    }
    bool askMapTexture(TextureDialog& dialog) override { return take(textureDialogs, "askMapTexture")(dialog); }
    bool confirm(const std::string& text) override
    {
        confirmTexts.push_back(text);
        return take(confirmations, "confirm");
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& message) override { errors.push_back(message); }
    bool clipboardHasPicture() override { return clipboard.has_value(); }
    std::optional<Bitmap> clipboardPicture() override { return clipboard; }
    void setClipboardPicture(const Bitmap& picture) override { clipboard = picture; }
    void setClipboardText(const std::string& text) override { clipboardText = text; }
    bool designGradient(GradientRenderer& gradient, Size pictureSize) override
    {
        gradientDesignSizes.push_back(pictureSize);
        return take(gradientDesigns, "designGradient")(gradient);
    }
    SelectionAction askSelectionAction() override { return take(selectionActions, "askSelectionAction"); }
    std::optional<TextDesign> designText() override { return take(textDesigns, "designText"); }
    // The families the font system draws names no installed font has in.
    std::map<std::string, std::string> substitutes;
    std::string textFamily(const TextStyle& style) override
    {
        const auto substitute = substitutes.find(style.fontName);
        return substitute == substitutes.end() ? style.fontName : substitute->second;
    }

    // A block font: every character is a cell `glyphAdvance` wide and `pointSize` high whose
    // left `glyphAdvance - 1` columns are ink, except a blank, which has none.
    static constexpr int glyphAdvance = 4;
    Size textExtent(const TextStyle& style, const std::string& text) override
    {
        return {glyphAdvance * static_cast<int>(text.size()), style.pointSize};
    }
    void drawText(Bitmap& target, int x, int y, const TextStyle& style, const std::string& text) override
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ')
                continue;
            for (int row = y; row < y + style.pointSize; ++row)
                for (int column = 0; column < glyphAdvance - 1; ++column) {
                    int px = x + glyphAdvance * static_cast<int>(i) + column;
                    if (target.contains(px, row))
                        target.setPixel(px, row, style.color);
                }
        }
    }

private:
    template <typename T>
    static T take(std::deque<T>& queue, const char* question)
    {
        if (queue.empty())
            throw std::logic_error(std::string("unexpected dialog: ") + question);
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

// Answers what an effect may ask: the texture dialog with a texture, warnings with OK, the
// Gradient Designer with OK.
struct AnsweringHost : Host {
    Bitmap texture = noise(23, 17, 3);
    bool askMapTexture(TextureDialog& dialog) override
    {
        dialog.loadTexture(texture);
        return true;
    }
    bool confirm(const std::string&) override { return true; }
    bool designGradient(GradientRenderer&, Size) override { return true; }
};

} // namespace cpx::test
