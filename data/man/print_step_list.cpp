// Prints the manual page's list of the editor's actions from the table of step kinds, so that
// the page never misses one.
#include "editor/step_kinds.h"

#include <cstdio>

int main()
{
    const std::string list = cpx::stepManualText();
    return std::fwrite(list.data(), 1, list.size(), stdout) == list.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
