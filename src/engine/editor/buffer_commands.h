#pragma once

#include <string>

namespace cpx {

class Editor;

// The Buffer menu and Edit > Copy. Every filling goes through Editor::fillBuffer; none of
// these takes an undo snapshot except Paste Buffer to Image.
namespace commands {

void copyImageToBuffer(Editor&);      // Buffer > Copy Image to Buffer
void loadBufferFromFile(Editor&);     // Buffer > Load Buffer from File..
void loadBufferFromFile(Editor&, const std::string& path); // the same once the file is chosen
void pasteClipboardToBuffer(Editor&); // Buffer > Paste Clipboard to Buffer
void pasteBufferToImage(Editor&);     // Buffer > Paste Buffer to Image
void copyBufferToClipboard(Editor&);  // Buffer > Copy Buffer to Clipboard
void copyImage(Editor&);              // Edit > Copy

} // namespace commands

} // namespace cpx
