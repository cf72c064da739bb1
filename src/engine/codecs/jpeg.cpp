#include "codecs/jpeg.h"

#include "error.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace cpx {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return. It jumps back to
// the setjmp of the stage that called into libjpeg. The stages are plain functions that hold
// no object with a destructor, so the jump skips no clean-up; their callers own the resources
// and release them after the stage returns.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onFatalError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

void fail(j_common_ptr info, int code)
{
    info->err->msg_code = code;
    info->err->error_exit(info);
}

void installErrorManager(j_common_ptr info, ErrorManager& error)
{
    info->err = jpeg_std_error(&error.pub);
    error.pub.error_exit = onFatalError;
    error.pub.emit_message = ignoreMessage;
    error.pub.output_message = ignoreOutput;
}

[[noreturn]] void throwJpegError(int code) { throw Error("JPEG error #" + std::to_string(code)); }

// ---- Decoding

// libjpeg reads the file through this source a piece at a time, so a file is read only as far
// as its picture needs.
struct Source {
    jpeg_source_mgr pub;
    ByteSource* bytes;
    std::uint64_t next; // where the next piece starts
    std::exception_ptr readError;
};

// Big enough that a memory source hands libjpeg most files in one piece.
constexpr std::size_t sourcePiece = std::size_t{1} << 20;

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info)
{
    auto& source = *reinterpret_cast<Source*>(info->src);
    std::span<const std::uint8_t> piece;
    try {
        piece = source.bytes->fetch(source.next, sourcePiece);
    } catch (...) {
        source.readError = std::current_exception();
    }
    if (source.readError)
        fail(reinterpret_cast<j_common_ptr>(info), JERR_FILE_READ);
    if (piece.empty() && source.next == 0)
        fail(reinterpret_cast<j_common_ptr>(info), JERR_INPUT_EMPTY);
    if (piece.empty()) {
        // As libjpeg's own sources do: a warning, and an end marker that ends the picture.
        static const JOCTET end[2] = {0xFF, JPEG_EOI};
        WARNMS(info, JWRN_JPEG_EOF);
        source.pub.next_input_byte = end;
        source.pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source.next += piece.size();
    source.pub.next_input_byte = piece.data();
    source.pub.bytes_in_buffer = piece.size();
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto& source = *reinterpret_cast<Source*>(info->src);
    const auto skip = static_cast<std::uint64_t>(count);
    if (skip <= source.pub.bytes_in_buffer) {
        source.pub.next_input_byte += skip;
        source.pub.bytes_in_buffer -= skip;
        return;
    }
    source.next += skip - source.pub.bytes_in_buffer;
    source.pub.bytes_in_buffer = 0;
}

// Where libjpeg has read up to.
std::uint64_t sourceOffset(const Source& source) { return source.next - source.pub.bytes_in_buffer; }

struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    Source source;
    int code;
};

// Called while libjpeg reads the file; progressive files are read whole before any row comes.
void limitScans(j_common_ptr common)
{
    auto info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > jpegMaxScans)
        fail(common, JERR_BAD_PROGRESSION);
}

// A block of 8 x 8 pixels takes at least a bit in the first scan that codes it, two in a
// baseline file; a thousand pixels a byte leaves room to spare.
constexpr std::uint64_t jpegPixelsPerByte = 1024;

