#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Geometry.h"

struct SDL_Surface;

namespace engine {

// An image in memory (RGBA, 8 bits a channel). Backends upload it on first use and keep their
// copy under `id()`; a destroyed texture queues its id so backends drop their copy.
class Texture {
public:
    // Takes ownership of the surface (converted to RGBA32 when needed). Null makes an empty texture.
    Texture(std::string name, SDL_Surface* surface);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A visible stand-in for missing art: a checkered box that backends label with `label`.
    static std::shared_ptr<Texture> makePlaceholder(const std::string& label);

    const std::string& name() const { return name_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSize() const { return {float(width_), float(height_)}; }
    bool isPlaceholder() const { return placeholder_; }
    // The text a backend writes over a placeholder (the missing file or frame name).
    const std::string& placeholderLabel() const { return name_; }
    uint64_t id() const { return id_; }
    // RGBA32 pixels (may be null for an empty texture).
    SDL_Surface* surface() const { return surface_; }
    // Pixel (x, y) from the top-left as 0xRRGGBBAA; 0 outside.
    uint32_t pixel(int x, int y) const;

private:
    std::string name_;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool placeholder_ = false;
    uint64_t id_;
};

namespace render {
// Textures and rendered text blocks carry an id; a backend that keeps a copy of one registers a
// listener to hear when the original is destroyed, so it can free its copy.
uint64_t newResourceId();
void releaseResource(uint64_t id);
class ResourceListener {
public:
    ResourceListener();
    virtual ~ResourceListener();
    ResourceListener(const ResourceListener&) = delete;
    ResourceListener& operator=(const ResourceListener&) = delete;
    virtual void resourceReleased(uint64_t id) = 0;
};
}  // namespace render

}  // namespace engine
