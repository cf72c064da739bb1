// A picture made from the input is written in one of the formats of the table, or as a 16-bit
// BMP, and read back: a lossless format must give it back exactly, 16-bit BMP its top bits, a
// lossy one a picture of the same size; on inputs whose length is a multiple of fileEvery the
// file writer and reader must agree with the codecs in memory.
#include "codecs/bmp.h"
#include "codecs/bmp16.h"
#include "codecs/picture_file.h"
#include "codecs/picture_format.h"
#include "fuzz_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// One format an input: running every format on each would make a run several times slower and
// find nothing more, as the fuzzer picks each way as often. The ways are the table's formats in
// its order, then the 16-bit BMP.
std::size_t wayCount()
{
    return cpx::pictureFormats().size() + 1;
}

// The first four bytes: width - 1; the way (modulo the number of ways); the 16-bit layout (bit
// 0) and the JPEG quality (bits 1-7); height - 1, within fuzzPixelLimit pixels. Then the
// pixels, repeated.
struct Input {
    cpx::Bitmap picture;
    std::size_t way;
    cpx::Bmp16Layout layout;
    int quality;
    bool throughFile;
};

// A real file costs more than all the coding in memory (creating, renaming and removing it held
// the target near 1,700 runs a CPU second), so only inputs whose length is a multiple of this
// take the file leg: still thousands a minute, and the fuzzer reaches it by adding or removing
// a byte.
constexpr std::size_t fileEvery = 16;

Input inputOf(const std::uint8_t* data, std::size_t size)
{
    const int width = 1 + data[0];
    const int height = std::min<int>(1 + data[3], static_cast<int>(fuzzPixelLimit / static_cast<std::uint64_t>(width)));
    Input input{cpx::Bitmap::forOverwrite(width, height), data[1] % wayCount(),
                data[2] & 1 ? cpx::Bmp16Layout::Rgb565 : cpx::Bmp16Layout::Rgb555, 1 + (data[2] >> 1) * 99 / 127,
                size % fileEvery == 0};
    // The pixel bytes repeated, made by doubling: a byte at a time (a division and a traced
    // compare each), filling took a tenth of every run.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> repeated(rowBytes * static_cast<std::size_t>(height));
    std::size_t filled = std::min(size - 4, repeated.size());
    std::copy_n(data + 4, filled, repeated.begin());
    if (filled > 0)
        for (; filled < repeated.size(); filled *= 2)
            std::copy_n(repeated.begin(), std::min(filled, repeated.size() - filled), repeated.begin() + static_cast<std::ptrdiff_t>(filled));
    for (int y = 0; y < height; ++y)
        std::copy_n(repeated.begin() + static_cast<std::ptrdiff_t>(rowBytes) * y, rowBytes, input.picture.row(y));
    return input;
}

// The file reader's way in for the bytes a writer made.
cpx::Bitmap readBack(const char* name, std::span<const std::uint8_t> file)
{
    const std::string path = fuzzScratchPath(name);
    cpx::writeFileAtomically(path, file, cpx::Durability::KeepOld);
    cpx::Bitmap read = cpx::readPictureFile(path);
    ::unlink(path.c_str());
    return read;
}

// The file writer's pieces through the file reader.
cpx::Bitmap writtenAndRead(const cpx::PictureFormatRow& format, const cpx::Bitmap& picture, int quality)
{
    const std::string path = fuzzScratchPath(("picture." + std::string(format.writtenExtension())).c_str());
    format.write(path, picture, cpx::Durability::KeepOld, quality);
    cpx::Bitmap read = cpx::readPictureFile(path);
    ::unlink(path.c_str());
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const Input input = inputOf(data, size);
    const cpx::Bitmap& picture = input.picture;
    if (input.way < cpx::pictureFormats().size()) {
        const cpx::PictureFormatRow& format = cpx::pictureFormats()[input.way];
        const cpx::Bitmap decoded = format.decode(format.encode(picture, input.quality), cpx::maxPicturePixels);
        if (format.lossless)
            require(decoded == picture);
        require(decoded.width() == picture.width() && decoded.height() == picture.height());
        if (input.throughFile)
            require(writtenAndRead(format, picture, input.quality) == decoded);
        return 0;
    }
    // 16 bits keep the top 5 (6) bits of a channel, scaled back to the full range; once more
    // changes nothing.
    const std::vector<std::uint8_t> file = cpx::encodeBmp16(picture, input.layout);
    const cpx::Bitmap reduced = cpx::decodeBmp(file);
    require(reduced.width() == picture.width() && reduced.height() == picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* reducedRow = reduced.row(y);
        const std::uint8_t* row = picture.row(y);
        for (int x = 0; x < 3 * picture.width(); ++x)
            require(std::abs(reducedRow[x] - row[x]) <= 8);
    }
    require(cpx::decodeBmp(cpx::encodeBmp16(reduced, input.layout)) == reduced);
    if (input.throughFile)
        require(readBack("picture16.bmp", file) == reduced);
    return 0;
}
