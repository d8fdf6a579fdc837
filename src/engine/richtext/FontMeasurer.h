#pragma once

#include <memory>
#include <unordered_map>

#include "engine/display/Font.h"
#include "engine/richtext/RichLayout.h"

namespace engine::richtext {

// Real metrics: the TrueType fonts the labels draw with (glyph advances cached per font).
class FontMeasurer final : public TextMeasurer {
public:
    float advance(const FontSpec& font, char32_t cp) override { return get(font).advance(cp); }
    float lineHeight(const FontSpec& font) override { return get(font).lineHeight(); }
    const Font& get(const FontSpec& font);

    // The measurer every rich text shares.
    static FontMeasurer& shared();

private:
    FontSpec last_;
    std::shared_ptr<Font> lastFont_;
    std::unordered_map<std::string, std::shared_ptr<Font>> fonts_;
};

}  // namespace engine::richtext
