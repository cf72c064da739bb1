/*
 * Benchmarks the BMP, JPEG and PNG codecs on textured 1920 x 1080 and 4096 x 4096 pictures, then
 * times how the decoders deal with small files whose headers claim huge pictures. Encode
 * benchmarks time encoding a picture made once; decode benchmarks build the file once and time
 * only the decoding. BMP files of other depths are put together with the test support's BmpLayout
 * and assembleBmp, and the hostile JPEGs are patched copies of small encoded ones.
 */
#include "bench_pictures.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/png.h"
#include "error.h"

#include "../tests/support/bmp_builder.h"
#include "../tests/support/jpeg_builder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cpx;
using cpx::testing::Bytes;

void pictureArgs(benchmark::internal::Benchmark* b)
{
    // Every codec benchmark gets the two sizes as range(0) = width and range(1) = height, which
    // sourceOf reads back.
    b->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

Bitmap sourceOf(const benchmark::State& state)
{
    return bench::texturedPicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BmpEncode(benchmark::State& state)
{
    const Bitmap picture = sourceOf(state);
    for (auto _ : state) {
        Bytes file = encodeBmp(picture);
        benchmark::DoNotOptimize(file.data());
    }
    // Bytes processed counts raw pixel bytes, not file bytes, so the encode and decode rates use
    // different measures.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(picture.byteCount()));
}

void decodeBmpLoop(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state) {
        Bitmap picture = decodeBmp(file);
        benchmark::DoNotOptimize(picture.bits());
    }
    // Counts the whole file size, header and row padding included.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

void BmpDecode24(benchmark::State& state) { decodeBmpLoop(state, encodeBmp(sourceOf(state))); }

// Raw rows of the given depth: the picture's blue channel as indices, or its pixels with alpha.
Bytes depthFile(const Bitmap& picture, int bits, std::uint32_t compression = 0)
{
    testing::BmpLayout layout;
    layout.width = picture.width();
    layout.height = picture.height();
    layout.bitCount = static_cast<std::uint16_t>(bits);
    layout.compression = compression;
    // Compression 3 is the BMP bitfields mode, which needs explicit masks; the 16-bit masks match
    // the packing done in the loop below.
    if (compression == 3)
        layout.masks = bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F} : std::array<std::uint32_t, 3>{0x3FF00000, 0xFFC00, 0x3FF};
    if (bits == 8)
        for (int i = 0; i < 256; ++i)
            layout.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)});
    // Rows are padded to a multiple of four bytes: width 1920 at 24 bits is 46,080 bits, (46,080 +
    // 31) / 32 = 1440 words, which is 5760 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    layout.pixels.assign(rowBytes * static_cast<std::size_t>(picture.height()), 0);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* p = picture.row(y);
        std::uint8_t* out = layout.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            // Builds a little-endian pixel from the three channel bytes with 0xFF on top; only
            // 32-bit rows keep that top byte, and 24-bit rows write three bytes.
            std::uint32_t value = p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16 | 0xFF000000u;
            if (bits == 8)
                value = p[0];
            else if (bits == 16)
                value = static_cast<std::uint32_t>(p[2] >> 3 << 11 | p[1] >> 2 << 5 | p[0] >> 3);
            // Writes bits / 8 bytes, lowest first, which is why the 8-bit case only needs the
            // index in the low byte.
            for (int k = 0; k < bits / 8; ++k)
                *out++ = static_cast<std::uint8_t>(value >> (8 * k));
        }
    }
    return testing::assembleBmp(layout);
}

void BmpDecode8(benchmark::State& state) { decodeBmpLoop(state, depthFile(sourceOf(state), 8)); }
void BmpDecode16(benchmark::State& state) { decodeBmpLoop(state, depthFile(sourceOf(state), 16, 3)); }
void BmpDecode32(benchmark::State& state) { decodeBmpLoop(state, depthFile(sourceOf(state), 32)); }
void BmpDecode32Bitfields(benchmark::State& state) { decodeBmpLoop(state, depthFile(sourceOf(state), 32, 3)); }

void JpegEncode(benchmark::State& state)
{
    const Bitmap picture = sourceOf(state);
    for (auto _ : state) {
        Bytes file = encodeJpeg(picture);
        benchmark::DoNotOptimize(file.data());
    }
}

void JpegDecode(benchmark::State& state)
{
    const Bytes file = encodeJpeg(sourceOf(state));
    for (auto _ : state) {
        Bitmap picture = decodeJpeg(file);
        benchmark::DoNotOptimize(picture.bits());
    }
}

