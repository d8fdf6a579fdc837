/*
 * Decodes a PNG from the top down through libpng, turning the accepted colour types into four
 * bytes a pixel. The constructor sets ok_ as its last step, so an early return leaves a reader
 * that refuses reads while the destructor still frees what was opened. read() then moves through
 * the file by readRow(), with nextRow_ as the shared position; going back needs a new reader.
 */
#include "engine/display/PngRows.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// libpng reports errors (quietly here: the caller decodes the file the usual way instead) by a long
// jump back into the function that set it; those below hold nothing that needs destroying.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}
}  // namespace

PngRowReader::PngRowReader(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return;
    png_ = png;
    png_infop info = png_create_info_struct(png);
    if (!info) return;
    info_ = info;
    // An error in the header calls below returns here with ok_ still false; the handles are
    // already in members, so the destructor frees them.
    if (setjmp(png_jmpbuf(png))) return;
    png_init_io(png, file_);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return;
    const int type = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, a transparent colour to alpha
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // png_set_expand already makes alpha from a tRNS chunk, so an opaque 0xFF is added only when
    // the file has neither.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 65535 || h > 65535 || png_get_rowbytes(png, info) != size_t(w) * 4) return;
    row_ = static_cast<uint8_t*>(std::malloc(size_t(w) * 4));
    if (!row_) return;
    width_ = int(w);
    height_ = int(h);
    ok_ = true;
}

PngRowReader::~PngRowReader() {
    png_structp png = static_cast<png_structp>(png_);
    png_infop info = static_cast<png_infop>(info_);
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::free(row_);
    if (file_) std::fclose(file_);
}

bool PngRowReader::readRow(uint8_t* row) {
    png_structp png = static_cast<png_structp>(png_);
    // The jump target set in the constructor died when it returned, so each row sets its own.
    if (setjmp(png_jmpbuf(png))) {
        ok_ = false;
        return false;
    }
    png_read_row(png, row, nullptr);
    ++nextRow_;
    return true;
}

bool PngRowReader::read(int x, int y, int w, int h, uint8_t* out, int pitch) {
    if (!ok_ || x < 0 || y < nextRow_ || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) return false;
    // Skipped rows are still decoded, since PNG filters may refer to the row above.
    while (nextRow_ < y)
        if (!readRow(row_)) return false;
    for (int i = 0; i < h; ++i) {
        if (!readRow(row_)) return false;
        std::memcpy(out + size_t(i) * size_t(pitch), row_ + size_t(x) * 4, size_t(w) * 4);
    }
    return true;
}

}  // namespace engine
