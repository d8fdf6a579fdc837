/*
 * Turns the JSON of a screen layout into a checked tree of widget descriptions, with no widgets
 * built. Text passes through the JSON reader and then a recursive check that fills one description
 * per widget. A table of property types for each widget kind decides which keys under "props" are
 * accepted and what their values must look like. The small converters for pictures, colours, pairs
 * and rectangles return an empty result for an unsuitable value, and the check turns that into a
 * message. The first problem found is logged with its place in the tree and ends the whole check,
 * so a caller gets a complete description or none.
 */
#include <cmath>
#include <map>
#include <tuple>

#include "engine/layout/LayoutDesc.h"
#include "engine/layout/LayoutJson.h"
#include "engine/richtext/Markup.h"
#include "platform/Log.h"

namespace engine::layout {

using platform::Json;

namespace {

// The shapes a property value can take. A new one needs its own case in checkType, because a value
// that falls through the switch there is refused with an empty message.
enum class T { Bool, Number, Int, String, Color, Texture, Vec2, Size, Rect, Enum };

struct PropSpec {
    T type;
    std::vector<std::string> values;  // Enum only
};

using Schema = std::map<std::string, PropSpec, std::less<>>;

// The accepted "props" of each widget kind. Built on the first call and constant afterwards, so
// the iterators that the check holds into it stay valid. The std::less<> comparison lets a lookup
// take a string view without making a string.
const std::map<std::string, Schema, std::less<>>& schemas() {
    static const auto table = [] {
        std::map<std::string, Schema, std::less<>> m;
        Schema layout = {
            {"backgroundColor", {T::Color, {}}},
            {"backgroundOpacity", {T::Int, {}}},
            {"backgroundImage", {T::Texture, {}}},
            {"backgroundScale9", {T::Bool, {}}},
            {"capInsets", {T::Rect, {}}},
            {"clipping", {T::Bool, {}}},
        };
        m["Layout"] = layout;
        // A copy, not a link: a property added to "layout" has to go in before this point to reach
        // ScrollView, ListView and PageView.
        Schema scroll = layout;
        scroll["direction"] = {T::Enum, {"vertical", "horizontal", "both"}};
        scroll["innerSize"] = {T::Size, {}};
        scroll["bounce"] = {T::Bool, {}};
        scroll["inertia"] = {T::Bool, {}};
        scroll["scrollBar"] = {T::Bool, {}};
        m["ScrollView"] = scroll;
        // ListView starts from the finished scroll set, so it takes "direction" and "innerSize"
        // too.
        Schema list = scroll;
        list["itemGap"] = {T::Number, {}};
        list["gravity"] = {T::Enum,
                           {"left", "right", "centerHorizontal", "top", "bottom", "centerVertical"}};
        m["ListView"] = list;
        // PageView starts from the plain layout set, so a scroll property such as "bounce" is
        // refused on it.
        Schema page = layout;
        page["turnThreshold"] = {T::Number, {}};
        m["PageView"] = page;
        m["Button"] = {
            {"title", {T::String, {}}},       {"titleFont", {T::String, {}}},
            {"titleFontSize", {T::Number, {}}}, {"titleColor", {T::Color, {}}},
            {"normal", {T::Texture, {}}},     {"pressed", {T::Texture, {}}},
            {"disabled", {T::Texture, {}}},   {"scale9", {T::Bool, {}}},
            {"capInsets", {T::Rect, {}}},     {"pressZoom", {T::Bool, {}}},
            {"zoomScale", {T::Number, {}}},
        };
        m["ImageView"] = {
            {"texture", {T::Texture, {}}},
            {"scale9", {T::Bool, {}}},
            {"capInsets", {T::Rect, {}}},
            {"grey", {T::Bool, {}}},
        };
        m["Text"] = {
            {"text", {T::String, {}}},
            {"font", {T::String, {}}},
            {"fontSize", {T::Number, {}}},
            {"textColor", {T::Color, {}}},
            {"outlineColor", {T::Color, {}}},
            {"outlineSize", {T::Number, {}}},
            {"hAlign", {T::Enum, {"left", "center", "right"}}},
            {"vAlign", {T::Enum, {"top", "center", "bottom"}}},
            {"area", {T::Size, {}}},
        };
        m["TextField"] = {
            {"text", {T::String, {}}},       {"placeholder", {T::String, {}}},
            {"placeholderColor", {T::Color, {}}}, {"font", {T::String, {}}},
            {"fontSize", {T::Number, {}}},   {"textColor", {T::Color, {}}},
            {"maxLength", {T::Int, {}}},     {"password", {T::Bool, {}}},
            {"passwordChar", {T::String, {}}},
        };
        m["CheckBox"] = {
            {"background", {T::Texture, {}}},   {"backgroundSelected", {T::Texture, {}}},
            {"backgroundDisabled", {T::Texture, {}}}, {"cross", {T::Texture, {}}},
            {"crossDisabled", {T::Texture, {}}}, {"selected", {T::Bool, {}}},
        };
        m["Slider"] = {
            {"bar", {T::Texture, {}}},         {"progressBar", {T::Texture, {}}},
            {"ball", {T::Texture, {}}},        {"ballPressed", {T::Texture, {}}},
            {"ballDisabled", {T::Texture, {}}}, {"percent", {T::Number, {}}},
        };
        // "direction" here has its own two values. The same property name can mean different
        // choices in different kinds, since each kind is looked up in its own schema.
        m["LoadingBar"] = {
            {"texture", {T::Texture, {}}},
            {"direction", {T::Enum, {"left", "right"}}},
            {"percent", {T::Number, {}}},
            {"scale9", {T::Bool, {}}},
            {"capInsets", {T::Rect, {}}},
        };
        m["RichText"] = {
            {"markup", {T::String, {}}},  {"width", {T::Number, {}}},
            {"fontFace", {T::String, {}}}, {"fontSize", {T::Number, {}}},
            {"fontColor", {T::Color, {}}}, {"lineGap", {T::Number, {}}},
            {"align", {T::Enum, {"left", "center", "right"}}},
        };
        return m;
    }();
    return table;
}

// The keys every widget may have; a widget's values are looked up by their place here.
enum Key { kKind, kName, kTag, kPosition, kAnchor, kSize, kScale, kRotation, kVisible, kOpacity, kColor,
           kZOrder, kTouchEnabled, kSwallowTouches, kEnabled, kBright, kProps, kChildren, kKeyCount };
// Must keep the order of Key, because the position of a name is its enum value: kTag is 2 and
// entry 2 is "tag". Swapping two names would check one key's value by the other's rules.
constexpr std::string_view kCommonKeys[kKeyCount] = {
    "kind",    "name",   "tag",     "position",     "anchor",         "size",
    "scale",   "rotation", "visible", "opacity",    "color",          "zOrder",
    "touchEnabled", "swallowTouches", "enabled", "bright", "props",   "children"};

// Gives the Key value of a name, or -1 for a name that is not a common key. The comparison is
// exact, so "Name" is unknown.
int commonKey(std::string_view key) {
    for (int i = 0; i < kKeyCount; ++i)
        if (kCommonKeys[i] == key) return i;
    return -1;
}

bool isNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Accepts a whole number however it is written: 3 and 3.0 pass, 3.5 fails. The bound makes a later
// get<int>() fit; it is symmetric, so -2147483648 is refused although an int could hold it.
bool isInt(const Json& v) {
    if (!isNumber(v)) return false;
    double d = v.get<double>();
    return d == std::floor(d) && std::fabs(d) <= 2147483647.0;
}

// On failure "why" is worded to follow "must be ", as in: must be one of "left" "right". It is
// left untouched on success.
bool checkType(const Json& v, const PropSpec& spec, std::string& why) {
    switch (spec.type) {
        case T::Bool:
            if (v.is_boolean()) return true;
            why = "a boolean";
            return false;
        case T::Number:
            if (isNumber(v)) return true;
            why = "a number";
            return false;
        case T::Int:
            if (isInt(v)) return true;
            why = "a whole number";
            return false;
        case T::String:
            if (v.is_string()) return true;
            why = "a string";
            return false;
        case T::Color:
            if (colorFrom(v)) return true;
            why = "a colour \"#RRGGBB\"";
            return false;
        case T::Texture:
            // textureFrom gives an empty name both for an empty string and for a malformed value,
            // so the second test tells them apart. An empty string is a valid way to say no
            // picture, while {"frame": ""} is refused.
            if (!textureFrom(v).empty() || (v.is_string() && v.get<std::string>().empty())) return true;
            why = "a picture: a name, {\"frame\": name} or {\"file\": path}";
            return false;
        case T::Vec2:
            if (vec2From(v)) return true;
            why = "a pair [x, y]";
            return false;
        case T::Size: {
            auto p = vec2From(v);
            // Zero is allowed, so [0, 40] is a valid size and [-1, 40] is not.
            if (p && p->x >= 0 && p->y >= 0) return true;
            why = "a size [width, height] of non-negative numbers";
            return false;
        }
        case T::Rect:
            if (rectFrom(v)) return true;
            why = "a rectangle [x, y, width, height]";
            return false;
        case T::Enum:
            if (v.is_string())
                for (const auto& e : spec.values)
                    if (v.get_ref<const std::string&>() == e) return true;
            why = "one of";
            for (const auto& e : spec.values) why += " \"" + e + "\"";
            return false;
    }
    return false;
}

// Where in the document a widget stands; the text is only made for a console line.
struct Where {
    // Points at the Where in the calling widget() frame, so the chain is valid only during the
    // recursion. Null marks the root.
    const Where* parent = nullptr;
    const Json* node = nullptr;
    // Position in the parent's "children", used in the path when the widget has no name.
    size_t index = 0;
};

// Builds the place from the root down, reading names straight from the JSON so that it works for a
// widget not yet checked. The second child, unnamed, of a child called "panel" gives
// "root/panel.children[1]". The root is always "root", whatever its own name.
std::string path(const Where& w) {
    if (!w.parent) return "root";
    std::string name;
    if (w.node && w.node->is_object())
        if (auto n = w.node->find("name"); n != w.node->end() && n->is_string()) name = n->get<std::string>();
    if (!name.empty()) return path(*w.parent) + "/" + name;
    return path(*w.parent) + ".children[" + std::to_string(w.index) + "]";
}

class Checker {
public:
    explicit Checker(std::string_view source) : source_(source) {}

