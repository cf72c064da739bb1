#pragma once

#include "editor/wallpaper.h"
#include "image/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace cpx::x11 {

// The X11 side of Test Wallpaper. Xlib's headers stay inside the .cpp: their macros (None,
// Bool, Status) collide with Qt's names.

// The name of the display a connection is on, to open further connections to it.
std::string displayNameOf(_XDisplay* display);

// A connection of our own to the X server, closed with the object.
class Connection {
public:
    // Nothing when the server cannot be reached.
    static std::unique_ptr<Connection> open(const std::string& displayName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The default depth of the screen and the green mask of its default visual.
    DisplayFormat displayFormat() const;

    // The window manager's client list (_NET_CLIENT_LIST), or the root's children where no
    // EWMH window manager runs, with title, owner, visibility and role.
    std::vector<TopLevelWindow> topLevelWindows() const;

    // Asks the window manager to iconify the window (a WM_CHANGE_STATE client message).
    void iconify(std::uint64_t window) const;

private:
    explicit Connection(_XDisplay* display) : m_display(display) {}
    _XDisplay* m_display;
};

// Makes the picture the root window's background, tiled over the screen, by the esetroot
// convention that compositors, panels and pseudo-transparent terminals read: a screen-sized
// pixmap kept after our connection closes (RetainPermanent), named by _XROOTPMAP_ID and
// ESETROOT_PMAP_ID, and the pixmap of the previous setter freed. Ours is also named by a
// property of its own, so that a later run can free it once a desktop has covered it by
// setting _XROOTPMAP_ID alone. Fails when the server cannot be reached or its visual is not
// true colour.
SettingResult setRootBackground(const std::string& displayName, const Bitmap& picture);

// Frees a root pixmap of ours that no longer shows: a desktop that draws its own background
// has set _XROOTPMAP_ID to its own and left ESETROOT_PMAP_ID naming ours.
void releaseCoveredRootPixmap(const std::string& displayName);

} // namespace cpx::x11
