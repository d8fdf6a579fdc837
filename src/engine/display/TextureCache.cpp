#include "engine/display/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/display/AssetPaths.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

namespace {
// Why the last loadFile failed, for the console line of the caller.
std::string lastError;
}  // namespace

std::shared_ptr<Texture> TextureCache::loadFile(const std::string& name) {
    std::string path = resolveAsset(name);
    if (path.empty()) {
        lastError = "not found";
        return nullptr;
    }
    // The size is all a texture needs until a backend draws it, read from the header: a backend
    // decodes the file when it first draws the picture, and a picture never drawn (or with no
    // backend, headless) is never decoded.
    if (std::optional<Size> size = render::imageFileSize(path))
        return std::make_shared<Texture>(name, int(size->width), int(size->height), path);
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        lastError = std::string("cannot decode: ") + IMG_GetError();
        return nullptr;
    }
    auto t = std::make_shared<Texture>(name, s, path);
    if (!t->surface()) {
        lastError = std::string("cannot convert: ") + SDL_GetError();
        return nullptr;
    }
    t->settle();
    return t;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    const uint64_t files = platform::filesGeneration();
    if (it != textures_.end()) {
        // Kept while the name still leads to its file (another resolver or a download put in
        // front may find another; the kept one may be gone and its pixels with it).
        const Texture& t = *it->second;
        if (!t.isPlaceholder() && (t.source().empty() || resolveAsset(name) == t.source())) return it->second;
        // Failed with these files already: tried again only once files change.
        if (auto f = failedAt_.find(name); t.isPlaceholder() && f != failedAt_.end() && f->second == files)
            return it->second;
    }
    auto t = loadFile(name);
    if (t) {
        textures_[name] = t;
        reported_.erase(name);
        failedAt_.erase(name);
        return t;
    }
    failedAt_[name] = files;
    if (reported_.insert(name).second)
        platform::log("texture: {} {}, drawing a placeholder", name.empty() ? "(no name)" : name, lastError);
    if (it != textures_.end()) return it->second;
    auto p = Texture::makePlaceholder(name);
    textures_[name] = p;
    return p;
}

std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    if (texture) textures_[name] = std::move(texture);
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
    failedAt_.erase(name);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.use_count() == 1) {
            failedAt_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    reported_.clear();
    failedAt_.clear();
}

}  // namespace engine
