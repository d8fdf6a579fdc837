#include "engine/render/OffscreenTarget.h"

#include <SDL.h>

#include <cstring>

#include "platform/Log.h"

namespace engine {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    // The format of a window's surface: SDL's fast blits (a picture or a block of colour blended
    // at one opacity) are written for it, not for byte-ordered RGBA.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) platform::log("renderer: no off-screen target ({})", SDL_GetError());
    backend_ = std::make_unique<SdlRenderer>(renderer_);
    backend_->setPresent(false);
    RenderView v;
    v.pixelWidth = width;
    v.pixelHeight = height;
    backend_->setView(v);
}

OffscreenTarget::~OffscreenTarget() {
    backend_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

uint32_t OffscreenTarget::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(v, surface_->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

}  // namespace engine