bool startDecoding(Decoder& decoder, ByteSource& bytes, std::uint64_t pixelLimit)
{
    j_decompress_ptr info = &decoder.info;
    if (setjmp(decoder.error.jump)) {
        decoder.code = decoder.error.pub.msg_code;
        return false;
    }
    jpeg_create_decompress(info);
    decoder.progress.progress_monitor = limitScans;
    info->progress = &decoder.progress;
    Source& source = decoder.source;
    source.bytes = &bytes;
    source.pub.init_source = startSource;
    source.pub.fill_input_buffer = fillSource;
    source.pub.skip_input_data = skipSource;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = endSource;
    info->src = &source.pub;
    jpeg_read_header(info, TRUE);
    // The header is read up to the first scan, which tells whether more scans must follow.
    bool multiScan = info->progressive_mode || info->comps_in_scan < info->num_components;
    std::uint64_t limit = multiScan ? std::min(pixelLimit, maxMultiScanJpegPixels) : pixelLimit;
    if (!pictureSizeAllowed(info->image_width, info->image_height, limit))
        fail(reinterpret_cast<j_common_ptr>(info), JERR_IMAGE_TOO_BIG);
    // What follows the header is the compressed picture; a file that ends long before its
    // picture could is refused before the picture is allocated.
    const std::uint64_t sizeAfterHeader = bytes.size() - std::min(bytes.size(), sourceOffset(source));
    if (!dataBacksClaim(sizeAfterHeader, std::uint64_t{info->image_width} * info->image_height, jpegPixelsPerByte))
        fail(reinterpret_cast<j_common_ptr>(info), JERR_INPUT_EOF);
    bool inks = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    // The picture's own byte order: the same conversion as JCS_RGB, without a reordering pass.
    info->out_color_space = inks ? JCS_CMYK : JCS_EXT_BGR;
    info->dct_method = JDCT_ISLOW;
    info->do_block_smoothing = TRUE;
    info->quantize_colors = FALSE;
    info->scale_num = 1;
    info->scale_denom = 1;
    jpeg_start_decompress(info);
    return true;
}

bool readRows(Decoder& decoder, JSAMPROW* rows)
{
    j_decompress_ptr info = &decoder.info;
    if (setjmp(decoder.error.jump)) {
        decoder.code = decoder.error.pub.msg_code;
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JDIMENSION got = jpeg_read_scanlines(info, rows + info->output_scanline, info->output_height - info->output_scanline);
        if (got == 0)
            break; // a memory source never suspends; this only guards the loop
    }
    return true;
}

