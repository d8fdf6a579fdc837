#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

struct SDL_Surface;

namespace engine {

// An image (RGBA, 8 bits a channel). Backends keep their copy under `id()`; a destroyed texture
// tells them to drop it. The decoded pixels are kept only until the texture is made ready
// (settle()): backends copy them then, and one that needs them later (a grey version, a backend
// made afterwards) decodes them again with loadPixels(). The size stays. An image file is not
// decoded when loaded: its header gives the size, and a backend decodes it when it first draws it.
class Texture {
public:
    // Takes ownership of the surface (converted to RGBA32 when needed). Null makes an empty
    // texture. `source` is the file the pixels came from, for loadPixels().
    Texture(std::string name, SDL_Surface* surface, std::string source = {});
    // A texture of that size whose pixels stay in the file until loadPixels().
    Texture(std::string name, int width, int height, std::string source);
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
    // The RGBA32 pixels while kept: null for an empty texture and once settled.
    SDL_Surface* surface() const { return surface_; }
    // The file the pixels were decoded from ("" for pixels made in memory).
    const std::string& source() const { return source_; }
    // Hands the texture to the backends (render::ResourceListener::textureMade) and frees its
    // pixels.
    void settle();
    // A fresh RGBA32 copy of the pixels (the caller frees it): the kept ones, else decoded again
    // from the source or drawn again for a placeholder; null when that fails.
    SDL_Surface* loadPixels() const;
    // The regions drawn on their own (a sheet's frames; texels, top-left origin): a backend may
    // copy only the regions it draws of a large picture.
    void setParts(std::vector<Rect> parts) { parts_ = std::move(parts); }
    const std::vector<Rect>& parts() const { return parts_; }

private:
    std::string name_;
    std::string source_;
    std::vector<Rect> parts_;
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
void announceTexture(const Texture& texture);
// Width and height from the header of a PNG or JPG file, without decoding it; nothing when the
// header is not one of those or is damaged.
std::optional<Size> imageFileSize(const std::string& path);
class ResourceListener {
public:
    ResourceListener();
    virtual ~ResourceListener();
    ResourceListener(const ResourceListener&) = delete;
    ResourceListener& operator=(const ResourceListener&) = delete;
    virtual void resourceReleased(uint64_t id) = 0;
    // A texture is ready and its pixels are still kept: the moment to copy them.
    virtual void textureMade(const Texture&) {}
};
}  // namespace render

}  // namespace engine
