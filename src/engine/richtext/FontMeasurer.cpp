#include "engine/richtext/FontMeasurer.h"

#include <cmath>

namespace engine::richtext {

const Font& FontMeasurer::get(const FontSpec& font) {
    // Runs of one style ask for the same font many times in a row.
    if (lastFont_ && last_.face == font.face && last_.size == font.size) return *lastFont_;
    int px = std::max(1, int(std::lround(font.size)));
    std::string key = font.face + "#" + std::to_string(px);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, Font::get(font.face, px)).first;
    last_ = font;
    lastFont_ = it->second;
    return *lastFont_;
}

FontMeasurer& FontMeasurer::shared() {
    static FontMeasurer m;
    return m;
}

}  // namespace engine::richtext
