#include "desktop/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace cpx::x11 {

namespace {

// Windows may vanish between listing and asking, and XKillClient may name a pixmap that is
// gone: such errors are expected, and Xlib's default handler would end the program.
int ignoreError(Display*, XErrorEvent*) { return 0; }

class IgnoredErrors {
public:
    explicit IgnoredErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(ignoreError)) {}
    ~IgnoredErrors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

// A window property as a list of 32-bit items (XIDs, atoms); empty when absent or of
// another type.
std::vector<unsigned long> listProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format, &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::string utf8Property(Display* display, Window window, Atom property, Atom utf8)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1 << 14, False, utf8, &actualType, &format, &count, &after, &data) == Success &&
        data && actualType == utf8 && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

std::string legacyName(Display* display, Window window)
{
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value)
        return {};
    std::string text;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list) {
        for (int i = 0; i < count; ++i)
            text += list[i];
        XFreeStringList(list);
    } else {
        text.assign(reinterpret_cast<const char*>(property.value), property.nitems);
    }
    XFree(property.value);
    return text;
}

// The bits of one channel in a true-colour pixel, for each 8-bit value: the top bits where
// the channel is narrower than 8, the value stretched where it is wider.
std::array<unsigned long, 256> channelTable(unsigned long mask)
{
    std::array<unsigned long, 256> table{};
    if (mask == 0)
        return table;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    for (unsigned long v = 0; v < 256; ++v) {
        unsigned long field = bits <= 8 ? v >> (8 - bits) : (v << (bits - 8)) | (v >> (16 - bits));
        table[v] = (field << shift) & mask;
    }
    return table;
}

// The picture's top-left part of at most `width` x `height` pixels as an image of the
// screen's visual.
XImage* imageOf(Display* display, Visual* visual, int depth, const Bitmap& picture, int width, int height)
{
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image)
        return nullptr;
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(height)));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    const auto red = channelTable(visual->red_mask);
    const auto green = channelTable(visual->green_mask);
    const auto blue = channelTable(visual->blue_mask);
    const bool nativeOrder = (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = picture.row(y);
        char* target = image->data + static_cast<std::size_t>(y) * image->bytes_per_line;
        if (nativeOrder && image->bits_per_pixel == 32) {
            auto* q = reinterpret_cast<std::uint32_t*>(target);
            for (int x = 0; x < width; ++x, p += 3)
                q[x] = static_cast<std::uint32_t>(blue[p[0]] | green[p[1]] | red[p[2]]);
        } else if (nativeOrder && image->bits_per_pixel == 16) {
            auto* q = reinterpret_cast<std::uint16_t*>(target);
            for (int x = 0; x < width; ++x, p += 3)
                q[x] = static_cast<std::uint16_t>(blue[p[0]] | green[p[1]] | red[p[2]]);
        } else {
            for (int x = 0; x < width; ++x, p += 3)
                XPutPixel(image, x, y, blue[p[0]] | green[p[1]] | red[p[2]]);
        }
    }
    return image;
}

void setPixmapProperty(Display* display, Window root, Atom property, Pixmap pixmap)
{
    const unsigned long value = pixmap;
    XChangeProperty(display, root, property, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

// The pixmaps the root window's properties name, 0 where one is missing: the one shown, the
// one the last esetroot-style setter kept, and the last of ours.
struct RootPixmaps {
    Atom shownProperty;
    Atom esetrootProperty;
    Atom oursProperty;
    unsigned long shown;
    unsigned long esetroot;
    unsigned long ours;
};

RootPixmaps rootPixmaps(Display* display, Window root)
{
    auto single = [&](Atom property) {
        std::vector<unsigned long> items = listProperty(display, root, property, XA_PIXMAP);
        return items.size() == 1 ? items[0] : 0UL;
    };
    RootPixmaps named{XInternAtom(display, "_XROOTPMAP_ID", False), XInternAtom(display, "ESETROOT_PMAP_ID", False),
                      XInternAtom(display, "_CHROMAPLEX_PMAP_ID", False), 0, 0, 0};
    named.shown = single(named.shownProperty);
    named.esetroot = single(named.esetrootProperty);
    named.ours = single(named.oursProperty);
    return named;
}

} // namespace

std::string displayNameOf(_XDisplay* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    if (name && *name)
        return name;
    const char* environment = std::getenv("DISPLAY");
    return environment ? environment : "";
}

std::unique_ptr<Connection> Connection::open(const std::string& displayName)
{
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return nullptr;
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::~Connection() { XCloseDisplay(m_display); }

DisplayFormat Connection::displayFormat() const
{
    const int screen = DefaultScreen(m_display);
    return {DefaultDepth(m_display, screen), static_cast<std::uint32_t>(DefaultVisual(m_display, screen)->green_mask)};
}

std::vector<TopLevelWindow> Connection::topLevelWindows() const
{
    Display* display = m_display;
    IgnoredErrors ignore(display);
    const Window root = DefaultRootWindow(display);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom typeDesktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom typeDock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);

    std::vector<unsigned long> ids = listProperty(display, root, clientList, XA_WINDOW);
    if (ids.empty()) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children) {
            ids.assign(children, children + count);
            XFree(children);
        }
    }

    std::vector<TopLevelWindow> windows;
    for (unsigned long id : ids) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, id, &attributes))
            continue; // gone since it was listed
        TopLevelWindow window;
        window.id = id;
        window.title = utf8Property(display, id, netName, utf8);
        if (window.title.empty())
            window.title = legacyName(display, id);
        Window owner = 0;
        window.hasOwner = XGetTransientForHint(display, id, &owner) && owner != 0;
        window.visible = attributes.map_state == IsViewable;
        for (unsigned long type : listProperty(display, id, windowType, XA_ATOM))
            if (type == typeDesktop || type == typeDock)
                window.role = WindowRole::DesktopOrPanel;
        windows.push_back(std::move(window));
    }
    return windows;
}