    // Consumes the document: widget() moves the "props" objects out of it, so the caller must not
    // rely on its content afterwards.
    std::optional<WidgetDesc> document(Json& doc) {
        if (!doc.is_object()) return fail("", "the document must be an object");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "version" && it.key() != "root")
                return fail("", "unknown key \"" + it.key() + "\"");
        // The version may be left out. isInt comes first so that a string such as "1" is refused
        // before it is read as a number.
        if (auto v = doc.find("version"); v != doc.end() && (!isInt(*v) || v->get<double>() != 1))
            return fail("version", "only version 1 is known");
        auto root = doc.find("root");
        if (root == doc.end()) return fail("", "no \"root\" widget");
        WidgetDesc out;
        if (!widget(*root, Where{nullptr, &*root, 0}, out, 0)) return std::nullopt;
        return out;
    }

private:
    // Logs one line and returns nullopt, which document() can return directly. The bool functions
    // discard it with a comma expression and return false.
    std::nullopt_t fail(const std::string& where, const std::string& what) {
        platform::log("layout {}: {}{}{}", source_, where, where.empty() ? "" : ": ", what);
        return std::nullopt;
    }

    // Checks one widget and its subtree, filling "out" along the way. A key that is absent leaves
    // the field at its WidgetDesc default. After a false return "out" may be half filled, and
    // document() drops it.
    bool widget(Json& j, const Where& here, WidgetDesc& out, int depth) {
        // Called just on the failing paths, so a correct layout builds no path strings.
        auto at = [&] { return path(here); };
        // Bounds the recursion and with it the stack. The root is depth 0, so depth 64 still
        // passes and 65 is refused.
        if (depth > 64) return (fail(at(), "widgets nested too deep"), false);
        if (!j.is_object()) return (fail(at(), "a widget must be an object"), false);
        auto kind = j.find("kind");
        if (kind == j.end() || !kind->is_string()) return (fail(at(), "no \"kind\""), false);
        // The kind is settled before the other keys because it selects the schema that "props" is
        // checked against.
        auto schema = schemas().find(kind->get_ref<const std::string&>());
        if (schema == schemas().end())
            return (fail(at(), "unknown kind \"" + kind->get<std::string>() + "\""), false);
        // One pass over the keys: each known one into its slot, an unknown one refused.
        Json* slot[kKeyCount] = {};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const int k = commonKey(it.key());
            if (k < 0) return (fail(at(), "unknown key \"" + it.key() + "\""), false);
            // Points into the document, so nothing may be added to or removed from this object
            // while the slots are in use. Keys that do not occur stay null.
            slot[k] = &it.value();
        }
        out.kind = schema->first;
        // Reports a common key with a wrong value, for example "root/panel.size: must be a size
        // ...", and returns false for the caller to pass on.
        auto bad = [&](const char* key, const char* what) {
            fail(at() + "." + key, std::string("must be ") + what);
            return false;
        };
        if (Json* v = slot[kName]) {
            if (!v->is_string()) return bad("name", "a string");
            out.name = v->get_ref<const std::string&>();
        }
        if (Json* v = slot[kTag]) {
            if (!isInt(*v)) return bad("tag", "a whole number");
            out.tag = v->get<int>();
        }
        if (Json* v = slot[kPosition]) {
            auto p = vec2From(*v);
            if (!p) return bad("position", "a pair [x, y]");
            out.position = *p;
        }
        if (Json* v = slot[kAnchor]) {
            auto p = vec2From(*v);
            if (!p) return bad("anchor", "a pair [x, y]");
            out.anchor = *p;
        }
        if (Json* v = slot[kSize]) {
            auto p = vec2From(*v);
            if (!p || p->x < 0 || p->y < 0) return bad("size", "a size [width, height] of non-negative numbers");
            out.size = Size{p->x, p->y};
        }
        if (Json* v = slot[kScale]) {
            // One number scales both axes: 2 gives 2 and 2, while [2, 1] stretches the width
            // alone.
            if (isNumber(*v)) {
                out.scaleX = out.scaleY = v->get<float>();
            } else if (auto p = vec2From(*v)) {
                out.scaleX = p->x;
                out.scaleY = p->y;
            } else {
                return bad("scale", "a number or a pair [x, y]");
            }
        }
        if (Json* v = slot[kRotation]) {
            if (!isNumber(*v)) return bad("rotation", "a number of degrees");
            out.rotation = v->get<float>();
        }
        if (Json* v = slot[kVisible]) {
            if (!v->is_boolean()) return bad("visible", "a boolean");
            out.visible = v->get<bool>();
        }
        if (Json* v = slot[kOpacity]) {
            // The range is checked before the narrowing cast, since 256 would otherwise wrap to an
            // opacity of 0.
            if (!isInt(*v) || v->get<double>() < 0 || v->get<double>() > 255)
                return bad("opacity", "a whole number from 0 to 255");
            out.opacity = static_cast<uint8_t>(v->get<int>());
        }
        if (Json* v = slot[kColor]) {
            auto c = colorFrom(*v);
            if (!c) return bad("color", "a colour \"#RRGGBB\"");
            out.color = *c;
        }
        if (Json* v = slot[kZOrder]) {
            if (!isInt(*v)) return bad("zOrder", "a whole number");
            out.zOrder = v->get<int>();
        }
        // Each row holds the key's text for the message, its slot and the address of the field to
        // set, so the four switches share one check.
        for (auto [key, k, flag] : {std::tuple{"touchEnabled", kTouchEnabled, &out.touchEnabled},
                                    std::tuple{"swallowTouches", kSwallowTouches, &out.swallowTouches},
                                    std::tuple{"enabled", kEnabled, &out.enabled},
                                    std::tuple{"bright", kBright, &out.bright}}) {
            if (Json* v = slot[k]) {
                if (!v->is_boolean()) return bad(key, "a boolean");
                *flag = v->get<bool>();
            }
        }
        if (Json* v = slot[kProps]) {
            if (!v->is_object()) return bad("props", "an object");
            for (auto it = v->begin(); it != v->end(); ++it) {
                // Unknown properties are refused rather than skipped, so a misspelt name shows up
                // in the log.
                auto spec = schema->second.find(it.key());
                if (spec == schema->second.end())
                    return (fail(at() + ".props", "no property \"" + it.key() + "\" for " + out.kind), false);
                std::string why;
                if (!checkType(it.value(), spec->second, why))
                    return (fail(at() + ".props." + it.key(), "must be " + why), false);
            }
            // Moved to avoid a copy, and only once all entries have passed. Later paths read just
            // "name", so emptying "props" does not disturb messages from the children.
            out.props = std::move(*v);
        }
        if (Json* v = slot[kChildren]) {
            if (!v->is_array()) return bad("children", "an array of widgets");
            // Sized once before the loop, so the reference handed to each recursive call stays
            // valid while that child is filled in place. The order of the document is kept.
            out.children.resize(v->size());
            for (size_t i = 0; i < v->size(); ++i) {
                Json& c = (*v)[i];
                // The temporary Where lives until this call returns, which is as long as the
                // child's paths need it. One bad child fails the whole layout.
                if (!widget(c, Where{&here, &c, i}, out.children[i], depth + 1)) return false;
            }
        }
        return true;
    }

