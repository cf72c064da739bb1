/*
 * TextureDialog's methods put a picture, from a file or the editor's buffer, into the texture
 * state as a gray-scale 24-bit copy, using the document's texture bitmap as scratch.
 */
#include "editor/texture_dialog.h"

#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "effects/color.h"

namespace cpx {

const Bitmap& TextureDialog::texture() const
{
    return m_editor.textureState().texture;
}

void TextureDialog::loadTextureFile(const std::string& path)
{
    loadTexture(readPictureFile(path));
}

void TextureDialog::loadTexture(const Bitmap& picture)
{
    Bitmap& scratch = m_editor.doc().texture;
    copyTo24Bit(scratch, picture);
    Bitmap& texture = m_editor.textureState().texture;
    copyTo24Bit(texture, scratch);
    effects::grayScale(texture);
}

void TextureDialog::useBuffer()
{
    if (!m_editor.bufferFilled())
        return;
    Bitmap& scratch = m_editor.doc().texture;
    copyTo24Bit(scratch, m_editor.doc().buffer);
    // Here the scratch itself is grayed before the copy, so the document's texture ends gray too,
    // unlike in loadTexture. An unfilled buffer changes nothing.
    effects::grayScale(scratch);
    copyTo24Bit(m_editor.textureState().texture, scratch);
}

} // namespace cpx