void Connection::iconify(std::uint64_t window) const
{
    IgnoredErrors ignore(m_display);
    XIconifyWindow(m_display, static_cast<Window>(window), DefaultScreen(m_display));
}

SettingResult setRootBackground(const std::string& displayName, const Bitmap& picture)
{
    if (picture.isEmpty())
        return SettingResult::failure("There is no picture for the root window");
    // A connection of its own: its pixmap must outlive it, and the next setter frees it by
    // killing this connection's retained resources.
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return SettingResult::failure("The X server " + displayName + " cannot be reached");
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        XCloseDisplay(display);
        return SettingResult::failure("The X server's screen has no true colour visual for the root window's picture");
    }
    const Window root = RootWindow(display, screen);
    const int depth = DefaultDepth(display, screen);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    // One tile is enough where the picture is larger than the screen.
    const int tileWidth = std::min(picture.width(), screenWidth);
    const int tileHeight = std::min(picture.height(), screenHeight);

    XImage* image = imageOf(display, visual, depth, picture, tileWidth, tileHeight);
    if (!image) {
        XCloseDisplay(display);
        return SettingResult::failure("Out of memory for the root window's picture");
    }
    Pixmap tile = XCreatePixmap(display, root, static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight), static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, tile, 0, nullptr);
    XPutImage(display, tile, gc, image, 0, 0, 0, 0, static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight));
    XDestroyImage(image);

    // Chromaplex makes seamless tiles, and a bare X server has no layout setting: the picture
    // is tiled from the top-left corner over a screen-sized pixmap, which is what readers of
    // _XROOTPMAP_ID expect.
    Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight), static_cast<unsigned>(depth));
    XGCValues values{};
    values.fill_style = FillTiled;
    values.tile = tile;
    XChangeGC(display, gc, GCFillStyle | GCTile, &values);
    XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight));
    XFreeGC(display, gc);
    XFreePixmap(display, tile);

    const RootPixmaps named = rootPixmaps(display, root);
    {
        IgnoredErrors ignore(display);
        // The previous setter's pixmap is freed only where both properties name it, so a
        // pixmap some other program still uses is left alone; ours also where a desktop has
        // covered it since.
        if (named.esetroot != 0 && (named.esetroot == named.shown || named.esetroot == named.ours))
            XKillClient(display, named.esetroot);
    }
    setPixmapProperty(display, root, named.shownProperty, pixmap);
    setPixmapProperty(display, root, named.esetrootProperty, pixmap);
    setPixmapProperty(display, root, named.oursProperty, pixmap);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XSetCloseDownMode(display, RetainPermanent);
    XSync(display, False);
    XCloseDisplay(display);
    return SettingResult::success();
}

void releaseCoveredRootPixmap(const std::string& displayName)
{
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    const RootPixmaps named = rootPixmaps(display, root);
    if (named.ours != 0 && named.shown != named.ours) {
        IgnoredErrors ignore(display);
        if (named.esetroot == named.ours) {
            XKillClient(display, named.ours);
            XDeleteProperty(display, root, named.esetrootProperty);
        }
        // Where another setter has taken ESETROOT_PMAP_ID over, freeing ours was its part.
        XDeleteProperty(display, root, named.oursProperty);
    }
    XCloseDisplay(display);
}

} // namespace cpx::x11
