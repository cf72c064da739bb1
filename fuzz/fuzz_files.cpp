#include "codecs/picture_file.h"
#include "fuzz_reader.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A folder in memory where there is one, so that a file costs no disk.
std::string scratchFolder()
{
    static const std::string folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "chromaplex-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

} // namespace

void checkFileReader(const std::uint8_t* data, std::size_t size, const char* extension, const cpx::Bitmap& fromMemory)
{
    const std::string path = scratchFolder() + "/input." + extension;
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
