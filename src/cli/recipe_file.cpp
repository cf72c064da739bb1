#include "recipe_file.h"

#include "did_you_mean.h"
#include "failures.h"

#include "codecs/byte_source.h"
#include "recipe/recipe.h"
#include "recipe/recipe_runner.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>

namespace cpx::cli {

namespace {

// Recipes larger than this are no recipes.
constexpr std::uint64_t maxRecipeBytes = std::uint64_t{16} << 20;

} // namespace

ParsedStep parsedStep(const StepText& step)
{
    try {
        return parseStep(step);
    } catch (const UnknownStepError& error) {
        throw UsageError{error.what() + didYouMean(step.name, stepNames())};
    } catch (const StepSyntaxError& error) {
        throw UsageError{error.what()};
    }
}

std::vector<Step> recipeSteps(const std::string& path)
{
    // Taken as picture files are: a named pipe or a device is refused before it is read.
    FileSource file(path);
    if (file.size() > maxRecipeBytes)
        throw Error("a recipe of more than 16 MiB is not read");
    const std::span<const std::uint8_t> bytes = file.fetch(0, static_cast<std::size_t>(file.size()));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A NUL would end a FILE's name early where the system takes it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw UsageError{path + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
                         ": the line holds a NUL byte; a recipe is plain text"};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::vector<Step> steps;
    for (const RecipeLine& line : recipeLines(text)) {
        const std::string label = path + ":" + std::to_string(line.number);
        try {
            steps.push_back({label, parsedStep(splitStep(line.step)), folder});
        } catch (const UsageError& error) {
            throw UsageError{label + ": " + error.message};
        }
    }
    return steps;
}

} // namespace cpx::cli