    // An own copy of the caller's view, used to name the layout in log lines.
    std::string source_;
};

}  // namespace

// Counts this widget and everything below it: a root with two children, one of which has a child
// of its own, gives 4.
size_t WidgetDesc::countWidgets() const {
    size_t n = 1;
    for (const auto& c : children) n += c.countWidgets();
    return n;
}

// A plain string leaves the kind of source open (Any), while an object fixes it to a frame or a
// file. An unsuitable value is not reported here: it comes back with an empty name, which
// checkType tests for.
TextureRef textureFrom(const Json& v) {
    TextureRef t;
    if (v.is_string()) {
        t.name = v.get<std::string>();
        t.source = t.name.empty() ? TextureRef::Source::None : TextureRef::Source::Any;
        return t;
    }
    // Exactly one key is required, so an object with both "frame" and "file" is refused instead of
    // one winning silently.
    if (v.is_object() && v.size() == 1) {
        if (auto f = v.find("frame"); f != v.end() && f->is_string()) {
            t.source = TextureRef::Source::Frame;
            t.name = f->get<std::string>();
        } else if (auto p = v.find("file"); p != v.end() && p->is_string()) {
            t.source = TextureRef::Source::File;
            t.name = p->get<std::string>();
        }
        if (t.name.empty()) t.source = TextureRef::Source::None;
    }
    return t;
}

