#pragma once

#include "recipe/recipe.h"

#include <string>

namespace cpx {

class Editor;
class SessionFolder;

// The recipe with its pictures named after the recipe file's stem (STEM-1.png, STEM-2.png...,
// each keeping its extension) and the steps naming them so; commas and line breaks in the stem,
// which no FILE ARG can hold, become '_'.
Recipe filesNamedAfter(const Recipe& recipe, const std::string& stem);

// Writes the recipe's text to `path` and its pictures, named after it, into the same folder.
void writeRecipe(const Recipe& recipe, const std::string& path);

namespace commands {

void exportRecipe(Editor&);    // File > Export Recipe...
void copyCommandLine(Editor&); // Edit > Copy Command Line
// The same, writing the files the command needs into that folder instead of the session's.
void copyCommandLine(Editor&, SessionFolder&);

} // namespace commands

} // namespace cpx
