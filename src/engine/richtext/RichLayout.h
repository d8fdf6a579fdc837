#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/richtext/Markup.h"

namespace engine::richtext {

// A resolved font: what the measurer needs to give advances and line heights.
struct FontSpec {
    std::string face;
    float size = 22;
    bool bold = false;
    bool italic = false;
    float outline = 0;

    bool operator==(const FontSpec&) const = default;
};

// The metrics the line breaker works from. The desktop build answers with the real font; tests
// answer with fixed numbers.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Horizontal advance of one code point.
    virtual float advance(const FontSpec& font, char32_t codepoint) = 0;
    // Height of one line of the font.
    virtual float lineHeight(const FontSpec& font) = 0;
};

enum class HAlign { Left, Center, Right };

struct LayoutParams {
    float width = 0;       // wrapping width; 0 or less: no wrapping
    float boxHeight = 0;   // lines are placed downwards from this y
    float lineGap = 0;     // extra space between lines
    HAlign align = HAlign::Left;
    // Defaults for what the markup leaves unset.
    std::string fontFace = "DFYuan.ttf";
    float fontSize = 22;
    Color3B fontColor = Color3B::WHITE;
    // Natural size of a picture, for images given without a size; may be empty.
    std::function<Size(const std::string& src, int srcType)> imageSize;
};

// One laid-out piece: part of a text element on one line, or an image.
struct Piece {
    size_t element = 0;   // index into the parsed elements
    size_t line = 0;
    std::string text;     // the piece's UTF-8 text (Text elements)
    FontSpec font;
    Color3B color;
    Rect rect;            // in the component's space, y up; origin is the bottom-left corner
};

struct Line {
    float y = 0;       // bottom edge
    float height = 0;
    float width = 0;   // without trailing blanks
    size_t firstPiece = 0;
    size_t pieceCount = 0;
};

struct Layout {
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    float width = 0;   // widest line
    float height = 0;  // all lines and the gaps between them
};

// Breaks the elements into lines. Breaks are allowed at blanks, around images and between CJK
// characters (not before closing or after opening punctuation); a word wider than the line is
// broken between characters. Lines stand top down from params.boxHeight.
Layout layoutElements(const std::vector<Element>& elements, const LayoutParams& params,
                      TextMeasurer& measurer);

// The font of a text style under the defaults.
FontSpec resolveFont(const TextStyle& style, const LayoutParams& params);

// Whether a code point is set without blanks between words (ideographs, kana, hangul, full-width
// forms): lines may break on either side of it.
bool isCjk(char32_t cp);

}  // namespace engine::richtext