bool readInkRows(Decoder& decoder, std::uint8_t* inks, std::uint8_t* bits, std::size_t stride)
{
    j_decompress_ptr info = &decoder.info;
    if (setjmp(decoder.error.jump)) {
        decoder.code = decoder.error.pub.msg_code;
        return false;
    }
    // Adobe writes the inks inverted (255 = no ink); others store them as they are.
    const unsigned flip = info->saw_Adobe_marker ? 0 : 255;
    const JDIMENSION width = info->output_width;
    while (info->output_scanline < info->output_height) {
        std::uint8_t* target = bits + static_cast<std::size_t>(info->output_scanline) * stride;
        JSAMPROW row = inks;
        if (jpeg_read_scanlines(info, &row, 1) == 0)
            break;
        const std::uint8_t* p = inks;
        for (JDIMENSION x = 0; x < width; ++x, p += 4, target += 3) {
            unsigned c = p[0] ^ flip, m = p[1] ^ flip, y = p[2] ^ flip, k = p[3] ^ flip;
            target[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
            target[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
            target[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
        }
    }
    return true;
}

// A file that could not be read raises its file error rather than libjpeg's code.
[[noreturn]] void failDecoding(const Decoder& decoder)
{
    if (decoder.source.readError)
        std::rethrow_exception(decoder.source.readError);
    throwJpegError(decoder.code);
}

class DecoderGuard {
public:
    explicit DecoderGuard(Decoder& decoder) : m_decoder(decoder) {}
    ~DecoderGuard() { jpeg_destroy_decompress(&m_decoder.info); }
    DecoderGuard(const DecoderGuard&) = delete;
    DecoderGuard& operator=(const DecoderGuard&) = delete;

private:
    Decoder& m_decoder;
};

// ---- Encoding

// The compressed data grows in a malloc'd buffer that the caller frees, error or not.
struct Encoder {
    jpeg_compress_struct info;
    ErrorManager error;
    jpeg_destination_mgr destination;
    unsigned char* buffer;
    std::size_t capacity;
    std::size_t used;
    int code;
};

Encoder& encoderOf(j_compress_ptr info) { return *static_cast<Encoder*>(info->client_data); }

void startOutput(j_compress_ptr info)
{
    Encoder& encoder = encoderOf(info);
    // About a bit per pixel at quality 90 for photographs; the buffer doubles when needed.
    std::size_t guess = static_cast<std::size_t>(info->image_width) * info->image_height / 8 + 4096;
    encoder.buffer = static_cast<unsigned char*>(std::malloc(guess));
    if (!encoder.buffer)
        fail(reinterpret_cast<j_common_ptr>(info), JERR_OUT_OF_MEMORY);
    encoder.capacity = guess;
    encoder.destination.next_output_byte = encoder.buffer;
    encoder.destination.free_in_buffer = guess;
}

boolean growOutput(j_compress_ptr info)
{
    Encoder& encoder = encoderOf(info);
    std::size_t larger = encoder.capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(encoder.buffer, larger));
    if (!grown)
        fail(reinterpret_cast<j_common_ptr>(info), JERR_OUT_OF_MEMORY);
    encoder.buffer = grown;
    encoder.destination.next_output_byte = grown + encoder.capacity;
    encoder.destination.free_in_buffer = larger - encoder.capacity;
    encoder.capacity = larger;
    return TRUE;
}

void finishOutput(j_compress_ptr info)
{
    Encoder& encoder = encoderOf(info);
    encoder.used = encoder.capacity - encoder.destination.free_in_buffer;
}

bool compress(Encoder& encoder, const Bitmap& picture, int quality)
{
    j_compress_ptr info = &encoder.info;
    if (setjmp(encoder.error.jump)) {
        encoder.code = encoder.error.pub.msg_code;
        return false;
    }
    jpeg_create_compress(info);
    encoder.destination.init_destination = startOutput;
    encoder.destination.empty_output_buffer = growOutput;
    encoder.destination.term_destination = finishOutput;
    info->dest = &encoder.destination;
    info->image_width = static_cast<JDIMENSION>(picture.width());
    info->image_height = static_cast<JDIMENSION>(picture.height());
    info->input_components = 3;
    info->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(info); // YCbCr, one sequential scan, standard Huffman tables
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

class EncoderGuard {
public:
    explicit EncoderGuard(Encoder& encoder) : m_encoder(encoder) {}
    ~EncoderGuard()
    {
        jpeg_destroy_compress(&m_encoder.info);
        std::free(m_encoder.buffer);
    }
    EncoderGuard(const EncoderGuard&) = delete;
    EncoderGuard& operator=(const EncoderGuard&) = delete;

private:
    Encoder& m_encoder;
};

} // namespace

Bitmap decodeJpeg(ByteSource& bytes, std::uint64_t pixelLimit)
{
    Decoder decoder{};
    installErrorManager(reinterpret_cast<j_common_ptr>(&decoder.info), decoder.error);
    DecoderGuard guard(decoder);
    if (!startDecoding(decoder, bytes, pixelLimit))
        failDecoding(decoder);

    const jpeg_decompress_struct& info = decoder.info;
    Bitmap picture(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    std::uint8_t* bits = picture.mutableBits();
    const std::size_t stride = static_cast<std::size_t>(picture.stride());
    bool done;
    if (info.out_color_space == JCS_CMYK) {
        std::vector<std::uint8_t> inks(static_cast<std::size_t>(info.output_width) * 4);
        done = readInkRows(decoder, inks.data(), bits, stride);
    } else {
        std::vector<JSAMPROW> rows(info.output_height);
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = bits + y * stride;
        done = readRows(decoder, rows.data());
    }
    if (!done)
        failDecoding(decoder);
    // The rest of the file (trailing markers, a missing end) is not needed.
    return picture;
}

Bitmap decodeJpeg(std::span<const std::uint8_t> file, std::uint64_t pixelLimit)
{
    MemorySource source(file);
    return decodeJpeg(source, pixelLimit);
}

std::vector<std::uint8_t> encodeJpeg(const Bitmap& picture, int quality)
{
    // libjpeg's own message names no limit.
    if (picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION)
        throw Error("JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG) + ": JPEG allows at most " +
                    std::to_string(JPEG_MAX_DIMENSION) + " pixels a side, the picture is " + std::to_string(picture.width()) +
                    " x " + std::to_string(picture.height()));
    Encoder encoder{};
    installErrorManager(reinterpret_cast<j_common_ptr>(&encoder.info), encoder.error);
    encoder.info.client_data = &encoder;
    EncoderGuard guard(encoder);
    if (!compress(encoder, picture, quality))
        throwJpegError(encoder.code);
    return std::vector<std::uint8_t>(encoder.buffer, encoder.buffer + encoder.used);
}

} // namespace cpx
