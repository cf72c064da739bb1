// A picture made from the input is written in every format and read back: BMP and PNG must
// give it back exactly, 16-bit BMP its top bits, JPEG a picture of the same size; the file
// writer and reader must agree with the codecs in memory.

#include "codecs/bmp.h"
#include "codecs/bmp16.h"
#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "fuzz_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath(const char* name)
{
    static const std::string folder = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "chromaplex-round-trip-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder + "/" + name;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Width and height from the first three bytes (at most fuzzPixelLimit pixels), the pixels from
// the rest, repeated; then a JPEG quality and a 16-bit layout from what is left.
struct Input {
    cpx::Bitmap picture;
    int quality;
    cpx::Bmp16Layout layout;
};

Input inputOf(const std::uint8_t* data, std::size_t size)
{
    const int width = 1 + ((data[0] | (data[1] & 0x0F) << 8));          // 1 ... 4096
    const int height = std::max(1, std::min<int>(1 + data[2], static_cast<int>(fuzzPixelLimit / static_cast<std::uint64_t>(width))));
    Input input{cpx::Bitmap::forOverwrite(width, height), 1 + (data[1] >> 4) * 99 / 15, data[1] & 0x80 ? cpx::Bmp16Layout::Rgb565 : cpx::Bmp16Layout::Rgb555};
    const std::uint8_t* pixels = data + 3;
    const std::size_t count = size - 3;
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = input.picture.row(y);
        for (int x = 0; x < 3 * width; ++x, ++at)
            row[x] = count == 0 ? 0 : pixels[at % count];
    }
    return input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const Input input = inputOf(data, size);
    const cpx::Bitmap& picture = input.picture;

    require(cpx::decodeBmp(cpx::encodeBmp(picture)) == picture);
    require(cpx::decodePng(cpx::encodePng(picture)) == picture);

    // 16 bits keep the top 5 (6) bits of a channel, scaled back to the full range; once more
    // changes nothing.
    const cpx::Bitmap reduced = cpx::decodeBmp(cpx::encodeBmp16(picture, input.layout));
    require(cpx::decodeBmp(cpx::encodeBmp16(reduced, input.layout)) == reduced);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 3 * picture.width(); ++x)
            require(std::abs(reduced.row(y)[x] - picture.row(y)[x]) <= 8);

    const std::vector<std::uint8_t> jpeg = cpx::encodeJpeg(picture, input.quality);
    const cpx::Bitmap decoded = cpx::decodeJpeg(jpeg);
    require(decoded.width() == picture.width() && decoded.height() == picture.height());

    // Through files: the writer's pieces and the readers' own ways in.
    for (auto [name, format] : {std::pair{"picture.bmp", cpx::PictureFormat::Bmp}, std::pair{"picture.png", cpx::PictureFormat::Png},
                                std::pair{"picture.jpg", cpx::PictureFormat::Jpeg}}) {
        const std::string path = scratchPath(name);
        cpx::writePictureFile(path, picture, format, cpx::Durability::KeepOld, input.quality);
        const cpx::Bitmap read = cpx::readPictureFile(path);
        ::unlink(path.c_str());
        require(format == cpx::PictureFormat::Jpeg ? read == decoded : read == picture);
    }
    return 0;
}
