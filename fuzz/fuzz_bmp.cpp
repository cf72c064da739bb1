#include "codecs/bmp.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzOneInput([](std::span<const std::uint8_t> file, std::uint64_t limit) { return cpx::decodeBmp(file, limit); }, data, size);
}
