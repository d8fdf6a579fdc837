#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "platform/Json.h"

namespace engine::layout {

// A picture named in a layout: a sprite frame of the loaded sheets, a file, or either (a bare
// name: a frame when one of that name is loaded, else a file).
struct TextureRef {
    enum class Source { None, Frame, File, Any };
    Source source = Source::None;
    std::string name;

    bool empty() const { return source == Source::None || name.empty(); }
    bool operator==(const TextureRef&) const = default;
};

// One widget of a layout, checked and with the common properties read. The kind's own
// properties stay as written in `props` (already type-checked against the kind's table).
struct WidgetDesc {
    std::string kind;
    std::string name;
    std::optional<int> tag;
    Vec2 position;
    std::optional<Vec2> anchor;  // absent: the kind's default anchor
    std::optional<Size> size;    // absent: the kind's default size
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    int zOrder = 0;
    std::optional<bool> touchEnabled;
    std::optional<bool> swallowTouches;
    std::optional<bool> enabled;
    std::optional<bool> bright;
    platform::Json props{platform::Json::value_t::object};
    std::vector<WidgetDesc> children;

    size_t countWidgets() const;
};

// Checks a layout document and reads it into a description. On the first problem it writes one
// console line naming the source and the place in the document, and gives nothing.
std::optional<WidgetDesc> parseLayout(std::string_view text, std::string_view source);
std::optional<WidgetDesc> parseLayoutJson(const platform::Json& doc, std::string_view source);

// Readers for the typed property values (the same rules the checker applies).
TextureRef textureFrom(const platform::Json& value);
std::optional<Color3B> colorFrom(const platform::Json& value);
std::optional<Vec2> vec2From(const platform::Json& value);
std::optional<Rect> rectFrom(const platform::Json& value);

// The kinds a layout may name.
const std::vector<std::string>& layoutKinds();

}  // namespace engine::layout
