#include "editor/buffer_commands.h"

#include "codecs/picture_file.h"
#include "editor/editor.h"

namespace cpx::commands {

namespace {


} // namespace

void copyImageToBuffer(Editor& editor)
{
    editor.fillBuffer(editor.doc().onScreen());
}

void loadBufferFromFile(Editor& editor)
{
    if (std::optional<std::string> path = editor.host().chooseFileToOpen())
        loadBufferFromFile(editor, *path);
}

void loadBufferFromFile(Editor& editor, const std::string& path)
{
    editor.fillBuffer(readPictureFile(path));
}

void pasteClipboardToBuffer(Editor& editor)
{
    Host& host = editor.host();
    if (!host.clipboardHasPicture())
        return;
    std::optional<Bitmap> picture = host.clipboardPicture();
    if (picture && !picture->isEmpty())
        editor.fillBuffer(*picture);
}

void pasteBufferToImage(Editor& editor)
{
    if (!editor.bufferFilled())
        return;
    Document& doc = editor.doc();
    copyTo24Bit(doc.undo, doc.onScreen());
    doc.show(doc.buffer);
    copyTo24Bit(doc.work, doc.buffer);
    doc.fitPanelToShown();
    doc.labelSizeOf(doc.work);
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
