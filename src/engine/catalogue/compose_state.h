#pragma once

#include "image/bitmap.h"
#include "image/color.h"
#include "image/geometry.h"

#include <functional>
#include <optional>

namespace cpx {

// Which colour the transparent paste leaves out.
enum class TransparentChoice {
    Normal, // the clipboard picture's lower-left pixel
    Pen,    // the pen colour
    Custom, // the dialog's own colour
};

// The Transparent Paste Options dialog's settings; they carry over from one use to the next,
// whether the dialog was confirmed or not.
struct TransparentPasteOptions {
    TransparentChoice choice = TransparentChoice::Normal;
    bool resize = true;              // stretch the clipboard picture to the picture's size
    Rgb customColor = colors::black; // the dialog's colour dialog keeps it

    // The swatch: the colour the checked option names, which is the one left out.
    Rgb transparentColor(Rgb cornerColor, Rgb penColor) const;
    // A click on the swatch chooses the custom colour, and does nothing unless Custom is
    // checked. `chooseColor` is the colour dialog opened on the custom colour.
    void clickSwatch(const std::function<std::optional<Rgb>(Rgb)>& chooseColor);

    friend bool operator==(const TransparentPasteOptions&, const TransparentPasteOptions&) = default;
};

// A clipboard picture floating above the picture until it is dropped (Edit > Paste > As
// Selection): idle, floating, then grabbed; the first mouse movement over it after the grab
// pastes it.
struct FloatingPaste {
    Bitmap picture;        // the overlay's picture, focus frame included
    Point offset;          // its top-left corner relative to the picture's
    bool floating = false; // the overlay is shown and its position timer runs
    bool dragging = false; // grabbed: the next movement over it commits
};

struct PasteState {
    Rgb cornerColor = colors::black; // the last transparent paste's lower-left pixel
    TransparentPasteOptions transparent;
    FloatingPaste floating;
};

// Map Texture's texture as its dialog shows it, kept for the whole run.
struct TextureState {
    Bitmap texture;           // grey, at its own size; empty until one is chosen
    bool bufferTaken = false; // Map Texture has once taken the Buffer as its texture
};

} // namespace cpx
