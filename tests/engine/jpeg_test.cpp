/*
 * Tests the JPEG codec: pictures round-trip through encodeJpeg and decodeJpeg, the written file's
 * marker segments are walked to check its structure, and damaged or oversized files must fail with
 * the matching libjpeg error. The helpers share one view of a file: headerSegments lists the
 * segments up to the first SOS, and find and headerEnd look things up in that list. patched and
 * claiming then rewrite bytes at those offsets, so each failure case starts from a good file.
 * decodeError turns a thrown Error into its message, so cases can be compared as strings.
 * JpegLayout and writeJpeg supply the grayscale, CMYK, progressive and many-scan files these tests
 * also need.
 */
#include "codecs/jpeg.h"
#include "error.h"

#include "../support/jpeg_builder.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using namespace cpx;
using namespace cpx::testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The message text errors carry for a libjpeg code, so comparing strings checks which error was
// raised; the too-big case on writing appends details after it.
std::string jpegError(int code) { return "JPEG error #" + std::to_string(code); }

// The message of the error a decode raises, or "" when it succeeds.
std::string decodeError(const Bytes& file, std::uint64_t limit = maxPicturePixels)
{
    // The decoded bitmap is thrown away; only whether and how the decode fails matters here.
    try {
        decodeJpeg(file, limit);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// A fixed pattern that changes along both axes, with the (x * y) % 7 term adding fine detail, so
// the encoder has real content to compress.
Bitmap texture(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(150 + x + (x * y) % 7, 40 + y * 2, 30 + (x + y) * 2));
    return picture;
}

// Compares a.width() * 3 bytes per row, one per channel, over rows [fromRow, toRow); a toRow of -1
// means every row. b must be at least as large as a.
int largestDifference(const Bitmap& a, const Bitmap& b, int fromRow = 0, int toRow = -1)
{
    if (toRow < 0)
        toRow = a.height();
    int largest = 0;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            largest = std::max(largest, std::abs(a.row(y)[x] - b.row(y)[x]));
    return largest;
}

struct Segment {
    std::uint8_t marker;
    // The segment's payload starts at at + 2, and the next marker starts at at + length.
    std::size_t at;     // of the length field
    std::size_t length; // without the marker, with the length field
};

// The marker segments up to and including the first SOS.
std::vector<Segment> headerSegments(const Bytes& file)
{
    std::vector<Segment> segments;
    // Offset 2 skips the SOI marker FF D8.
    std::size_t at = 2;
    // Stops at the end of the file, or when no 0xFF starts the next marker.
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        std::uint8_t marker = file[at + 1];
        // Big-endian, so bytes 0x00 0x43 give a length of 67.
        std::size_t length = static_cast<std::size_t>(file[at + 2] << 8 | file[at + 3]);
        segments.push_back({marker, at + 2, length});
        at += 2 + length;
        // After SOS comes entropy-coded data, not more segments, so the walk ends there.
        if (marker == 0xDA)
            break;
    }
    return segments;
}

std::optional<Segment> find(const std::vector<Segment>& segments, std::uint8_t marker)
{
    for (const Segment& s : segments)
        if (s.marker == marker)
            return s;
    return std::nullopt;
}

// Where the first scan's data starts.
std::size_t headerEnd(const Bytes& file)
{
    const std::optional<Segment> sos = find(headerSegments(file), 0xDA);
    // The SOS length covers its whole header, so this is the first byte of scan data; with no SOS
    // the file's size is returned.
    return sos ? sos->at + sos->length : file.size();
}

// Annex K tables in natural order and the zig-zag order DQT stores them in.
constexpr int luminance[64] = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
                               14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
                               18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int chrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// zigzag[k] is the natural index of the k-th entry a DQT stores.
constexpr int zigzag[64] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48,
                            41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22,
                            15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quality 90 scales the tables by 20 %, rounded, at least 1.
std::vector<int> quality90(const int (&base)[64])
{
    std::vector<int> out;
    for (int k = 0; k < 64; ++k)
        out.push_back(std::max(1, (base[zigzag[k]] * 20 + 50) / 100));
    return out;
}

Bytes patched(Bytes file, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    // The caller must keep at plus the number of bytes within the file's size.
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

} // namespace

