#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"

namespace engine::richtext {

// Style of a text run as the markup gives it. Face, size and colour stay unset when the markup
// does not name them: the component's defaults fill them at layout time, so changing a default
// after parsing still applies to the next layout.
struct TextStyle {
    std::optional<std::string> face;
    std::optional<float> size;
    std::optional<Color3B> color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool outline = false;
    Color3B outlineColor = Color3B::BLACK;
    float outlineSize = 1;
    bool glow = false;
    Color3B glowColor = Color3B::WHITE;

    bool operator==(const TextStyle&) const = default;
};

enum class ElementKind { Text, Image, Break };

// One element of parsed markup: a run of text in one style, an image (or an empty box of a
// given size), or a line break. `param` is the element's parameter: the href of the enclosing
// link, or an image's cue (also written `lua`) or href.
struct Element {
    ElementKind kind = ElementKind::Text;
    std::string text;  // UTF-8, Text only
    TextStyle style;   // Text, and Break (the break's line height comes from its font)
    std::string param;

    // Image only. `src` empty with a size is an empty box (an item cell is drawn into it).
    std::string src;
    int srcType = -1;         // -1 unset; the kit uses 1 for a sprite frame and 0 for a file
    float displayWidth = 0;   // `width` / `height`: the picture is drawn at this size
    float displayHeight = 0;
    float boxWidth = 0;       // `w` / `h`: the element's size
    float boxHeight = 0;

    bool operator==(const Element&) const = default;
};

// Parses markup leniently: unknown tags are dropped (their content stays), a '<' that does not
// open a well-formed tag is kept as text, closing tags that match nothing open are ignored, tags
// left open end with the text, and a malformed colour or number leaves that attribute unset.
// A newline in the text is a line break. Sizes are clamped to the bounds above, and image
// sources that are not picture names are dropped. Never fails.
std::vector<Element> parseMarkup(std::string_view markup);

// Bounds of the sizes markup may ask for; larger or smaller values are clamped to them.
inline constexpr float kMaxFontSize = 72;
inline constexpr float kMaxImageSide = 512;
inline constexpr float kMaxOutlineSize = 8;

// True for an image source markup may name: a picture file name (".png" or ".jpg"), relative,
// of letters, digits, '_', '-', '.' and '/', with no ".." part and no scheme, at most 128 bytes.
// Other sources are dropped by the parser: the image stays an empty box of its size.
bool isPictureName(std::string_view src);

// "#RRGGBB" (also without '#'); nothing for anything else.
std::optional<Color3B> parseColor(std::string_view text);

}  // namespace engine::richtext
