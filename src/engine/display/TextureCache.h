#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/display/Texture.h"

namespace engine {

// Textures by resource name. A file that is missing or cannot be decoded (PNG, JPG) gives a
// placeholder texture and one console line; it is looked for again on a request after the files
// change (platform::filesChanged(), as downloaded packages do), so art that arrives later
// replaces the placeholder.
class TextureCache {
public:
    static TextureCache& instance();

    // Never null.
    std::shared_ptr<Texture> addImage(const std::string& name);
    // The texture already loaded under the name, or null (placeholders included).
    std::shared_ptr<Texture> getTextureForKey(const std::string& name) const;
    void addTexture(const std::string& name, std::shared_ptr<Texture> texture);
    void removeTextureForKey(const std::string& name);
    // Drops the textures nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

    // Decodes an image file without caching; null (and a console line) when unreadable.
    static std::shared_ptr<Texture> loadFile(const std::string& name);

private:
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_set<std::string> reported_;
    std::unordered_map<std::string, uint64_t> failedAt_;  // platform::filesGeneration() of the failure
};

}  // namespace engine
