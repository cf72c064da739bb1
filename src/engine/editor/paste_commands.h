#pragma once

#include "image/geometry.h"

#include <string>

namespace cpx {

class Editor;

// The Edit > Paste submenu. Each command does nothing at all while the clipboard holds no
// picture.
namespace commands {

// Replace Image: the clipboard picture becomes the picture and what Reset returns to.
void replaceImage(Editor&);
// Transparent: the clipboard picture over the top-left corner, leaving out one colour.
void transparentPaste(Editor&);

// As Selection: the clipboard picture floats at the picture's origin, framed. Starting again
// while one floats replaces it without pasting it.
void startFloatingPaste(Editor&);
// A mouse button pressed on the overlay.
void grabFloatingPaste(Editor&);
// The overlay has been moved: its top-left corner relative to the picture's.
void moveFloatingPaste(Editor&, Point offset);
// A mouse movement over the overlay. Once it has been grabbed, the first one pastes it where
// it lies; returns true when it did.
bool floatingPasteMouseMove(Editor&);
// Escape: the floating paste is dropped without touching the picture.
void cancelFloatingPaste(Editor&);
// What the window's caption shows while a paste floats.
std::string floatingPasteCaption(Point offset);

} // namespace commands

} // namespace cpx
