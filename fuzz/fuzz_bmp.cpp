#include "codecs/bmp.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const cpx::Bitmap picture =
        fuzzOneInput([](std::span<const std::uint8_t> file, std::uint64_t limit) { return cpx::decodeBmp(file, limit); }, data, size);
    // Uncompressed 24-bit files take their own way in from a file, straight into the rows.
    if (!picture.isEmpty())
        checkFileReader(data, size, "bmp", picture);
    return 0;
}
