#pragma once

#include <cairo.h>

#include <string>

namespace artgen {

// Writes an image surface as PNG (with alpha) or JPEG (opaque, quality 90) by the name's
// extension, creating missing folders; false with a message in `error` on failure.
bool writeImage(cairo_surface_t* surface, const std::string& path, std::string& error);

}  // namespace artgen
