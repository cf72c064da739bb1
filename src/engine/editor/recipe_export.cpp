/*
 * Writes recipes to disk and builds the command line for the clipboard. filesNamedAfter gives each
 * picture file a recipe carries a new name built from a stem, and rewrites the FILE argument of
 * the steps that use it. writeRecipe saves those pictures beside the recipe text. copyCommandLine
 * first keeps a copy of a changed input picture, and a recipe file when pictures are needed, in
 * one per-session folder under the user's cache directory.
 */
#include "editor/recipe_export.h"

#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/host.h"
#include "error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>

namespace cpx {

namespace {

std::string renamedFile(const std::string& step, const std::map<std::string, std::string>& names)
{
    const StepText text = splitStep(step);
    const StepKindInfo* kind = stepKindOf(text.name, text.args.size());
    // Only steps of a kind whose first argument is a FILE, with that file in the map, change.
    // Every other step comes back as written.
    if (!kind || !kind->fileFirst || text.args.empty())
        return step;
    const auto found = names.find(text.args.front());
    if (found == names.end())
        return step;
    // The rest of the step, from the comma after the FILE on, stays as it was.
    return text.name + "=" + found->second + step.substr(text.name.size() + 1 + found->first.size());
}

std::string cacheRoot()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // XDG_CACHE_HOME is used only when it is an absolute path. Otherwise HOME/.cache is used, and
    // HOME must be absolute too.
    if (cache && *cache == '/')
        return std::string(cache) + "/chromaplex";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/')
        throw Error("Cannot find the cache folder: neither XDG_CACHE_HOME nor HOME is set");
    return std::string(home) + "/.cache/chromaplex";
}

// The first of STEM1.EXT, STEM2.EXT... in the folder that does not exist yet.
std::filesystem::path freshFile(const std::filesystem::path& folder, const std::string& stem, const std::string& extension)
{
    std::filesystem::path file;
    // Tries 1, 2, ... in turn. For example, with input-1.png already there it returns input-2.png.
    for (int n = 1; std::filesystem::exists(file = folder / (stem + std::to_string(n) + extension)); ++n) {
    }
    return file;
}

// Whether the picture file still holds that picture.
bool holds(const std::string& path, const Bitmap& picture)
{
    try {
        // Any Error while reading, such as a missing or unreadable file, counts as no longer
        // holding the picture.
        return readPictureFile(path) == picture;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

Recipe filesNamedAfter(const Recipe& recipe, const std::string& stem)
{
    std::string prefix = stem;
    // A comma would split the FILE argument and a line break would split the step, so both become
    // '_' in the stem.
    for (char& c : prefix)
        if (c == ',' || c == '\n' || c == '\r')
            c = '_';
    Recipe renamed{recipe.input, {}, {}};
    std::map<std::string, std::string> names;
    for (const RecipeFile& file : recipe.files) {
        // Names are numbered from 1 in file order and keep the old extension. For example, stem
        // sunset with clip.jpg first gives sunset-1.jpg.
        const std::string name = prefix + "-" + std::to_string(renamed.files.size() + 1) + std::filesystem::path(file.name).extension().string();
        // If the same old name appears twice, steps naming it take the later new name, while both
        // pictures are still written.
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
    // Each picture goes next to the recipe, in the format its extension names, or PNG when that
    // names none.
    for (const RecipeFile& file : renamed.files)
        writePictureFile((target.parent_path() / file.name).string(), file.picture,
                         pictureFormatNamed(file.name).value_or(PictureFormat::Png));
    // The text is written last, after every picture it refers to.
    writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string sessionCacheFolder()
{
    // A static, so the folder is made once per process and reused. A throw leaves it empty, and
    // the next call tries again.
    static std::string folder;
    if (!folder.empty())
        return folder;
    const std::string root = cacheRoot();
    std::error_code error;
    std::filesystem::create_directories(root, error);
    std::string pattern = root + "/session-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder. If either this or
    // create_directories fails, an Error carrying the reason is thrown.
    if (error || !mkdtemp(pattern.data()))
        throw Error("Cannot make a folder in " + root, error ? error.message() : std::strerror(errno));
    folder = pattern;
    return folder;
}

namespace commands {

void exportRecipe(Editor& editor)
{
    const std::optional<std::string> path = editor.host().chooseRecipeFileToSave();
    // A cancelled file choice writes nothing.
    if (path)
        writeRecipe(editor.history()->recipe(), *path);
}

void copyCommandLine(Editor& editor)
{
    Recipe recipe = editor.history()->recipe();
    // Applies only when the recipe kept the input picture and the file on disk no longer reads
    // back equal to it.
    if (!recipe.inputPicture.isEmpty() && !holds(recipe.input, recipe.inputPicture)) {
        // The file has changed since it was opened (saved over, say): the command starts from
        // what it held then.
        recipe.input = freshFile(sessionCacheFolder(), "input-", ".png").string();
        writePictureFile(recipe.input, recipe.inputPicture, PictureFormat::Png);
    }
    // With no picture files the steps go straight onto the command line, and nothing is written
    // apart from the input copy above.
    if (recipe.files.empty()) {
        editor.host().setClipboardText(commandLine(recipe, "out.bmp"));
        return;
    }
    // Each copy writes a recipe of its own, so that a command copied earlier keeps working.
    const std::filesystem::path file = freshFile(sessionCacheFolder(), "recipe-", ".txt");
    writeRecipe(recipe, file.string());
    editor.host().setClipboardText(commandLine(recipe, "out.bmp", file.string()));
}

} // namespace commands

} // namespace cpx
