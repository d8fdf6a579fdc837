#include "engine/render/OffscreenTarget.h"

#include <SDL.h>

#include "platform/Log.h"

namespace engine {

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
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
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

}  // namespace engine
