/*
 * Implements the Map Texture dialog's buttons, each of which writes the shared TextureState at
 * once, passing through the document's TextureBmp as scratch, so TextureBmp is overwritten too.
 */
#include "catalogue/texture_dialog.h"

#include "catalogue/compose_state.h"
#include "catalogue/document.h"
#include "codecs/picture_file.h"
#include "effects/color.h"

namespace cpx {

const Bitmap& TextureDialog::texture() const
{
    return m_state.texture;
}

void TextureDialog::loadTextureFile(const std::string& path)
{
    loadTexture(readPictureFile(path));
}

void TextureDialog::loadTexture(const Bitmap& picture)
{
    Bitmap& scratch = m_doc.texture;
    // Only the state's copy is greyed here, so the scratch bitmap keeps the loaded colours.
    copyTo24Bit(scratch, picture);
    copyTo24Bit(m_state.texture, scratch);
    effects::grayScale(m_state.texture);
}

void TextureDialog::useBuffer()
{
    // An empty Buffer leaves both the texture and TextureBmp untouched.
    if (!m_bufferFilled)
        return;
    Bitmap& scratch = m_doc.texture;
    copyTo24Bit(scratch, m_doc.buffer);
    // Greyed before copying, so here the scratch ends grey as well.
    effects::grayScale(scratch);
    copyTo24Bit(m_state.texture, scratch);
}

} // namespace cpx
