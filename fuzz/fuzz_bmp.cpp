#include "codecs/bmp.h"
#include "error.h"
#include "fuzz_limits.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        cpx::Bitmap picture = cpx::decodeBmp({data, size}, fuzzPixelLimit);
        if (picture.isEmpty() || static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) > fuzzPixelLimit)
            std::abort();
        // Every byte is read, so the sanitizers see any row that was not all there.
        unsigned sum = 0;
        for (std::size_t i = 0; i < picture.byteCount(); ++i)
            sum += picture.bits()[i];
        volatile unsigned sink = sum;
        (void)sink;
    } catch (const cpx::Error&) {
    }
    return 0;
}
