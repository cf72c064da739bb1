#include "codecs/picture_file.h"
#include "fuzz_reader.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A folder in memory where there is one, so that a file costs no disk.
std::string makeScratchFolder()
{
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "chromaplex-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

} // namespace

std::string fuzzScratchPath(const char* name)
{
    static const std::string folder = makeScratchFolder();
    // Registered after the folder's name is made, so it runs while the name is still there.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }) == 0;
    (void)removedAtExit;
    return folder + "/" + name;
}

void checkFileReader(const std::uint8_t* data, std::size_t size, const char* extension, const cpx::Bitmap& fromMemory)
{
    const std::string path = fuzzScratchPath((std::string("input.") + extension).c_str());
    cpx::writeFileAtomically(path, std::span<const std::uint8_t>(data, size), cpx::Durability::KeepOld);
    cpx::Bitmap fromFile;
    try {
        fromFile = cpx::readPictureFile(path);
    } catch (const cpx::Error&) {
    }
    ::unlink(path.c_str());
    if (!(fromFile == fromMemory))
        std::abort();
}
