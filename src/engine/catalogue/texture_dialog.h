#pragma once

#include "image/bitmap.h"

#include <string>

namespace cpx {

struct Document;
struct TextureState;

// The Map Texture dialog without its widgets: the texture it shows and its two buttons, which
// change the texture at once, whether the dialog is then confirmed or not.
class TextureDialog {
public:
    TextureDialog(Document& doc, TextureState& state, bool bufferFilled) : m_doc(doc), m_state(state), m_bufferFilled(bufferFilled) {}

    // The texture at its own size, grey; empty until one is chosen.
    const Bitmap& texture() const;

    // Load New Texture... once a file is chosen. A file that cannot be read raises its error
    // and leaves the texture as it was.
    void loadTextureFile(const std::string& path);
    void loadTexture(const Bitmap& picture);
    // Use Buffer as Texture: nothing while the Buffer is empty.
    void useBuffer();

private:
    Document& m_doc;
    TextureState& m_state;
    bool m_bufferFilled;
};

} // namespace cpx
