#pragma once

#include "codecs/picture_file.h"
#include "editor/editor.h"
#include "test_host.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace cpx::test {

// The working picture becomes `picture`, shown and snapshotted as after opening it.
inline void loadInto(Editor& editor, const Bitmap& picture)
{
    editor.loadPicture(picture);
    editor.doc().snapshot();
}

// An editor answered by a scripted host, with a folder of its own for files.
struct EditorFixture : ::testing::Test {
    ScriptedHost host;
    Editor editor{host};
    std::filesystem::path folder;

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("cpx_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string writeBmp(const std::string& name, const Bitmap& picture)
    {
        std::string path = (folder / name).string();
        writePictureFile(path, picture, PictureFormat::Bmp);
        return path;
    }

    void load(const Bitmap& picture) { loadInto(editor, picture); }

    // A picture put there by an edit that took no snapshot.
    void setPicture(const Bitmap& picture)
    {
        editor.doc().work = picture;
        editor.doc().showWork();
    }
};

// Every pixel different, so that a shifted, mirrored or swapped copy shows.
inline Bitmap pattern(int width, int height, int seed = 0)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 7 + seed, y * 11 + 3 * seed, (x * 3 + y * 5 + seed) & 0xFF));
    return picture;
}

} // namespace cpx::test
