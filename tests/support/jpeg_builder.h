#pragma once

// Writes JPEG files the editor itself never writes (grayscale, CMYK, progressive with a given
// number of scans) for tests and the fuzzing seed corpus. Only valid input is ever passed, so
// libjpeg's default error handling is enough here.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace cpx::testing {

struct JpegLayout {
    int width = 16;
    int height = 16;
    int components = 3;               // 1 grayscale, 3 RGB, 4 CMYK
    J_COLOR_SPACE input = JCS_RGB;    // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    J_COLOR_SPACE stored = JCS_YCbCr; // the file's colour space (JCS_YCCK or JCS_CMYK for inks)
    int quality = 90;
    int scans = 1;                    // more than 1: a progressive file with that many scans
    bool simpleProgression = false;   // libjpeg's own progressive script instead
    bool componentScans = false;      // sequential, but one scan a component (not interleaved)
    bool adobeMarker = true;          // for inks: Adobe's marker, which says they are inverted
    // The sample of component c at (x, y).
    std::function<std::uint8_t(int x, int y, int c)> sample = [](int x, int y, int c) {
        return static_cast<std::uint8_t>((x * 16 + y * 4 + c * 80) & 0xFF);
    };
};

inline std::vector<std::uint8_t> writeJpeg(const JpegLayout& layout)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(layout.width);
    info.image_height = static_cast<JDIMENSION>(layout.height);
    info.input_components = layout.components;
    info.in_color_space = layout.input;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, layout.stored);
    jpeg_set_quality(&info, layout.quality, TRUE);
    if (layout.components == 4)
        info.write_Adobe_marker = layout.adobeMarker ? TRUE : FALSE;
    // A DC scan for all components, then one scan a coefficient band, component after component.
    std::vector<jpeg_scan_info> script;
    if (layout.simpleProgression) {
        jpeg_simple_progression(&info);
    } else if (layout.componentScans) {
        for (int c = 0; c < layout.components; ++c) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            scan.Se = 63;
            script.push_back(scan);
        }
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    } else if (layout.scans > 1) {
        jpeg_scan_info dc{};
        dc.comps_in_scan = layout.components;
        for (int c = 0; c < layout.components; ++c)
            dc.component_index[c] = c;
        script.push_back(dc);
        for (int c = 0; c < layout.components && static_cast<int>(script.size()) < layout.scans; ++c)
            for (int k = 1; k <= 63 && static_cast<int>(script.size()) < layout.scans; ++k) {
                jpeg_scan_info band{};
                band.comps_in_scan = 1;
                band.component_index[0] = c;
                band.Ss = k;
                band.Se = k;
                script.push_back(band);
            }
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(layout.width * layout.components));
    while (info.next_scanline < info.image_height) {
        int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < layout.width; ++x)
            for (int c = 0; c < layout.components; ++c)
                row[static_cast<std::size_t>(x * layout.components + c)] = layout.sample(x, y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace cpx::testing
