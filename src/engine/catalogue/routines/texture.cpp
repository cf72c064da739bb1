/*
 * Maps the grey texture chosen in the Map Texture dialog onto WorkBmp inside the effect frame,
 * after stretching a copy to WorkBmp's size. The dialog's buttons change the shared texture even
 * when the host cancels.
 */
#include "catalogue/routines.h"
#include "catalogue/texture_dialog.h"
#include "effects/size.h"
#include "effects/texture.h"

namespace cpx::messages {
inline constexpr const char* noTexture =
    "There is no texture to map.  Load a texture or use the Buffer as texture, then try again.";
} // namespace cpx::messages

namespace cpx::routines {

void mapTexture(EffectContext& context, float factor)
{
    Document& doc = context.doc;
    TextureState& state = context.mapTexture;
    TextureDialog dialog(doc, state, context.bufferFilled);
    // When the Buffer is filled, the first call preloads it as the texture. bufferTaken stops
    // later calls from replacing a texture the user loaded since.
    if (!state.bufferTaken && context.bufferFilled) {
        dialog.useBuffer();
        state.bufferTaken = true;
    }
    if (!context.host.askMapTexture(dialog))
        return;
    // Confirmed with no texture: a message is shown, and no frame opens.
    if (state.texture.isEmpty()) {
        context.host.showMessage(messages::noTexture);
        return;
    }

    // Filled before the frame opens, from the factor passed in.
    context.tables.fillTextureSine(factor);
    EffectFrame frame(context);
    context.outcome.texture = state.texture;
    copyTo24Bit(doc.texture, state.texture);
    // The texture follows the picture it is mapped onto, so that every pixel has its own.
    const int width = doc.work.width();
    const int height = doc.work.height();
    if (doc.texture.width() != width || doc.texture.height() != height)
        effects::bilinearResize(doc.texture, width, height);
    effects::mapTexture(doc.work, doc.texture, context.tables.textureSine);
    frame.finish();
}

} // namespace cpx::routines
