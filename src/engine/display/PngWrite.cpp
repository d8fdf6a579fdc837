#include "engine/display/PngWrite.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace engine {

namespace {
struct WriteState {
    std::string* error;
};
void onError(png_structp png, png_const_charp message) {
    if (auto* s = static_cast<WriteState*>(png_get_error_ptr(png))) *s->error = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Runs the libpng calls; a long jump out of them lands here with the error set. Nothing in this
// frame needs destroying.
bool writeRows(png_structp png, png_infop info, std::FILE* file, const uint8_t* pixels, int width, int height,
               int pitch, bool opaque) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The default (every filter tried on every row, then deflate level 6) took most of a
    // screenshot's time; level 1 with the "sub" filter writes a frame several times faster at
    // about a third more bytes.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);  // the fourth byte of each pixel is dropped
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + size_t(y) * size_t(pitch));
    png_write_end(png, info);
    return true;
}
}  // namespace

bool writePngRgba(const std::string& path, const uint8_t* pixels, int width, int height, int pitch, bool opaque,
                  std::string& error) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) {
        error = "no picture to write";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    WriteState state{&error};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && writeRows(png, info, file, pixels, width, height, pitch, opaque);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fclose(file) != 0 && ok) {
        error = "cannot finish the file";
        ok = false;
    }
    if (!ok && error.empty()) error = "cannot write the picture";
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace engine
