#pragma once

#include <string>
#include <vector>

namespace cpx {

// What the editor's command line asks for. --help and --version win wherever they stand
// before "--", so that they answer before Qt has taken its own options and without a display.
struct EditorCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::string file;  // the picture to open at start; empty for the black start picture
    std::string error; // what is wrong, for UsageError
};

// The arguments after the program name.
EditorCommandLine parseEditorCommandLine(const std::vector<std::string>& args);

extern const char* const editorUsage;

} // namespace cpx
