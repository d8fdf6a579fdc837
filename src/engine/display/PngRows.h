#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

// Reads a PNG file's rows top to bottom as RGBA32 (8 bits a channel), one row in memory at a
// time, so that a part of a large sheet is had without decoding the whole picture. Interlaced
// files are refused (their rows come in passes): those are decoded whole.
class PngRowReader {
public:
    explicit PngRowReader(const std::string& path);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    // Opened, its header read and its rows not damaged so far.
    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The row the next read starts from.
    int nextRow() const { return nextRow_; }
    // Columns [x, x + w) of rows [y, y + h) into `out` (RGBA32 rows `pitch` bytes apart); the
    // rows above y are read and dropped. False (and not ok() when the file is damaged) for an
    // area outside the picture or above nextRow().
    bool read(int x, int y, int w, int h, uint8_t* out, int pitch);

private:
    bool readRow(uint8_t* row);

    std::FILE* file_ = nullptr;
    void* png_ = nullptr;   // png_structp
    void* info_ = nullptr;  // png_infop
    uint8_t* row_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int nextRow_ = 0;
    bool ok_ = false;
};

}  // namespace engine
