/*
 * Merges the Buffer into the picture and maps a texture onto it, each inside an EffectFrame. The
 * document's texture picture holds the result, which is then copied back into WorkBmp.
 */
#include "editor/editor.h"
#include "editor/routines.h"
#include "editor/texture_dialog.h"
#include "effects/merge.h"
#include "effects/size.h"
#include "effects/texture.h"
#include "image/canvas.h"

namespace cpx::messages {
inline constexpr const char* noTexture =
    "There is no texture to map.  Load a texture or use the Buffer as texture, then try again.";
} // namespace cpx::messages

namespace cpx::routines {

void mergeBuffer(Editor& editor, int percent)
{
    // With no Buffer nothing happens, not even a snapshot, because the frame is not yet open.
    if (!editor.bufferFilled())
        return;
    EffectFrame frame(editor);
    Document& doc = editor.doc();
    const int width = doc.work.width();
    const int height = doc.work.height();
    // A Buffer of the work picture's size is copied as it is; any other is stretched to that size,
    // so the merge goes pixel for pixel.
    if (doc.buffer.width() == width && doc.buffer.height() == height) {
        doc.texture = doc.buffer;
    } else {
        doc.texture.reset(width, height);
        Canvas(doc.texture).stretchDraw(Rect{0, 0, width, height}, doc.buffer);
    }
    effects::mergeByPercent(doc.texture, doc.work, percent);
    copyTo24Bit(doc.work, doc.texture);
    frame.finish();
}

void mapTexture(Editor& editor, float factor)
{
    Document& doc = editor.doc();
    TextureState& state = editor.textureState();
    TextureDialog dialog(editor);
    // The Buffer is offered to the dialog only once; bufferTaken keeps later calls from offering
    // it again.
    if (!state.bufferTaken && editor.bufferFilled()) {
        dialog.useBuffer();
        state.bufferTaken = true;
    }
    // A false answer means the dialog was cancelled, and nothing changes.
    if (!editor.host().askMapTexture(dialog))
        return;
    if (state.texture.isEmpty()) {
        editor.host().showMessage(messages::noTexture);
        return;
    }

    // The sine table depends on factor and is filled before the frame opens.
    editor.fillTextureSineTable(factor);
    EffectFrame frame(editor);
    copyTo24Bit(doc.texture, state.texture);
    // The texture follows the picture it is mapped onto, so that every pixel has its own.
    const int width = doc.work.width();
    const int height = doc.work.height();
    if (doc.texture.width() != width || doc.texture.height() != height)
        effects::bilinearResize(doc.texture, width, height);
    effects::mapTexture(doc.work, doc.texture, editor.textureSineTable());
    frame.finish();
}

} // namespace cpx::routines
