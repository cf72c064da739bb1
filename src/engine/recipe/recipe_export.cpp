#include "recipe/recipe_export.h"

#include "catalogue/host.h"
#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "editor/session_folder.h"
#include "error.h"
#include "recipe/history.h"

#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace cpx {

namespace {

std::string renamedFile(const std::string& step, const std::map<std::string, std::string>& names)
{
    const StepText text = splitStep(step);
    const StepKindInfo* kind = stepKindOf(text.name, text.args.size());
    if (!kind || !kind->fileFirst || text.args.empty())
        return step;
    const auto found = names.find(text.args.front());
    if (found == names.end())
        return step;
    // The rest of the step, from the comma after the FILE on, stays as it was.
    return text.name + "=" + found->second + step.substr(text.name.size() + 1 + found->first.size());
}

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Writes the picture as a new PNG file input-N.png, N the first number free; returns its path.
std::string writeInputInto(SessionFolder& folder, const Bitmap& picture)
{
    const std::vector<std::uint8_t> file = encodePicture(picture, PictureFormat::Png);
    for (int n = 1;; ++n) {
        const std::string name = "input-" + std::to_string(n) + ".png";
        if (folder.createFile(name, file))
            return folder.path() + "/" + name;
    }
}

// Writes the recipe as new files recipe-N.txt with its pictures recipe-N-1.png..., N the first
// number all their names are free for; returns the recipe's path.
std::string writeRecipeInto(SessionFolder& folder, const Recipe& recipe)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const RecipeFile& file : recipe.files)
        pictures.push_back(encodePicture(file.picture, pictureFormatNamed(file.name).value_or(PictureFormat::Png)));
    for (int n = 1;; ++n) {
        const std::string stem = "recipe-" + std::to_string(n);
        const Recipe renamed = filesNamedAfter(recipe, stem);
        const std::string text = recipeText(renamed);
        std::vector<std::pair<std::string, std::span<const std::uint8_t>>> files{{stem + ".txt", bytesOf(text)}};
        for (std::size_t i = 0; i < pictures.size(); ++i)
            files.emplace_back(renamed.files[i].name, pictures[i]);
        std::size_t made = 0;
        auto removeMade = [&] {
            for (std::size_t i = 0; i < made; ++i)
                folder.removeFile(files[i].first);
        };
        try {
            while (made < files.size() && folder.createFile(files[made].first, files[made].second))
                ++made;
        } catch (...) {
            removeMade();
            throw;
        }
        if (made == files.size())
            return folder.path() + "/" + files.front().first;
        removeMade();
    }
}

// Whether the picture file still holds that picture.
bool holds(const std::string& path, const Bitmap& picture)
{
    try {
        return readPictureFile(path) == picture;
    } catch (const Error&) {
        return false;
    }
}

// The folder is only asked for when the command needs files.
void copyCommandLineWith(Editor& editor, const std::function<SessionFolder&()>& folder)
{
    Recipe recipe = editor.history()->recipe();
    // The file has changed since it was opened (saved over, say): the command starts from what
    // it held then.
    if (!recipe.inputPicture.isEmpty() && !holds(recipe.input, recipe.inputPicture))
        recipe.input = writeInputInto(folder(), recipe.inputPicture);
    if (recipe.files.empty()) {
        editor.host().setClipboardText(commandLine(recipe, "out.bmp"));
        return;
    }
    // Each copy writes a recipe of its own, so that a command copied earlier keeps working.
    const std::string file = writeRecipeInto(folder(), recipe);
    editor.host().setClipboardText(commandLine(recipe, "out.bmp", file));
}

} // namespace

Recipe filesNamedAfter(const Recipe& recipe, const std::string& stem)
{
    std::string prefix = stem;
    for (char& c : prefix)
        if (c == ',' || c == '\n' || c == '\r')
            c = '_';
    Recipe renamed{recipe.input, {}, {}};
    std::map<std::string, std::string> names;
    for (const RecipeFile& file : recipe.files) {
        const std::string name = prefix + "-" + std::to_string(renamed.files.size() + 1) + std::filesystem::path(file.name).extension().string();
        names[file.name] = name;
        renamed.files.push_back({name, file.picture});
    }
    for (const std::string& step : recipe.steps)
        renamed.steps.push_back(renamedFile(step, names));
    return renamed;
}

void writeRecipe(const Recipe& recipe, const std::string& path)
{
    const std::filesystem::path target(path);
    const Recipe renamed = filesNamedAfter(recipe, target.stem().string());
    const std::string text = recipeText(renamed);
    for (const RecipeFile& file : renamed.files)
        writePictureFile((target.parent_path() / file.name).string(), file.picture,
                         pictureFormatNamed(file.name).value_or(PictureFormat::Png));
    writeFileAtomically(path, bytesOf(text));
}

namespace commands {

void exportRecipe(Editor& editor)
{
    const std::optional<std::string> path = editor.host().chooseRecipeFileToSave();
    if (path)
        writeRecipe(editor.history()->recipe(), *path);
}

void copyCommandLine(Editor& editor)
{
    copyCommandLineWith(editor, sessionCacheFolder);
}

void copyCommandLine(Editor& editor, SessionFolder& folder)
{
    copyCommandLineWith(editor, [&folder]() -> SessionFolder& { return folder; });
}

} // namespace commands

} // namespace cpx
