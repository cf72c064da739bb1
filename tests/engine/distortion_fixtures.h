#pragma once

#include "editor/editor.h"
#include "image/bitmap.h"

namespace cpx::test {

// Every pixel tells where it came from: red = x, green = y, blue a mix of both. Pictures up
// to 256 pixels on a side keep every pixel distinct.
inline Bitmap numberedPicture(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x, y, x * 7 + y * 13 + 5));
    return picture;
}

inline int sourceX(Rgb pixel) { return redOf(pixel); }
inline int sourceY(Rgb pixel) { return greenOf(pixel); }

// Puts a picture into the editor as if it had been opened, with an undo snapshot that
// differs from it so that a new snapshot shows.
inline void loadPicture(Editor& editor, const Bitmap& picture)
{
    editor.loadPicture(picture);
    Document& doc = editor.doc();
    doc.undo = Bitmap(1, 1);
    doc.undo.fill(makeRgb(1, 2, 3));
}

} // namespace cpx::test