void PngEncode(benchmark::State& state)
{
    const Bitmap picture = sourceOf(state);
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes file = encodePng(picture);
        size = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    // Reports the size of the last encoded file in MiB, so speed can be weighed against
    // compression.
    state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
}

void PngDecode(benchmark::State& state)
{
    const Bytes file = encodePng(sourceOf(state));
    for (auto _ : state) {
        Bitmap picture = decodePng(file);
        benchmark::DoNotOptimize(picture.bits());
    }
}

BENCHMARK(BmpEncode)->Apply(pictureArgs);
BENCHMARK(BmpDecode24)->Apply(pictureArgs);
BENCHMARK(BmpDecode8)->Apply(pictureArgs);
BENCHMARK(BmpDecode16)->Apply(pictureArgs);
BENCHMARK(BmpDecode32)->Apply(pictureArgs);
BENCHMARK(BmpDecode32Bitfields)->Apply(pictureArgs);
BENCHMARK(JpegEncode)->Apply(pictureArgs);
BENCHMARK(JpegDecode)->Apply(pictureArgs);
BENCHMARK(PngEncode)->Apply(pictureArgs);
BENCHMARK(PngDecode)->Apply(pictureArgs);

// ---- Hostile files: a few bytes that claim the largest picture the limit allows. Their data is
// far too little for such a picture, so they are refused before it is allocated.

template <typename Decode>
void decodeOrRefuse(benchmark::State& state, Decode decode)
{
    // The Error thrown on refusal is swallowed, so each iteration times the path to the refusal.
    for (auto _ : state) {
        try {
            Bitmap picture = decode();
            benchmark::DoNotOptimize(picture.bits());
        } catch (const Error&) {
        }
    }
}

constexpr int hostileSide = 16384;   // 2^28 pixels
constexpr int multiScanSide = 8192;  // 2^26 pixels

void HostileBmpRleAtTheLimit(benchmark::State& state)
{
    // An RLE-compressed 8-bit BMP (compression 1) with one palette colour, whose pixel data is
    // only the end-of-bitmap code, so its header claims 16384 x 16384 with almost nothing behind
    // it.
    const Bytes file = testing::assembleBmp([] {
        testing::BmpLayout layout;
        layout.width = hostileSide;
        layout.height = hostileSide;
        layout.bitCount = 8;
        layout.compression = 1;
        layout.palette = {{10, 20, 30}};
        layout.colorsUsed = 1;
        layout.pixels = testing::rle::endOfBitmap();
        return layout;
    }());
    decodeOrRefuse(state, [&] { return decodeBmp(file); });
}

// A small JPEG whose frame header is made to claim side x side; its data ends long before.
Bytes claimingJpeg(Bytes file, int side)
{
    // Starts past the two-byte start marker and stops before a nine-byte frame header would run
    // past the end. The first C0 (baseline) or C2 (progressive) frame marker gets its height at
    // i+5..i+6 and its width at i+7..i+8, big-endian, so 16384 becomes 0x40, 0x00; a file without
    // such a marker comes back unchanged.
    for (std::size_t i = 2; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = file[i + 7] = static_cast<std::uint8_t>(side >> 8);
            file[i + 6] = file[i + 8] = static_cast<std::uint8_t>(side & 0xFF);
            break;
        }
    return file;
}

void HostileJpegBaselineAtTheLimit(benchmark::State& state)
{
    const Bytes file = claimingJpeg(encodeJpeg(bench::texturedPicture(16, 16)), hostileSide);
    decodeOrRefuse(state, [&] { return decodeJpeg(file); });
}

void HostileJpegProgressive100ScansAtTheLimit(benchmark::State& state)
{
    testing::JpegLayout layout;
    layout.scans = jpegMaxScans;
    // A progressive file with jpegMaxScans scans from the test writer, patched to claim 8192 x
    // 8192.
    const Bytes file = claimingJpeg(testing::writeJpeg(layout), multiScanSide);
    decodeOrRefuse(state, [&] { return decodeJpeg(file); });
}

void HostileJpegTooManyScans(benchmark::State& state)
{
    testing::JpegLayout layout;
    // The same as above, with 190 scans in place of jpegMaxScans.
    layout.scans = 190;
    const Bytes file = claimingJpeg(testing::writeJpeg(layout), multiScanSide);
    decodeOrRefuse(state, [&] { return decodeJpeg(file); });
}

BENCHMARK(HostileBmpRleAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(HostileJpegBaselineAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(HostileJpegProgressive100ScansAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(HostileJpegTooManyScans)->Unit(benchmark::kMillisecond);

} // namespace
