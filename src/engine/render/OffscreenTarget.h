#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/SdlRenderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

// A software SDL renderer drawing into a memory surface: real pixels without a display or SDL
// video start-up (tests, screenshots of headless runs).
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    SdlRenderer& renderer() { return *backend_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Pixel (x, y) from the top-left as 0xRRGGBB.
    uint32_t pixel(int x, int y) const;

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> backend_;
};

}  // namespace engine
