#pragma once

#include "catalogue/host.h"
#include "image/bitmap.h"

namespace cpx {

// The picture document: the six bitmaps, the picture shown in the picture area, and what the
// window shows about its size. The picture panel and the size labels change only where an
// operation says so, so they are kept here rather than derived from the pictures.
struct Document {
    Bitmap work;     // WorkBmp: the picture every effect and tool changes
    Bitmap orig;     // OrigBmp: what Reset and New return to
    Bitmap undo;     // UndoBmp: the one undo snapshot
    Bitmap buffer;   // BufferBmp
    Bitmap texture;  // TextureBmp: the texture of Map Texture and the effects' scratch picture
    Bitmap scratch;  // ScratchBmp

    Bitmap shown;       // imSine's picture; empty while the area is blank after New
    Size shownSize;     // imSine's size, which an emptied picture leaves as it was
    Size panelSize;     // pnlSine
    Size sizeLabels;    // lWidth, lHeight

    // The undo snapshot.
    void snapshot() { copyTo24Bit(undo, work); }

    // imSine takes a copy of the picture (pixels shared until one side changes).
    void show(const Bitmap& picture)
    {
        shown = picture;
        if (!picture.isEmpty())
            shownSize = {picture.width(), picture.height()};
    }
    void showWork() { show(work); }
    void blankShown() { shown.clear(); }

    // What the picture area shows. While it is blank after New, the working picture stands in
    // for it: that is what the next operation to show a picture would show.
    const Bitmap& onScreen() const { return shown.isEmpty() ? work : shown; }

    // Drawing on the blank area after New starts on a white picture of the area's size.
    void drawOnBlankArea()
    {
        if (shown.isEmpty() && shownSize.width > 0 && shownSize.height > 0) {
            Bitmap blank(shownSize.width, shownSize.height);
            blank.fill(colors::white);
            show(blank);
        }
    }

    // What was drawn on screen becomes the working picture; a blank area has nothing to give.
    void takeShownPicture()
    {
        if (!shown.isEmpty())
            copyTo24Bit(work, shown);
    }

    void fitPanelToShown() { panelSize = shownSize; }
    void labelSizeOf(const Bitmap& picture) { sizeLabels = {picture.width(), picture.height()}; }
};

} // namespace cpx
