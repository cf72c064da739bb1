// Any picture file, decoded as the format table's signatures say: every format's seeds (and
// anything else) go through the one reader the editor uses for pictures of unknown kind, so a
// new format is fuzzed as soon as it has a row and seeds.
#include "codecs/picture_file.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzOneInput([](std::span<const std::uint8_t> file, std::uint64_t limit) { return cpx::decodePicture(file, limit); }, data, size);
    return 0;
}
