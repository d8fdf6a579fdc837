#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/display/Font.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontFile;  // "" is the default font
    int fontSize = 20;
    Color3B color = Color3B::WHITE;
    int outline = 0;  // pixels; 0 is none
    Color4B outlineColor{0, 0, 0, 255};
    bool shadow = false;
    Vec2 shadowOffset{2, -2};  // points, y up
    Color4B shadowColor{0, 0, 0, 255};
    float shadowBlur = 0;  // points
    bool operator==(const TextStyle&) const = default;
};

// Text laid out in a box: the lines, where each sits, and the box size (a label's content size).
// Backends keep the rendered image under `id()` and render again when `version()` changes.
class TextBlock {
public:
    TextBlock();
    ~TextBlock();
    TextBlock(const TextBlock& other);
    TextBlock& operator=(const TextBlock& other);

    // Lays the text out. dimensions.width > 0 wraps inside that width and fixes the box width;
    // dimensions.height > 0 fixes the box height (text beyond it is cut when drawn). Without a
    // fixed width, maxLineWidth > 0 wraps and the box takes the widest line.
    void set(std::string_view text, const TextStyle& style, Size dimensions = {},
             TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP,
             float maxLineWidth = 0);

    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }
    const Font& font() const { return *font_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    std::string_view lineText(size_t i) const;
    // The box (content size) and the measured text inside it.
    Size boxSize() const { return box_; }
    Size textSize() const { return textSize_; }
    // Left edge and top edge of line i inside the box, measured from the box's top-left, y down.
    float lineX(size_t i) const;
    float lineTop(size_t i) const;
    TextHAlignment hAlignment() const { return h_; }
    TextVAlignment vAlignment() const { return v_; }

    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }

private:
    std::string text_;
    TextStyle style_;
    std::shared_ptr<Font> font_;
    std::vector<TextLine> lines_;
    Size box_;
    Size textSize_;
    TextHAlignment h_ = TextHAlignment::LEFT;
    TextVAlignment v_ = TextVAlignment::TOP;
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace engine
