#include "engine/display/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

namespace render {
namespace {
// Never destroyed: textures held by static caches are released during exit, after any
// function-local static created later would already be gone.
std::vector<ResourceListener*>& listeners() {
    static auto* list = new std::vector<ResourceListener*>();
    return *list;
}
}  // namespace

uint64_t newResourceId() {
    static uint64_t next = 0;
    return ++next;
}

void releaseResource(uint64_t id) {
    for (ResourceListener* l : listeners()) l->resourceReleased(id);
}

ResourceListener::ResourceListener() { listeners().push_back(this); }

ResourceListener::~ResourceListener() {
    auto& list = listeners();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
}  // namespace render

Texture::Texture(std::string name, SDL_Surface* surface) : name_(std::move(name)), id_(render::newResourceId()) {
    if (!surface) return;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return;
    }
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
}

Texture::~Texture() {
    render::releaseResource(id_);
    if (surface_) SDL_FreeSurface(surface_);
}

uint32_t Texture::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint8_t* p = row + x * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::shared_ptr<Texture> Texture::makePlaceholder(const std::string& label) {
    constexpr int kSize = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        for (int y = 0; y < kSize; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < kSize; ++x) {
                bool border = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
                bool check = ((x / 8) + (y / 8)) % 2 == 0;
                uint8_t* p = row + x * 4;
                if (border) { p[0] = 255; p[1] = 0; p[2] = 255; }
                else if (check) { p[0] = 120; p[1] = 0; p[2] = 120; }
                else { p[0] = 40; p[1] = 40; p[2] = 40; }
                p[3] = 255;
            }
        }
    }
    auto t = std::make_shared<Texture>(label, s);
    t->placeholder_ = true;
    return t;
}

}  // namespace engine
