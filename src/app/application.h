#pragma once

namespace cpx {

// Sets up the application object the way the editor runs: font substitutes, the
// application's name and its desktop entry id. No display name is set: Qt would append it to
// every window title, and the editor's captions are exactly their texts.
void setUpApplication();

} // namespace cpx
