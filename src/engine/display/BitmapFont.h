#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Geometry.h"
#include "engine/display/Texture.h"

namespace engine {

// A bitmap font: the text ".fnt" description (lines "common lineHeight=.. base=..",
// "page id=0 file=\"x.png\"", "char id=.. x= y= width= height= xoffset= yoffset= xadvance=")
// and its one page image. Cached by file name.
class BitmapFont {
public:
    struct Glyph {
        Rect rect;  // texture pixels, top-left origin
        float xOffset = 0, yOffset = 0, xAdvance = 0;
    };

    // Null (and one console line) for a missing or malformed description.
    static std::shared_ptr<BitmapFont> get(const std::string& file);
    static void clearCache();

    const std::string& file() const { return file_; }
    float lineHeight() const { return lineHeight_; }
    float base() const { return base_; }
    const Glyph* glyph(char32_t cp) const;
    float advance(char32_t cp) const;
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    std::string file_;
    float lineHeight_ = 0;
    float base_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::shared_ptr<Texture> texture_;
};

}  // namespace engine
