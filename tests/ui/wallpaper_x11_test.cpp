// Image > Test Wallpaper on a real X server: a virtual one (Xvfb) of its own on a free display
// number, with openbox as the window manager. Run with "--depth 16" for a 16-bit server.

#include "app/main_window.h"
#include "codecs/bmp.h"
#include "codecs/bmp16.h"
#include "codecs/picture_file.h"
#include "desktop/linux_desktop.h"
#include "ui_helpers.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace cpx;

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

// A child process that ends with this test, however the test ends.
pid_t spawn(const std::vector<std::string>& arguments, int keepOpen = -1)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepOpen)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool installed(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Xvfb on the first free display (it picks and reports the number), then openbox on it.
struct VirtualDesktop {
    int depth = 24;
    pid_t server = -1;
    pid_t windowManager = -1;
    std::string display;
    std::string skipReason;

    void start()
    {
        if (!installed("Xvfb")) {
            skipReason = "Xvfb is not installed (Debian package xvfb); the X11 wallpaper test is skipped";
            return;
        }
        if (!installed("openbox")) {
            skipReason = "openbox is not installed (Debian package openbox); the X11 wallpaper test is skipped";
            return;
        }
        int ready[2];
        if (pipe(ready) != 0) {
            skipReason = "no pipe for Xvfb";
            return;
        }
        fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        server = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                        std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x" + std::to_string(depth),
                        "-nolisten", "tcp", "-noreset"},
                       ready[1]);
        close(ready[1]);
        // Xvfb writes the number once it takes clients; the pipe ends empty if it stops first.
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty()) {
            skipReason = "Xvfb did not start";
            return;
        }
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        if (!startWindowManager())
            skipReason = "openbox did not start on " + display;
    }

    // openbox runs its start-up command once it manages windows (it announces itself on the
    // root window before that, and drops a window mapped in between): the command writes to a
    // pipe of the test's, and openbox ending first ends the wait too.
    bool startWindowManager()
    {
        char folder[] = "/tmp/cpx-openbox-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        const std::string pipePath = std::string(folder) + "/running";
        bool running = false;
        if (mkfifo(pipePath.c_str(), 0600) == 0) {
            // Opened for reading and writing, so that the open does not wait for a writer.
            const int pipe = open(pipePath.c_str(), O_RDWR | O_CLOEXEC);
            windowManager = spawn({"openbox", "--sm-disable", "--startup", "sh -c 'echo running >" + pipePath + "'"});
            const int ended = static_cast<int>(syscall(SYS_pidfd_open, windowManager, 0));
            if (pipe >= 0 && ended >= 0) {
                pollfd events[2] = {{pipe, POLLIN, 0}, {ended, POLLIN, 0}};
                running = poll(events, 2, -1) > 0 && (events[0].revents & POLLIN);
            }
            if (ended >= 0)
                close(ended);
            if (pipe >= 0)
                close(pipe);
            unlink(pipePath.c_str());
        }
        rmdir(folder);
        return running;
    }

    ~VirtualDesktop()
    {
        stop(windowManager);
        stop(server);
    }
};

VirtualDesktop* desktop = nullptr;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A 64 x 48 picture whose pixels differ along both axes, so tiling, flips and channel
// swaps all show.
Bitmap testPicture(int seed)
{
    Bitmap picture(64, 48);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, makeRgb((x * 4 + seed) & 255, (y * 5 + 2 * seed) & 255, ((x + y) * 3 + 128) & 255));
    return picture;
}

std::uint32_t u32(const std::vector<std::uint8_t>& data, std::size_t at)
{
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

} // namespace

