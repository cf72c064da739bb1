#pragma once

#include "recipe/step_kinds.h"

#include <string>
#include <vector>

namespace cpx::cli {

// A step as the command line runs it.
struct Step {
    std::string label;  // where it was given, for messages: "step 2 (twist=0)", "look.txt:5"
    ParsedStep parsed;
    std::string folder; // where its relative FILEs are; empty for the working folder
};

// The step read; one that cannot run as written is a usage error, before anything runs.
ParsedStep parsedStep(const StepText& step);

// The steps of a recipe file, each checked; a problem names the file and the line.
std::vector<Step> recipeSteps(const std::string& path);

} // namespace cpx::cli
