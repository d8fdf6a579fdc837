#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Writes RGBA32 rows (`pitch` bytes apart) as a PNG file, tuned for speed over size: the fastest
// deflate level and one cheap row filter (screenshots are written many times a run and read back
// at once). An opaque picture is written without its alpha channel. False, with the reason in
// `error`, when the file cannot be written.
bool writePngRgba(const std::string& path, const uint8_t* pixels, int width, int height, int pitch, bool opaque,
                  std::string& error);

}  // namespace engine