std::optional<Color3B> colorFrom(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    // The leading '#' is required here, before parseColor sees the text, so a colour written as a
    // word such as "red" gives nothing whatever parseColor makes of it.
    if (s.empty() || s[0] != '#') return std::nullopt;
    return richtext::parseColor(s);
}

// Needs exactly two finite numbers and accepts negative ones. Callers that want a size add their
// own sign check: [10, -5] is a valid position but not a valid size.
std::optional<Vec2> vec2From(const Json& v) {
    if (!v.is_array() || v.size() != 2 || !isNumber(v[0]) || !isNumber(v[1])) return std::nullopt;
    return Vec2{v[0].get<float>(), v[1].get<float>()};
}

// Needs exactly four finite numbers, with no check on their sign.
std::optional<Rect> rectFrom(const Json& v) {
    if (!v.is_array() || v.size() != 4) return std::nullopt;
    for (const auto& e : v)
        if (!isNumber(e)) return std::nullopt;
    return Rect{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}

// The names come from the schema table, so a kind added there appears here too. They are in the
// map's sorted order, starting with "Button" and "CheckBox". The returned list lives until the
// program ends.
const std::vector<std::string>& layoutKinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> k;
        for (const auto& [name, _] : schemas()) k.push_back(name);
        return k;
    }();
    return kinds;
}

std::optional<WidgetDesc> parseLayoutJson(const Json& doc, std::string_view source) {
    // The check moves parts out of the document it is given, so the caller's const document is
    // copied first.
    Json copy = doc;
    return Checker(source).document(copy);
}

std::optional<WidgetDesc> parseLayout(std::string_view text, std::string_view source) {
    std::optional<Json> doc = readJson(text);
    // A syntax error is logged here because the checker needs a parsed document to start from. The
    // parsed document is local, so it can be consumed without a copy.
    if (!doc) {
        platform::log("layout {}: not valid JSON", source);
        return std::nullopt;
    }
    return Checker(source).document(*doc);
}

}  // namespace engine::layout