TEST(JpegWrite, RoundTripStaysCloseToTheSource)
{
    const Bitmap source = texture(61, 47); // partial blocks and MCUs at both edges
    Bitmap decoded = decodeJpeg(encodeJpeg(source));
    ASSERT_EQ(decoded.width(), 61);
    ASSERT_EQ(decoded.height(), 47);
    // Each channel byte may differ by at most 12 from the source.
    EXPECT_LE(largestDifference(decoded, source), 12);
    long total = 0;
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61 * 3; ++x)
            total += std::abs(decoded.row(y)[x] - source.row(y)[x]);
    // The mean absolute difference per channel byte must stay under 2.
    EXPECT_LT(static_cast<double>(total) / (61 * 47 * 3), 2.0);
}

TEST(JpegWrite, FileIsBaselineWithThreeComponentsAndQuality90Tables)
{
    const Bytes file = encodeJpeg(texture(40, 24));
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    const std::vector<Segment> segments = headerSegments(file);
    EXPECT_TRUE(find(segments, 0xE0).has_value()); // JFIF
    // Each of these frame types is ruled out: extended, progressive, lossless and arithmetic-coded
    // frames, so only SOF0, the baseline frame, may appear.
    for (std::uint8_t sof : {0xC1, 0xC2, 0xC3, 0xC9, 0xCA})
        EXPECT_FALSE(find(segments, sof).has_value()) << "SOF marker " << int(sof);

    std::optional<Segment> sof0 = find(segments, 0xC0);
    ASSERT_TRUE(sof0.has_value());
    // f[0..1] is the length field, so f[2] is the precision byte; each component entry is three
    // bytes (id, sampling, table) starting at f[8], which puts each table byte at offset + 2.
    const std::uint8_t* f = file.data() + sof0->at;
    EXPECT_EQ(f[2], 8);                  // precision
    EXPECT_EQ(f[3] << 8 | f[4], 24);     // height
    EXPECT_EQ(f[5] << 8 | f[6], 40);     // width
    ASSERT_EQ(f[7], 3);                  // components
    EXPECT_EQ(f[8 + 2], 0);              // Y uses table 0
    EXPECT_EQ(f[11 + 2], 1);             // Cb and Cr table 1
    EXPECT_EQ(f[14 + 2], 1);

    std::map<int, std::vector<int>> tables;
    for (const Segment& s : segments) {
        if (s.marker != 0xDB)
            continue;
        // Skips the length field; one DQT segment can hold several tables.
        std::size_t at = s.at + 2;
        while (at < s.at + s.length) {
            int precisionAndIndex = file[at++];
            ASSERT_EQ(precisionAndIndex >> 4, 0) << "8-bit table entries";
            // The low nibble is the table index; a repeated index overwrites the earlier table.
            std::vector<int>& table = tables[precisionAndIndex & 15];
            // Precision 0 means each entry is one byte, so a table is 64 bytes after its index
            // byte.
            table.assign(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 64));
            at += 64;
        }
    }
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], quality90(luminance));
    EXPECT_EQ(tables[1], quality90(chrominance));

    // One scan: no other SOS in the entropy-coded data, where 0xFF is always stuffed.
    std::optional<Segment> sos = find(segments, 0xDA);
    ASSERT_TRUE(sos.has_value());
    // Ns, the number of components in the scan, is the byte after the length field.
    EXPECT_EQ(file[sos->at + 2], 3); // all components in the one scan
    int scans = 0;
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
        scans += file[i] == 0xFF && file[i + 1] == 0xDA;
    EXPECT_EQ(scans, 1);
}

TEST(JpegWrite, FailuresAreJpegErrors)
{
    try {
        encodeJpeg(Bitmap());
        ADD_FAILURE() << "an empty picture was written";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), jpegError(JERR_EMPTY_IMAGE));
    }
    struct Case {
        int width, height;
    };
    // 65501 is one past the side limit, and 65535 is the largest value the 16-bit size fields can
    // hold.
    for (const Case& c : {Case{65501, 1}, Case{1, 65535}, Case{65535, 2}}) {
        try {
            encodeJpeg(Bitmap(c.width, c.height));
            ADD_FAILURE() << "a picture larger than JPEG allows was written: " << c.width << " x " << c.height;
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), jpegError(JERR_IMAGE_TOO_BIG) + ": JPEG allows at most 65500 pixels a side, the picture is " +
                                        std::to_string(c.width) + " x " + std::to_string(c.height));
        }
    }
    // The largest side JPEG allows is written.
    EXPECT_EQ(decodeJpeg(encodeJpeg(Bitmap(65500, 1))).width(), 65500);
}

