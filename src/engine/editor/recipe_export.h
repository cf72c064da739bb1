#pragma once

#include "editor/recipe.h"

#include <string>

namespace cpx {

class Editor;

// The recipe with its pictures named after the recipe file's stem (STEM-1.png, STEM-2.png...,
// each keeping its extension) and the steps naming them so; commas and line breaks in the stem,
// which no FILE ARG can hold, become '_'.
Recipe filesNamedAfter(const Recipe& recipe, const std::string& stem);

// Writes the recipe's text to `path` and its pictures, named after it, into the same folder.
void writeRecipe(const Recipe& recipe, const std::string& path);

// A fresh folder of this session's own under $XDG_CACHE_HOME/chromaplex (~/.cache/chromaplex
// when that is unset or not absolute), made at the first call. Raises an error when it cannot
// be made.
std::string sessionCacheFolder();

namespace commands {

void exportRecipe(Editor&);    // File > Export Recipe...
void copyCommandLine(Editor&); // Edit > Copy Command Line

} // namespace commands

} // namespace cpx
