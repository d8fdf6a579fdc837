#include "engine/display/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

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

void announceTexture(const Texture& texture) {
    for (ResourceListener* l : listeners()) l->textureMade(texture);
}

ResourceListener::ResourceListener() { listeners().push_back(this); }

ResourceListener::~ResourceListener() {
    auto& list = listeners();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
}  // namespace render

namespace {
SDL_Surface* asRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

constexpr int kPlaceholderSize = 64;

SDL_Surface* drawPlaceholder() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPlaceholderSize, kPlaceholderSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < kPlaceholderSize; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kPlaceholderSize; ++x) {
            bool border = x < 2 || y < 2 || x >= kPlaceholderSize - 2 || y >= kPlaceholderSize - 2;
            bool check = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = row + x * 4;
            if (border) { p[0] = 255; p[1] = 0; p[2] = 255; }
            else if (check) { p[0] = 120; p[1] = 0; p[2] = 120; }
            else { p[0] = 40; p[1] = 40; p[2] = 40; }
            p[3] = 255;
        }
    }
    return s;
}
}  // namespace

Texture::Texture(std::string name, SDL_Surface* surface, std::string source)
    : name_(std::move(name)), source_(std::move(source)), id_(render::newResourceId()) {
    surface_ = asRgba(surface);
    if (!surface_) return;
    width_ = surface_->w;
    height_ = surface_->h;
}

Texture::~Texture() {
    render::releaseResource(id_);
    if (surface_) SDL_FreeSurface(surface_);
}

void Texture::settle() {
    if (!surface_) return;
    render::announceTexture(*this);
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Surface* Texture::loadPixels() const {
    if (surface_) return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    if (placeholder_) return drawPlaceholder();
    if (source_.empty()) return nullptr;
    SDL_Surface* s = asRgba(IMG_Load(source_.c_str()));
    if (s && (s->w != width_ || s->h != height_)) {
        // The file changed under the texture: its copies keep the size they were made with.
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

std::shared_ptr<Texture> Texture::makePlaceholder(const std::string& label) {
    auto t = std::make_shared<Texture>(label, drawPlaceholder());
    t->placeholder_ = true;
    t->settle();
    return t;
}

}  // namespace engine
