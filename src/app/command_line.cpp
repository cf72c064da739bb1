/*
 * Parses the editor's arguments into an EditorCommandLine. An argument is a file once options have
 * ended, or when it is shorter than two characters or does not start with '-'. --help, -h and
 * --version return at once, dropping earlier files and errors; only the first unknown option is
 * kept, and more than one file is also an error.
 */
#include "app/command_line.h"

namespace cpx {

const char* const editorUsage =
    "usage: chromaplex [--help | --version] [FILE]\n"
    "\n"
    "Starts the Chromaplex picture editor with FILE (a BMP, JPEG or PNG picture) opened\n"
    "as File > Open opens it, or with the black 256 x 256 start picture.\n"
    "\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n"
    "  --           end of the options, for a FILE whose name starts with -\n"
    "\n"
    "Qt's own options are taken too, for example -platform vnc to show the window to a VNC\n"
    "viewer on port 5900 where there is no display.\n";

EditorCommandLine parseEditorCommandLine(const std::vector<std::string>& args)
{
    EditorCommandLine result;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // So a lone "-" is a file name, and after "--" even "--help" is.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            return {EditorCommandLine::Action::Help, {}, {}};
        } else if (arg == "--version") {
            return {EditorCommandLine::Action::Version, {}, {}};
        } else if (result.error.empty()) {
            result.error = "unknown option '" + arg + "'";
        }
    }
    // Checked only when no option was wrong, so the first unknown option's message wins; two files
    // give "one FILE at most, not 2".
    if (result.error.empty() && files.size() > 1)
        result.error = "one FILE at most, not " + std::to_string(files.size());
    if (!result.error.empty()) {
        result.action = EditorCommandLine::Action::UsageError;
        return result;
    }
    if (!files.empty())
        result.file = files.front();
    return result;
}

} // namespace cpx
