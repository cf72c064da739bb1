/*
 * Fuzz target: each input goes through the JPEG decoder, then fuzzOneInput's refusal and picture
 * checks.
 */
#include "codecs/jpeg.h"
#include "fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzOneInput([](std::span<const std::uint8_t> file, std::uint64_t limit) { return cpx::decodeJpeg(file, limit); }, data, size);
    return 0;
}