class WallpaperX11Test : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home;
    Display* x = nullptr; // the "other program" and the test's eyes
    Window otherProgram = 0;
    Window untitled = 0;
    Window ownedDialog = 0;
    Window panel = 0;
    std::unique_ptr<QSocketNotifier> xEvents;

    Atom atom(const char* name) { return XInternAtom(x, name, False); }

    Window makeWindow(int left, int top, int width, int height, unsigned long pixel)
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = pixel;
        attributes.event_mask = PropertyChangeMask | StructureNotifyMask;
        Window window = XCreateWindow(x, DefaultRootWindow(x), left, top, width, height, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = left;
        hints.y = top;
        hints.width = width;
        hints.height = height;
        XSetWMNormalHints(x, window, &hints);
        return window;
    }

    // The WM_STATE the window manager gives a client: 1 normal, 3 iconic, 0 none yet.
    long wmState(Window window)
    {
        Atom wmStateAtom = atom("WM_STATE");
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long state = 0;
        if (XGetWindowProperty(x, window, wmStateAtom, 0, 2, False, wmStateAtom, &type, &format, &count, &after, &data) == Success &&
            data && count >= 1)
            state = reinterpret_cast<long*>(data)[0];
        if (data)
            XFree(data);
        return state;
    }

    Pixmap rootPixmap(const char* property)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        Pixmap pixmap = 0;
        if (XGetWindowProperty(x, DefaultRootWindow(x), atom(property), 0, 1, False, XA_PIXMAP, &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            pixmap = reinterpret_cast<unsigned long*>(data)[0];
        if (data)
            XFree(data);
        return pixmap;
    }

    // Runs the event loop until `condition` holds, looking again whenever this connection
    // hears from the X server: the window manager's states come as property changes, a
    // window's mapping or unmapping (which repaints the root) as structure changes.
    bool waitFor(const std::function<bool()>& condition)
    {
        return test::waitFor([&] {
            XSync(x, False);
            drainEvents();
            if (condition())
                return true;
            // Events read while asking would not wake the loop: look again at once.
            if (XEventsQueued(x, QueuedAlready) > 0)
                QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
            return false;
        });
    }
    void drainEvents()
    {
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
        }
    }
    // This connection hears of the window's property changes.
    void watch(Window window)
    {
        XSelectInput(x, window, PropertyChangeMask | StructureNotifyMask);
        XSync(x, False);
    }

    // The pixel value the screen shows for a colour, in the server's own layout.
    unsigned long screenPixel(Rgb color)
    {
        if (DefaultDepth(x, DefaultScreen(x)) == 16)
            return packPixel16(blueOf(color), greenOf(color), redOf(color), Bmp16Layout::Rgb565);
        return static_cast<unsigned long>(redOf(color)) << 16 | greenOf(color) << 8 | blueOf(color);
    }

    // The first place left of the windows' corner where the root does not show the picture
    // tiled from the top-left corner; empty when it shows it everywhere.
    QString rootMismatch(const Bitmap& picture)
    {
        const int width = 520;
        XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, width, screenHeight, AllPlanes, ZPixmap);
        if (!image)
            return "no image of the root window";
        QString mismatch;
        for (int y = 0; y < screenHeight && mismatch.isEmpty(); ++y)
            for (int px = 0; px < width; ++px) {
                unsigned long expected = screenPixel(picture.pixel(px % picture.width(), y % picture.height()));
                unsigned long got = XGetPixel(image, px, y);
                if (got != expected) {
                    mismatch = QString("root pixel %1,%2 is %3, picture has %4").arg(px).arg(y).arg(got, 0, 16).arg(expected, 0, 16);
                    break;
                }
            }
        XDestroyImage(image);
        return mismatch;
    }

    QString wallpaperPath() { return home.path() + "/data/Chromaplex/Chromaplex.bmp"; }

    bool pixmapExists(Pixmap pixmap)
    {
        XSync(x, False);
        Window root;
        int px, py;
        unsigned int w, h, border, depth;
        return XGetGeometry(x, pixmap, &root, &px, &py, &w, &h, &border, &depth);
    }

    // The server's clients, those whose resources outlive their connection among them.
    int clientCount()
    {
        int count = 0;
        XResClient* clients = nullptr;
        if (!XResQueryClients(x, &count, &clients))
            return -1;
        XFree(clients);
        return count;
    }

    // Once the connections a command closed are gone. The server hears of no client leaving,
    // but a connection closed before this one asked is gone once the server has answered it
    // twice: the close is seen with the first question.
    int settledClientCount()
    {
        XSync(x, False);
        XSync(x, False);
        return clientCount();
    }

    // A desktop that draws its own background, as xfdesktop does: a pixmap of its own named by
    // _XROOTPMAP_ID alone, ESETROOT_PMAP_ID left as it is.
    void coverRootPixmap()
    {
        Pixmap own = XCreatePixmap(x, DefaultRootWindow(x), screenWidth, screenHeight, DefaultDepth(x, DefaultScreen(x)));
        const unsigned long value = own;
        XChangeProperty(x, DefaultRootWindow(x), atom("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(x, False);
    }

    void runTestWallpaper(MainWindow& window, int seed)
    {
        window.editor().doc().work = testPicture(seed);
        window.editor().doc().showWork();
        // An error box fails the test with its text.
        window.findChild<QAction*>("TestWallpaper1")->trigger();
    }

private slots:
    void initTestCase()
    {
        if (!desktop->skipReason.empty())
            QSKIP(desktop->skipReason.c_str());
        QVERIFY(home.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
        x = XOpenDisplay(desktop->display.c_str());
        QVERIFY(x);
        XSetErrorHandler(ignoreXError);
        // What the server tells this connection wakes the event loop.
        xEvents = std::make_unique<QSocketNotifier>(ConnectionNumber(x), QSocketNotifier::Read);
        connect(xEvents.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
        XSelectInput(x, DefaultRootWindow(x), PropertyChangeMask | SubstructureNotifyMask);

        // Another program's windows: one titled through WM_NAME, one untitled in the corner,
        // a titled dialog it owns, and a titled panel.
        otherProgram = makeWindow(40, 40, 200, 150, 0);
        XStoreName(x, otherProgram, "Other Program");
        untitled = makeWindow(560, 400, 40, 40, 0);
        ownedDialog = makeWindow(80, 80, 100, 60, 0);
        XStoreName(x, ownedDialog, "Owned Dialog");
        XSetTransientForHint(x, ownedDialog, otherProgram);
        panel = makeWindow(560, 0, 80, 24, 0);
        const std::string panelTitle = "Panel";
        XChangeProperty(x, panel, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(panelTitle.data()), static_cast<int>(panelTitle.size()));
        const unsigned long dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(x, panel, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
        for (Window window : {otherProgram, untitled, ownedDialog, panel})
            XMapWindow(x, window);
        QVERIFY(waitFor([&] { return wmState(otherProgram) == NormalState && wmState(untitled) == NormalState && wmState(ownedDialog) == NormalState; }));
        test::watchDialogs();
    }

    void cleanupTestCase()
    {
        xEvents.reset();
        if (x)
            XCloseDisplay(x);
    }

    void listsTheWindowManagersClients()
    {
        MainWindow window;
        window.show();
        QVERIFY(test::waitExposed(&window));
        LinuxDesktop platform(&window);
        QVERIFY(platform.onX11());
        QCOMPARE(platform.desktopKind(), DesktopKind::Other);
        std::vector<TopLevelWindow> windows;
        auto find = [&](std::uint64_t id) -> const TopLevelWindow* {
            for (const TopLevelWindow& w : windows)
                if (w.id == id)
                    return &w;
            return nullptr;
        };
        watch(static_cast<Window>(window.winId()));
        QVERIFY(waitFor([&] {
            windows = platform.topLevelWindows();
            return find(window.winId()) && find(window.winId())->visible;
        }));
        // In the order the window manager took them on.
        QCOMPARE(windows.back().id, static_cast<std::uint64_t>(window.winId()));
        QCOMPARE(windows.back().title, std::string("Chromaplex"));
        const TopLevelWindow* other = find(otherProgram);
        QVERIFY(other);
        QCOMPARE(other->title, std::string("Other Program"));
        QVERIFY(other->visible && !other->hasOwner && other->role == WindowRole::Normal);
        QVERIFY(find(untitled) && find(untitled)->title.empty());
        QVERIFY(find(ownedDialog) && find(ownedDialog)->hasOwner);
        QVERIFY(find(panel) && find(panel)->title == "Panel" && find(panel)->role == WindowRole::DesktopOrPanel);
        const std::vector<TopLevelWindow> chosen = windowsToMinimise(windows);
        QCOMPARE(chosen.size(), std::size_t{2});
        QCOMPARE(chosen[0].id, static_cast<std::uint64_t>(otherProgram));
        QCOMPARE(chosen[1].id, static_cast<std::uint64_t>(window.winId()));
    }

    void testWallpaperShowsThePictureAndMinimisesTheTitledWindows()
    {
        MainWindow window;
        window.show();
        QVERIFY(test::waitExposed(&window));
        const Window own = static_cast<Window>(window.winId());
        watch(own);
        QVERIFY(waitFor([&] { return wmState(own) == NormalState && wmState(otherProgram) == NormalState; }));

        const Bitmap picture = testPicture(0);
        window.editor().doc().work = picture;
        window.editor().doc().showWork();
        window.refresh();
        // An error box fails the test with its text.
        window.findChild<QAction*>("TestWallpaper1")->trigger();

        // The file holds the picture, in the display's depth.
        std::vector<std::uint8_t> file = readWholeFile(wallpaperPath().toStdString());
        if (DefaultDepth(x, DefaultScreen(x)) == 16) {
            QCOMPARE(file[28] | file[29] << 8, 16);
            QCOMPARE(u32(file, 30), 3u);
            QCOMPARE(u32(file, 54), 0xF800u);
            QCOMPARE(u32(file, 58), 0x07E0u);
            QCOMPARE(u32(file, 62), 0x001Fu);
            // Bottom-up rows of 128 bytes; the top-left pixel is in the last row.
            const std::size_t topLeft = u32(file, 10) + 47 * 128;
            QCOMPARE(static_cast<unsigned long>(file[topLeft] | file[topLeft + 1] << 8), screenPixel(picture.pixel(0, 0)));
        } else {
            QCOMPARE(file[28] | file[29] << 8, 24);
            QCOMPARE(decodeBmp(file), picture);
        }

        // The root window's background is the picture, named by both properties.
        const Pixmap first = rootPixmap("_XROOTPMAP_ID");
        QVERIFY(first != 0);
        QCOMPARE(rootPixmap("ESETROOT_PMAP_ID"), first);

        // The titled windows without owner are iconic, the program's own among them.
        QVERIFY(waitFor([&] { return wmState(otherProgram) == IconicState && wmState(own) == IconicState; }));
        QCOMPARE(wmState(untitled), static_cast<long>(NormalState));
        QCOMPARE(wmState(panel) == IconicState, false);
        QString mismatch;
        QVERIFY2(waitFor([&] { return (mismatch = rootMismatch(picture)).isEmpty(); }), qPrintable(mismatch));

        // A second run replaces the picture and frees the first one's pixmap.
        const Bitmap second = testPicture(77);
        window.editor().doc().work = second;
        window.editor().doc().showWork();
        window.findChild<QAction*>("TestWallpaper1")->trigger();
        const Pixmap next = rootPixmap("_XROOTPMAP_ID");
        QVERIFY(next != 0 && next != first);
        XSync(x, False);
        Window root;
        int px, py;
        unsigned int w, h, border, depth;
        QVERIFY(!XGetGeometry(x, first, &root, &px, &py, &w, &h, &border, &depth));
        QVERIFY(XGetGeometry(x, next, &root, &px, &py, &w, &h, &border, &depth));
        QCOMPARE(w, static_cast<unsigned>(screenWidth));
        QCOMPARE(h, static_cast<unsigned>(screenHeight));
        QVERIFY2(waitFor([&] { return (mismatch = rootMismatch(second)).isEmpty(); }), qPrintable(mismatch));
    }

    void aDesktopWithItsOwnSettingKeepsNoRootPixmapOfOurs()
    {
        if (!QFile::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml") ||
            QStandardPaths::findExecutable("gsettings").isEmpty())
            QSKIP("gsettings or GNOME's background schema is missing (Debian packages libglib2.0-bin, gsettings-desktop-schemas)");
        MainWindow window;
        window.show();
        QVERIFY(test::waitExposed(&window));

        // First a run on the plain window manager: the root pixmap is ours. Then a desktop comes
        // up that draws its own background and covers it.
        runTestWallpaper(window, 1);
        const Pixmap ours = rootPixmap("ESETROOT_PMAP_ID");
        QVERIFY(ours != 0 && rootPixmap("_XROOTPMAP_ID") == ours);
        const int clientsWithOurs = settledClientCount();
        coverRootPixmap();

        // Three runs with the desktop's own setting (GNOME's, in a private store), after each of
        // which the desktop draws the new picture: ours is freed and none is made.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        std::vector<Pixmap> named;
        for (int run = 0; run < 3; ++run) {
            runTestWallpaper(window, 10 + run);
            if (const Pixmap esetroot = rootPixmap("ESETROOT_PMAP_ID"); esetroot != 0 && esetroot != ours)
                named.push_back(esetroot);
            coverRootPixmap();
        }
        qunsetenv("XDG_CURRENT_DESKTOP");
        QVERIFY(!pixmapExists(ours));
        for (Pixmap pixmap : named)
            QVERIFY(!pixmapExists(pixmap));
        QCOMPARE(settledClientCount(), clientsWithOurs - 1);
        QCOMPARE(rootPixmap("ESETROOT_PMAP_ID"), Pixmap(0));
        QCOMPARE(rootPixmap("_CHROMAPLEX_PMAP_ID"), Pixmap(0));
    }

    void aRootPixmapOfOursCoveredSinceIsFreedByTheNextRun()
    {
        MainWindow window;
        window.show();
        QVERIFY(test::waitExposed(&window));
        runTestWallpaper(window, 20);
        const Pixmap first = rootPixmap("ESETROOT_PMAP_ID");
        QVERIFY(first != 0);
        const int clients = settledClientCount();
        coverRootPixmap();

        // The next run on the plain window manager frees it though _XROOTPMAP_ID no longer names it.
        runTestWallpaper(window, 21);
        const Pixmap next = rootPixmap("_XROOTPMAP_ID");
        QVERIFY(next != 0 && next != first);
        QCOMPARE(rootPixmap("ESETROOT_PMAP_ID"), next);
        QVERIFY(!pixmapExists(first));
        QVERIFY(pixmapExists(next));
        QCOMPARE(settledClientCount(), clients);
    }
};

int main(int argc, char** argv)
{
    VirtualDesktop virtualDesktop;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc)
            virtualDesktop.depth = std::atoi(argv[++i]);
        else
            arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    // Only this test's own X server and a plain window manager: nothing of the session that
    // runs the test.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY", "XAUTHORITY"})
        unsetenv(name);
    unsetenv("DISPLAY");
    virtualDesktop.start();
    desktop = &virtualDesktop;
    setenv("QT_QPA_PLATFORM", virtualDesktop.skipReason.empty() ? "xcb" : "offscreen", 1);

    QApplication app(count, arguments.data());
    QApplication::setApplicationName("Chromaplex");
    WallpaperX11Test test;
    return QTest::qExec(&test, count, arguments.data());
}

#include "wallpaper_x11_test.moc"
