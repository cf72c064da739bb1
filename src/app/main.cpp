#include "about/project_info.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "editor/session_folder.h"
#include "error.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <thread>

namespace {

// Qt aborts with a plugin error when there is no display; say it plainly instead.
bool displayAvailable(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

cpx::EditorCommandLine commandLine(int argc, char** argv)
{
    return cpx::parseEditorCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace

int main(int argc, char** argv)
{
    using Action = cpx::EditorCommandLine::Action;
    // Answered before anything needs a display.
    switch (commandLine(argc, argv).action) {
    case Action::Help:
        std::fputs(cpx::editorUsage, stdout);
        return 0;
    case Action::Version:
        std::printf("chromaplex %s\n", cpx::project::version);
        return 0;
    default:
        break;
    }
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "chromaplex: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                             "run it on a desktop, or under a virtual one with: xvfb-run -a chromaplex "
                             "(or chromaplex -platform vnc, then connect a VNC viewer to port 5900)\n");
        return 1;
    }
    QApplication app(argc, argv);
    // What is left once Qt has taken its own options.
    const cpx::EditorCommandLine command = commandLine(argc, argv);
    if (command.action == Action::UsageError) {
        std::fprintf(stderr, "chromaplex: %s\nTry 'chromaplex --help' for more information.\n", command.error.c_str());
        return 2;
    }
    cpx::setUpApplication();
    // Beside the start-up, which does not wait for it; the end waits for it to finish.
    std::jthread removingOldSessions;
    try {
        removingOldSessions = std::jthread([root = cpx::cacheRoot()] {
            try {
                cpx::removeOldSessionFolders(root, std::time(nullptr));
            } catch (const std::exception&) {
                // left for the next start
            }
        });
    } catch (const cpx::Error&) {
        // no cache folder, so none to clean
    }
    cpx::MainWindow window;
    window.show();
    if (!command.file.empty())
        QTimer::singleShot(0, &window, [&window, &command] { window.runCommand([&] { window.editor().openFile(command.file); }); });
    return QApplication::exec();
}
