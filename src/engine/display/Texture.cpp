/*
 * Holds images and tells backends when to copy or drop them. A texture starts either with decoded
 * pixels, which settle() announces to the listeners and then frees, or with just a size and a file
 * path, which loadPixels() decodes on demand. Sizes can be read from PNG and JPG headers alone.
 * Listeners register themselves in one shared list, and resource ids tie a backend's copy to its
 * original.
 */
#include "engine/display/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Ids start at 1 and come from one counter for textures and text blocks, so the two kinds cannot
// collide.
uint64_t newResourceId() {
    static uint64_t next = 0;
    return ++next;
}

// A listener must not be created or destroyed inside the callback, as that changes the list being
// walked.
void releaseResource(uint64_t id) {
    for (ResourceListener* l : listeners()) l->resourceReleased(id);
}

void announceTexture(const Texture& texture) {
    for (ResourceListener* l : listeners()) l->textureMade(texture);
}

namespace {
// The bytes 0x01 0x2C give 1 * 256 + 44 = 300. At most 4 bytes fit the result.
uint32_t bigEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::optional<Size> pngSize(std::FILE* f) {
    unsigned char h[24];
    // 24 bytes reach just past the height: signature 8, chunk length 4, chunk type 4, width 4,
    // height 4.
    if (std::fread(h, 1, sizeof h, f) != sizeof h) return std::nullopt;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint32_t w = bigEndian(h + 16, 4), hgt = bigEndian(h + 20, 4);
    if (w == 0 || hgt == 0 || w > 65535 || hgt > 65535) return std::nullopt;
    return Size{float(w), float(hgt)};
}

// The frame header (SOF0 to SOF15 but DHT, JPG and DAC) after the segments before it.
std::optional<Size> jpgSize(std::FILE* f) {
    unsigned char m[2];
    if (std::fread(m, 1, 2, f) != 2 || m[0] != 0xFF || m[1] != 0xD8) return std::nullopt;
    // The cap ends the walk through a file made of endless small segments.
    for (int segments = 0; segments < 256; ++segments) {
        unsigned char seg[4];
        if (std::fread(seg, 1, 4, f) != 4 || seg[0] != 0xFF) return std::nullopt;
        const int marker = seg[1];
        const long length = long(bigEndian(seg + 2, 2));
        // The length counts its own two bytes, so a smaller value would make the skip below go
        // backwards.
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            unsigned char sof[5];
            if (std::fread(sof, 1, 5, f) != 5) return std::nullopt;
            // After one precision byte the height comes first, then the width.
            const uint32_t hgt = bigEndian(sof + 1, 2), w = bigEndian(sof + 3, 2);
            if (w == 0 || hgt == 0) return std::nullopt;
            return Size{float(w), float(hgt)};
        }
        // End of image or start of scan data before a frame header means there is no size to find.
        if (marker == 0xD9 || marker == 0xDA || std::fseek(f, length - 2, SEEK_CUR) != 0) return std::nullopt;
    }
    return std::nullopt;
}
}  // namespace

std::optional<Size> imageFileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::optional<Size> size = pngSize(f);
    // The PNG attempt has consumed bytes, so the JPG walk must start again from the beginning.
    if (!size && std::fseek(f, 0, SEEK_SET) == 0) size = jpgSize(f);
    std::fclose(f);
    return size;
}

// A new listener hears nothing about textures settled earlier; it gets their pixels through
// loadPixels().
ResourceListener::ResourceListener() { listeners().push_back(this); }

ResourceListener::~ResourceListener() {
    auto& list = listeners();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
}  // namespace render

namespace {
// Takes over the surface: it is returned as it is or freed after conversion. Null means no input
// or a failed conversion.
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
        // Rows are stepped by pitch because a surface may pad them beyond width * 4 bytes.
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < kPlaceholderSize; ++x) {
            bool border = x < 2 || y < 2 || x >= kPlaceholderSize - 2 || y >= kPlaceholderSize - 2;
            // Squares of 8 pixels: (8, 0) sums to 1 and is grey, (8, 8) sums to 2 and is purple.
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

// With no surface, settle() does nothing, so listeners get no textureMade for this texture.
Texture::Texture(std::string name, int width, int height, std::string source)
    : name_(std::move(name)), source_(std::move(source)), width_(width), height_(height), id_(render::newResourceId()) {}

Texture::~Texture() {
    render::releaseResource(id_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Listeners must copy during the announcement, since the pixels are freed right after it. A second
// call does nothing.
void Texture::settle() {
    if (!surface_) return;
    render::announceTexture(*this);
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Surface* Texture::loadPixels() const {
    // Converting to the same format still makes a new surface, so the caller can free it without
    // touching the kept one.
    if (surface_) return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    // Tested before the source, which is empty for a placeholder and would give null.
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
    // Set before settle(), so that listeners already see a placeholder and can label it.
    t->placeholder_ = true;
    t->settle();
    return t;
}

}  // namespace engine
