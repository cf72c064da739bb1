/*
 * Runs the Buffer menu commands and Edit > Copy. Each fills the editor's buffer or moves a picture
 * to the image or the clipboard, and most then record a history action. Fills from a file or the
 * clipboard store the buffer picture in the history under a name the history supplies; Copy Image
 * to Buffer records only its step.
 */
#include "editor/buffer_commands.h"

#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "recipe/history.h"

namespace cpx::commands {

namespace {

// The Buffer filled from outside: the recipe carries its picture.
void recordBufferFill(Editor& editor, const std::string& line)
{
    // Callers fill the buffer before calling this, so the picture stored with the action is the
    // new one.
    recordAction(editor, [&](History& history) {
        const std::string name = history.fileName("buffer");
        return HistoryAction{.line = line, .steps = {recipe::bufferStep(name)}, .files = {{name, editor.doc().buffer}}, .keepsUndo = true};
    });
}

} // namespace

void copyImageToBuffer(Editor& editor)
{
    editor.fillBuffer(editor.doc().onScreen());
    recordAction(editor, {.line = "Copy Image to Buffer", .steps = {recipe::copyImageToBufferStep()}, .keepsUndo = true});
}

void loadBufferFromFile(Editor& editor)
{
    if (std::optional<std::string> path = editor.host().chooseFileToOpen())
        loadBufferFromFile(editor, *path);
}

void loadBufferFromFile(Editor& editor, const std::string& path)
{
    editor.fillBuffer(readPictureFile(path));
    recordBufferFill(editor, "Load Buffer from " + baseName(path));
}

void pasteClipboardToBuffer(Editor& editor)
{
    Host& host = editor.host();
    if (!host.clipboardHasPicture())
        return;
    // An absent or empty picture leaves both the buffer and the history untouched.
    std::optional<Bitmap> picture = host.clipboardPicture();
    if (picture && !picture->isEmpty()) {
        editor.fillBuffer(*picture);
        recordBufferFill(editor, "Paste Clipboard to Buffer");
    }
}

void pasteBufferToImage(Editor& editor)
{
    if (!editor.bufferFilled())
        return;
    Document& doc = editor.doc();
    // The on-screen picture goes to undo before the buffer is shown, so undo returns to the image
    // as it was.
    copyTo24Bit(doc.undo, doc.onScreen());
    doc.show(doc.buffer);
    copyTo24Bit(doc.work, doc.buffer);
    doc.fitPanelToShown();
    doc.labelSizeOf(doc.work);
    recordAction(editor, {.line = "Paste Buffer to Image", .steps = {recipe::pasteBufferStep()}});
}

void copyBufferToClipboard(Editor& editor)
{
    if (editor.bufferFilled())
        editor.host().setClipboardPicture(editor.doc().buffer);
}

void copyImage(Editor& editor)
{
    editor.host().setClipboardPicture(editor.doc().onScreen());
}

} // namespace cpx::commands
