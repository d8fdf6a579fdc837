/*
 * Saves a cairo surface to disk through a temporary file next to the target, encoding JPEG with
 * libjpeg and everything else as PNG with cairo. Only a completely written file is renamed to the
 * final name, so a failed write leaves an existing picture as it was.
 */
#include "Image.h"

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace artgen {

namespace {

bool writeJpeg(cairo_surface_t* s, const std::string& path, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(cairo_image_surface_get_width(s));
    c.image_height = JDIMENSION(cairo_image_surface_get_height(s));
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<unsigned char> row(c.image_width * 3);
    while (c.next_scanline < c.image_height) {
        // Cairo may pad its rows, so each is located by the stride. Pixels are native 32-bit
        // words; the alpha byte is dropped, and 0xff0e0c0a becomes the bytes 0e 0c 0a.
        const auto* px = reinterpret_cast<const uint32_t*>(data + size_t(c.next_scanline) * size_t(stride));
        for (JDIMENSION x = 0; x < c.image_width; ++x) {
            row[x * 3] = (px[x] >> 16) & 255;
            row[x * 3 + 1] = (px[x] >> 8) & 255;
            row[x * 3 + 2] = px[x] & 255;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const bool ok = std::fclose(f) == 0;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace

bool writeImage(cairo_surface_t* s, const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    cairo_surface_flush(s);
    const std::string tmp = path + ".tmp";
    bool ok;
    // Tests path, since tmp ends in ".tmp".
    if (path.ends_with(".jpg")) {
        ok = writeJpeg(s, tmp, error);
    } else {
        ok = cairo_surface_write_to_png(s, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
        if (!ok) error = "cannot write " + path;
    }
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (ok && ec) error = "cannot rename into " + path + ": " + ec.message();
    if (!ok || ec) std::filesystem::remove(tmp, ec);
    // The remove above overwrites ec, so a failed rename is remembered only by its message. Pass
    // an empty error: leftover text makes the result false.
    return ok && error.empty();
}

}  // namespace artgen