TEST(JpegRead, GrayscaleBecomesGrey)
{
    JpegLayout layout;
    layout.components = 1;
    layout.input = JCS_GRAYSCALE;
    layout.stored = JCS_GRAYSCALE;
    layout.quality = 100;
    // Values run from 0 to 15 * 8 + 15 = 135. The layout's size is left as it is, and the test
    // expects it to be 16 wide.
    layout.sample = [](int x, int y, int) { return static_cast<std::uint8_t>(x * 8 + y); };
    Bitmap decoded = decodeJpeg(writeJpeg(layout));
    ASSERT_EQ(decoded.width(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            Rgb c = decoded.pixel(x, y);
            ASSERT_EQ(redOf(c), greenOf(c));
            ASSERT_EQ(redOf(c), blueOf(c));
            // Even at quality 100, lossy coding may move each sample by up to 3.
            EXPECT_NEAR(redOf(c), x * 8 + y, 3);
        }
}

TEST(JpegRead, InksAreConvertedToRgb)
{
    struct InkCase {
        const char* name;
        J_COLOR_SPACE stored;
        bool adobe;
        std::array<std::uint8_t, 4> left, right; // stored C, M, Y, K of the two halves
        Rgb leftColor, rightColor;
    };
    // Adobe stores inks inverted: 255 is no ink.
    const std::vector<InkCase> cases = {
        {"Adobe CMYK", JCS_CMYK, true, {255, 0, 0, 255}, {255, 255, 255, 128}, makeRgb(255, 0, 0), makeRgb(128, 128, 128)},
        {"Adobe YCCK", JCS_YCCK, true, {0, 255, 0, 255}, {255, 255, 255, 64}, makeRgb(0, 255, 0), makeRgb(64, 64, 64)},
        {"plain CMYK", JCS_CMYK, false, {0, 255, 255, 0}, {0, 0, 0, 127}, makeRgb(255, 0, 0), makeRgb(128, 128, 128)},
    };
    // Example, Adobe CMYK left half: inverted, C 255 is no cyan, while M 0 and Y 0 are full
    // magenta and yellow, and K 255 is no black, which gives red; K 128 alone gives grey 128.
    for (const InkCase& c : cases) {
        SCOPED_TRACE(c.name);
        JpegLayout layout;
        layout.components = 4;
        layout.input = JCS_CMYK;
        layout.stored = c.stored;
        layout.quality = 100;
        layout.adobeMarker = c.adobe;
        // k is the component index; the halves split at x = 8.
        layout.sample = [&](int x, int, int k) { return x < 8 ? c.left[static_cast<std::size_t>(k)] : c.right[static_cast<std::size_t>(k)]; };
        Bitmap decoded = decodeJpeg(writeJpeg(layout));
        // x = 2 and x = 13 lie well inside each half, away from the blur at the edge between them.
        for (auto [x, expected] : {std::pair{2, c.leftColor}, std::pair{13, c.rightColor}}) {
            Rgb got = decoded.pixel(x, 5);
            EXPECT_NEAR(redOf(got), redOf(expected), 3) << x;
            EXPECT_NEAR(greenOf(got), greenOf(expected), 3) << x;
            EXPECT_NEAR(blueOf(got), blueOf(expected), 3) << x;
        }
    }
}

TEST(JpegRead, TruncatedFileShowsWhatWasDecodedAndGreyForTheRest)
{
    const Bitmap source = texture(64, 64);
    Bytes file = encodeJpeg(source);
    std::optional<Segment> sos = find(headerSegments(file), 0xDA);
    ASSERT_TRUE(sos.has_value());
    std::size_t dataStart = sos->at + sos->length;
    // Keeps the header and half of the entropy-coded data.
    file.resize(dataStart + (file.size() - dataStart) / 2);
    Bitmap decoded;
    ASSERT_NO_THROW(decoded = decodeJpeg(file));
    ASSERT_EQ(decoded.width(), 64);
    ASSERT_EQ(decoded.height(), 64);
    // The top 8 rows were decoded before the cut and must match the source.
    EXPECT_LE(largestDifference(decoded, source, 0, 8), 12);
    // The bottom rows lie past the cut and come back as grey 128.
    for (int y = 56; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(decoded.pixel(x, y), makeRgb(128, 128, 128)) << x << "," << y;

    // Progressive: cut inside the first scan, the picture still comes.
    JpegLayout progressive;
    progressive.width = 48;
    progressive.height = 48;
    progressive.simpleProgression = true;
    Bytes cut = writeJpeg(progressive);
    std::optional<Segment> first = find(headerSegments(cut), 0xDA);
    ASSERT_TRUE(first.has_value());
    // Keeps only 10 bytes of the first scan's data.
    cut.resize(first->at + first->length + 10);
    ASSERT_NO_THROW(decoded = decodeJpeg(cut));
    EXPECT_EQ(decoded.pixel(47, 47), makeRgb(128, 128, 128));
}

TEST(JpegRead, ScansAreLimitedToOneHundred)
{
    JpegLayout layout;
    // Exactly jpegMaxScans scans are accepted; one more is rejected.
    layout.scans = jpegMaxScans;
    Bitmap decoded;
    ASSERT_NO_THROW(decoded = decodeJpeg(writeJpeg(layout)));
    EXPECT_EQ(decoded.width(), 16);
    layout.scans = jpegMaxScans + 1;
    EXPECT_EQ(decodeError(writeJpeg(layout)), jpegError(JERR_BAD_PROGRESSION));
    // A far larger scan count fails with the same error.
    layout.scans = 190;
    EXPECT_EQ(decodeError(writeJpeg(layout)), jpegError(JERR_BAD_PROGRESSION));
    // libjpeg's own progressive script is well within the limit.
    JpegLayout simple;
    simple.simpleProgression = true;
    EXPECT_EQ(decodeError(writeJpeg(simple)), "");
}

TEST(JpegRead, DamagedFilesGiveTheJpegError)
{
    const Bytes good = encodeJpeg(texture(24, 16));
    const std::vector<Segment> segments = headerSegments(good);
    // Each offset is that of the length field. sof + 2 is precision, sof + 3 and sof + 5 are
    // height and width, and sof - 1 is the marker's second byte. dqt + 2 is the table's index
    // byte, and sos + 3 is the first component selector after Ns.
    const std::size_t sof = find(segments, 0xC0)->at;
    const std::size_t dqt = find(segments, 0xDB)->at;
    const std::size_t sos = find(segments, 0xDA)->at;
    const Bytes bmp = {'B', 'M', 0, 0, 0, 0};
    // The cut-short header ends two bytes before SOF's length field, so the file holds no frame.
    // 0x4E20 is 20000, and 0xFFDC is 65500.
    const std::vector<std::tuple<std::string, Bytes, int>> cases = {
        {"empty", {}, JERR_INPUT_EMPTY},
        {"not a JPEG", bmp, JERR_NO_SOI},
        {"header cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(sof - 2)), JERR_NO_IMAGE},
        {"12-bit samples", patched(good, sof + 2, {12}), JERR_BAD_PRECISION},
        {"zero width", patched(good, sof + 5, {0, 0}), JERR_EMPTY_IMAGE},
        {"lossless frame", patched(good, sof - 1, {0xC3}), JERR_SOF_UNSUPPORTED},
        {"quantisation table index 5", patched(good, dqt + 2, {5}), JERR_DQT_INDEX},
        {"scan names a component the frame lacks", patched(good, sos + 3, {9}), JERR_BAD_COMPONENT_ID},
        {"claims 20000 x 20000", patched(good, sof + 3, {0x4E, 0x20, 0x4E, 0x20}), JERR_IMAGE_TOO_BIG},
        {"claims 65500 x 65500", patched(good, sof + 3, {0xFF, 0xDC, 0xFF, 0xDC}), JERR_IMAGE_TOO_BIG},
    };
    for (const auto& [name, file, code] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeError(file), jpegError(code));
    }
    // A caller's lower limit is checked the same way, right after the header.
    EXPECT_EQ(decodeError(good, 24 * 16 - 1), jpegError(JERR_IMAGE_TOO_BIG));
    // The picture has 24 * 16 = 384 pixels, so a limit of 383 rejects it and 384 accepts it.
    EXPECT_EQ(decodeError(good, 24 * 16), "");
}

// Patches the frame header (baseline or progressive) to claim another size.
Bytes claiming(Bytes file, int width, int height)
{
    // Every SOF0 or SOF2 found is patched, with height then width in big-endian at at + 3 and at +
    // 5.
    for (const Segment& s : headerSegments(file))
        if (s.marker == 0xC0 || s.marker == 0xC2) {
            file[s.at + 3] = static_cast<std::uint8_t>(height >> 8);
            file[s.at + 4] = static_cast<std::uint8_t>(height);
            file[s.at + 5] = static_cast<std::uint8_t>(width >> 8);
            file[s.at + 6] = static_cast<std::uint8_t>(width);
        }
    return file;
}

TEST(JpegRead, MultiScanFilesHaveTheLowerPixelLimit)
{
    JpegLayout progressive;
    progressive.simpleProgression = true;
    JpegLayout componentScans;
    componentScans.componentScans = true;
    for (const JpegLayout& layout : {progressive, componentScans}) {
        const Bytes file = writeJpeg(layout);
        EXPECT_EQ(decodeError(file), "");
        // 8192 x 8193 is one row past 2^26 pixels.
        EXPECT_EQ(decodeError(claiming(file, 8192, 8193)), jpegError(JERR_IMAGE_TOO_BIG));
        EXPECT_EQ(decodeError(claiming(file, 16384, 16384)), jpegError(JERR_IMAGE_TOO_BIG));
    }
    // A single-scan file of that size is within the limit, but must bring data for it.
    EXPECT_EQ(decodeError(claiming(encodeJpeg(texture(16, 16)), 8192, 8193)), jpegError(JERR_INPUT_EOF));
}

TEST(JpegRead, AFileMustBringDataForTheSizeItClaims)
{
    // The bytes after the header must be at least one for every 1024 pixels claimed; pictures
    // up to 2^22 pixels are taken whatever their data, what it lacks being grey.
    const Bytes small = encodeJpeg(texture(16, 16));
    const std::size_t header = headerEnd(small);
    const std::size_t data = small.size() - header;
    // 2048 x 2048 is 2^22 pixels, taken with its missing area grey; one more row is rejected.
    Bitmap taken = decodeJpeg(claiming(small, 2048, 2048));
    EXPECT_EQ(taken.width(), 2048);
    EXPECT_EQ(taken.pixel(2047, 2047), makeRgb(128, 128, 128));
    EXPECT_EQ(decodeError(claiming(small, 2048, 2049)), jpegError(JERR_INPUT_EOF));
    // Just enough data, as padding after the end, for the claim.
    const std::size_t padding = 8000 + (4 - (data + 8000) % 4) % 4;
    const int width = static_cast<int>((data + padding) / 4);
    Bytes padded = claiming(small, width, 4096);
    padded.insert(padded.end(), padding, 0);
    EXPECT_EQ(decodeError(padded), "");
    // One byte short of the claim is rejected.
    padded.pop_back();
    EXPECT_EQ(decodeError(padded), jpegError(JERR_INPUT_EOF));
    // A truncated file that still holds most of its picture opens as before.
    Bitmap big(4096, 2048);
    big.fill(makeRgb(30, 90, 160));
    Bytes file = encodeJpeg(big);
    // Cuts halfway through what follows the 16 x 16 file's header offset; 4096 x 2048 is 2^23
    // pixels.
    file.resize(header + (file.size() - header) / 2);
    Bitmap halfThere = decodeJpeg(file);
    EXPECT_NEAR(redOf(halfThere.pixel(0, 0)), 30, 2);
    EXPECT_EQ(halfThere.pixel(4095, 2047), makeRgb(128, 128, 128));
}

TEST(JpegRead, An8KWallpaperOpens)
{
    // 7680 x 4320 is 33,177,600 pixels.
    Bitmap wallpaper(7680, 4320);
    wallpaper.fill(makeRgb(30, 90, 160));
    // A white corner pixel sits on the flat fill; only the middle pixel is checked against the
    // fill colour.
    wallpaper.setPixel(7679, 4319, colors::white);
    Bitmap decoded = decodeJpeg(encodeJpeg(wallpaper));
    ASSERT_EQ(decoded.width(), 7680);
    ASSERT_EQ(decoded.height(), 4320);
    Rgb middle = decoded.pixel(3840, 2160);
    EXPECT_NEAR(redOf(middle), 30, 2);
    EXPECT_NEAR(greenOf(middle), 90, 2);
    EXPECT_NEAR(blueOf(middle), 160, 2);
}
