/*
 * Turns a layout request into a live widget tree. The name is resolved to a file, whose checked
 * description comes from a cache or is read and parsed. A recursive build then makes a widget from
 * each description: the properties of its kind first, then the common ones, then the children. The
 * property readers convert without checking again, so they depend on the parser having checked the
 * types. The cache is the state that calls share.
 */
#include "engine/layout/LayoutLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "engine/display/AssetPaths.h"
#include "engine/richtext/Markup.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace engine::layout {

using platform::Json;
using namespace engine::ui;

namespace {

// Null means the layout does not give the key. The pointer leads into d.props and holds only while
// the description lives unchanged.
const Json* prop(const WidgetDesc& d, const char* key) {
    auto it = d.props.find(key);
    return it == d.props.end() ? nullptr : &*it;
}

// get throws on a value of another type, so the key must be one the parser has checked as a
// string.
std::string str(const WidgetDesc& d, const char* key, const std::string& fallback = "") {
    const Json* v = prop(d, key);
    return v ? v->get<std::string>() : fallback;
}

// An outline width from a layout: rounded and kept within what the markup allows (0 to
// richtext::kMaxOutlineSize points), so no width overflows the conversion or the rasteriser.
int outlineSizeOf(float size) {
    // The negated test also turns NaN into 0, which a plain size <= 0 would let through.
    if (!(size > 0)) return 0;
    // The limit is applied before rounding, so the value given to lround is already small. A width
    // of 0.4 gets here and still rounds to 0.
    return int(std::lround(std::min(size, richtext::kMaxOutlineSize)));
}

// An absent key stays distinct from a given 0, so callers can leave the widget's own default alone
// in the first case and set 0 in the second.
std::optional<float> num(const WidgetDesc& d, const char* key) {
    const Json* v = prop(d, key);
    if (!v) return std::nullopt;
    return v->get<float>();
}

std::optional<bool> flag(const WidgetDesc& d, const char* key) {
    const Json* v = prop(d, key);
    if (!v) return std::nullopt;
    return v->get<bool>();
}

// Empty when the key is absent and also when colorFrom gives nothing; the callers skip the setter
// in both cases.
std::optional<Color3B> color(const WidgetDesc& d, const char* key) {
    const Json* v = prop(d, key);
    return v ? colorFrom(*v) : std::nullopt;
}

std::optional<Rect> rect(const WidgetDesc& d, const char* key) {
    const Json* v = prop(d, key);
    return v ? rectFrom(*v) : std::nullopt;
}

std::optional<Size> size(const WidgetDesc& d, const char* key) {
    const Json* v = prop(d, key);
    if (!v) return std::nullopt;
    auto p = vec2From(*v);
    // x is the width and y the height. The parser's type check is what makes p hold a value here.
    return Size{p->x, p->y};
}

// Loads a picture named in a layout into a widget's picture slot.
bool loadInto(Picture& p, const TextureRef& t) {
    // PLIST stands for a sprite frame and LOCAL for a file; for a bare name the picture finds out
    // by itself which one it is.
    switch (t.source) {
        case TextureRef::Source::Frame: return p.load(t.name, TextureResType::PLIST);
        case TextureRef::Source::File: return p.load(t.name, TextureResType::LOCAL);
        case TextureRef::Source::Any: return p.loadAny(t.name);
        // An absent key arrives here as None, so a slot the layout leaves out is emptied rather
        // than kept as created.
        case TextureRef::Source::None: p.clear(); return false;
    }
    return false;
}

TextureRef texture(const WidgetDesc& d, const char* key) {
    const Json* v = prop(d, key);
    return v ? textureFrom(*v) : TextureRef{};
}

// The background and clipping properties shared by the container kinds. applyScroll calls this
// first, so ScrollView and ListView get them too.
void applyLayout(Layout& w, const WidgetDesc& d) {
    if (auto c = color(d, "backgroundColor")) w.setBackgroundColor(*c);
    // Clamped before the cast, because converting a float outside 0 to 255 to uint8_t is
    // undefined. 300 becomes 255, and 127.9 is cut to 127.
    if (auto o = num(d, "backgroundOpacity")) w.setBackgroundColorOpacity(uint8_t(std::clamp(*o, 0.f, 255.f)));
    if (auto t = texture(d, "backgroundImage"); !t.empty()) {
        // setBackgroundImage needs a definite type, so a temporary picture loads the bare name
        // first and its resulting type is passed on.
        if (t.source == TextureRef::Source::Any) {
            Picture p;
            p.loadAny(t.name);
            w.setBackgroundImage(t.name, p.type());
        } else {
            w.setBackgroundImage(t.name, t.source == TextureRef::Source::Frame ? TextureResType::PLIST
                                                                             : TextureResType::LOCAL);
        }
    }
    if (auto b = flag(d, "backgroundScale9")) w.setBackgroundImageScale9Enabled(*b);
    if (auto r = rect(d, "capInsets")) w.setBackgroundImageCapInsets(*r);
    if (auto b = flag(d, "clipping")) w.setClippingEnabled(*b);
}

void applyScroll(ScrollView& w, const WidgetDesc& d) {
    applyLayout(w, d);
    std::string dir = str(d, "direction", "vertical");
    // The direction is set even when the layout gives none; vertical is then the result.
    w.setDirection(dir == "horizontal" ? ScrollView::Direction::HORIZONTAL
                   : dir == "both"     ? ScrollView::Direction::BOTH
                                       : ScrollView::Direction::VERTICAL);
    if (auto b = flag(d, "bounce")) w.setBounceEnabled(*b);
    if (auto b = flag(d, "inertia")) w.setInertiaScrollEnabled(*b);
    if (auto b = flag(d, "scrollBar")) w.setScrollBarEnabled(*b);
}

// Makes a widget and sets what belongs to its kind. Name, position, children and the other common
// properties are left to build, which must run afterwards.
WidgetPtr make(const WidgetDesc& d) {
    const std::string& k = d.kind;
    if (k == "Layout") {
        auto w = Layout::create();
        applyLayout(*w, d);
        return w;
    }
    if (k == "ScrollView") {
        auto w = ScrollView::create();
        applyScroll(*w, d);
        return w;
    }
    if (k == "ListView") {
        auto w = ListView::create();
        applyScroll(*w, d);
        if (auto g = num(d, "itemGap")) w->setItemsMargin(*g);
        // Without the key the string is empty and matches no branch, so the list keeps the gravity
        // it was created with.
        std::string grav = str(d, "gravity");
        using G = ListView::Gravity;
        if (grav == "left") w->setGravity(G::LEFT);
        else if (grav == "right") w->setGravity(G::RIGHT);
        else if (grav == "centerHorizontal") w->setGravity(G::CENTER_HORIZONTAL);
        else if (grav == "top") w->setGravity(G::TOP);
        else if (grav == "bottom") w->setGravity(G::BOTTOM);
        else if (grav == "centerVertical") w->setGravity(G::CENTER_VERTICAL);
        return w;
    }
    if (k == "PageView") {
        auto w = PageView::create();
        applyLayout(*w, d);
        if (auto t = num(d, "turnThreshold")) w->setCustomScrollThreshold(*t);
        return w;
    }
    if (k == "Button") {
        auto w = Button::create();
        if (auto b = flag(d, "scale9")) w->setScale9Enabled(*b);
        if (auto r = rect(d, "capInsets")) w->setCapInsets(*r);
        // Loads one picture state. A state the layout leaves out is not touched, unlike in
        // loadInto, which clears the slot.
        auto load = [&](const char* key, auto fn) {
            TextureRef t = texture(d, key);
            if (t.empty()) return;
            if (t.source == TextureRef::Source::Any) (w.get()->*fn.any)(t.name);
            else (w.get()->*fn.typed)(t.name, t.source == TextureRef::Source::Frame ? TextureResType::PLIST
                                                                                     : TextureResType::LOCAL);
        };
        // The two ways to load one state, as member pointers, so a single lambda serves all three
        // states. It can be declared after the lambda because fn is auto and the body is compiled
        // for Fns only at the calls.
        struct Fns {
            void (Button::*typed)(const std::string&, TextureResType);
            void (Button::*any)(const std::string&);
        };
        load("normal", Fns{&Button::loadTextureNormal, &Button::loadTextureNormalAny});
        load("pressed", Fns{&Button::loadTexturePressed, &Button::loadTexturePressedAny});
        load("disabled", Fns{&Button::loadTextureDisabled, &Button::loadTextureDisabledAny});
        // The skin is used only when all three states are missing; a button with just a normal
        // picture gets none of it. It also turns scale9 on where the layout has set it to false.
        if (texture(d, "normal").empty() && texture(d, "pressed").empty() && texture(d, "disabled").empty()) {
            // A button the layout gives no picture wears the house skin, stretched to its size.
            w->setScale9Enabled(true);
            w->loadTextureNormal(kDefaultButtonNormal, TextureResType::LOCAL);
            w->loadTexturePressed(kDefaultButtonPressed, TextureResType::LOCAL);
            w->loadTextureDisabled(kDefaultButtonDisabled, TextureResType::LOCAL);
        }
        if (auto f = prop(d, "titleFont")) w->setTitleFontName(f->get<std::string>());
        // Set even when absent, to 20, while the font name, colour and title keep the widget's
        // defaults if not given.
        w->setTitleFontSize(num(d, "titleFontSize").value_or(20));
        if (auto c = color(d, "titleColor")) w->setTitleColor(*c);
        if (auto t = prop(d, "title")) w->setTitleText(t->get<std::string>());
        if (auto b = flag(d, "pressZoom")) w->setPressZoomEnabled(*b);
        if (auto z = num(d, "zoomScale")) w->setZoomScale(*z);
        return w;
    }
    if (k == "ImageView") {
        auto w = ImageView::create();
        if (auto b = flag(d, "scale9")) w->setScale9Enabled(*b);
        if (auto r = rect(d, "capInsets")) w->setCapInsets(*r);
        TextureRef t = texture(d, "texture");
        // An absent texture makes no load call at all, so the widget stays as created.
        if (t.source == TextureRef::Source::Any) w->loadTextureAny(t.name);
        else if (!t.empty())
            w->loadTexture(t.name, t.source == TextureRef::Source::Frame ? TextureResType::PLIST : TextureResType::LOCAL);
        if (auto b = flag(d, "grey")) w->setGrey(*b);
        return w;
    }
    if (k == "Text") {
        auto w = Text::create();
        if (auto f = prop(d, "font")) w->setFontName(f->get<std::string>());
        w->setFontSize(num(d, "fontSize").value_or(20));
        if (auto c = color(d, "textColor")) w->setTextColor(*c);
        // The colour switches the outline on: outlineSize alone has no effect, and a colour alone
        // gives a width of 1.
        if (auto c = color(d, "outlineColor"))
            w->enableOutline(Color4B(*c, 255), outlineSizeOf(num(d, "outlineSize").value_or(1)));
        // Both alignments are set in any case, so a layout that names none gets left and top
        // whatever the widget's defaults are.
        std::string h = str(d, "hAlign", "left"), v = str(d, "vAlign", "top");
        w->setTextHorizontalAlignment(h == "center" ? TextHAlignment::CENTER
                                      : h == "right" ? TextHAlignment::RIGHT
                                                     : TextHAlignment::LEFT);
        w->setTextVerticalAlignment(v == "center" ? TextVAlignment::CENTER
                                    : v == "bottom" ? TextVAlignment::BOTTOM
                                                    : TextVAlignment::TOP);
        if (auto a = size(d, "area")) w->setTextAreaSize(*a);
        w->setString(str(d, "text"));
        return w;
    }
    if (k == "TextField") {
        auto w = TextField::create();
        if (auto f = prop(d, "font")) w->setFontName(f->get<std::string>());
        w->setFontSize(num(d, "fontSize").value_or(20));
        if (auto c = color(d, "textColor")) w->setTextColor(*c);
        if (auto c = color(d, "placeholderColor")) w->setPlaceHolderColor(*c);
        // The cast cuts a fraction: 10.9 gives 10.
        if (auto m = num(d, "maxLength")) w->setMaxLength(int(*m));
        if (auto b = flag(d, "password")) w->setPasswordEnabled(*b);
        if (auto p = prop(d, "passwordChar")) w->setPasswordStyleText(p->get<std::string>());
        w->setPlaceHolder(str(d, "placeholder"));
        w->setString(str(d, "text"));
        return w;
    }
    if (k == "CheckBox") {
        auto w = CheckBox::create();
        // The pictures go straight into the slots the widget exposes, so refreshSize has to follow
        // the last of them. A size given in the layout is set later, in build, and replaces the
        // result.
        loadInto(w->backgroundPicture(), texture(d, "background"));
        loadInto(w->backgroundSelectedPicture(), texture(d, "backgroundSelected"));
        loadInto(w->backgroundDisabledPicture(), texture(d, "backgroundDisabled"));
        loadInto(w->crossPicture(), texture(d, "cross"));
        loadInto(w->crossDisabledPicture(), texture(d, "crossDisabled"));
        w->refreshSize();
        if (auto b = flag(d, "selected")) w->setSelected(*b);
        return w;
    }
    if (k == "Slider") {
        auto w = Slider::create();
        loadInto(w->barPicture(), texture(d, "bar"));
        loadInto(w->progressPicture(), texture(d, "progressBar"));
        loadInto(w->ballPicture(), texture(d, "ball"));
        loadInto(w->ballPressedPicture(), texture(d, "ballPressed"));
        loadInto(w->ballDisabledPicture(), texture(d, "ballDisabled"));
        // Called after all five slots are filled, for the same reason as in the check box.
        w->refreshSize();
        if (auto p = num(d, "percent")) w->setPercent(*p);
        return w;
    }
    if (k == "LoadingBar") {
        auto w = LoadingBar::create();
        if (auto b = flag(d, "scale9")) w->setScale9Enabled(*b);
        if (auto r = rect(d, "capInsets")) w->setCapInsets(*r);
        TextureRef t = texture(d, "texture");
        if (t.source == TextureRef::Source::Any) w->loadTextureAny(t.name);
        else if (!t.empty())
            w->loadTexture(t.name, t.source == TextureRef::Source::Frame ? TextureResType::PLIST : TextureResType::LOCAL);
        // Any value but "right", an absent one included, gives left.
        w->setDirection(str(d, "direction") == "right" ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT);
        if (auto p = num(d, "percent")) w->setPercent(*p);
        return w;
    }
    if (k == "RichText") {
        auto w = RichText::create();
        if (auto f = prop(d, "fontFace")) w->setFontFace(f->get<std::string>());
        if (auto s = num(d, "fontSize")) w->setFontSize(*s);
        if (auto c = color(d, "fontColor")) w->setFontColor(*c);
        if (auto g = num(d, "lineGap")) w->setLineGap(*g);
        std::string a = str(d, "align", "left");
        w->setHorizontalAlignment(a == "center" ? richtext::HAlign::Center
                                  : a == "right" ? richtext::HAlign::Right
                                                 : richtext::HAlign::Left);
        // The size serves as the text box here and is not set as a content size in build. A
        // separate width replaces its width: size 300 by 80 with width 200 gives a box of 200 by
        // 80. Without a positive width, size adaptation is turned on.
        Size box = d.size.value_or(Size{});
        if (auto wd = num(d, "width")) box.width = *wd;
        w->setBoxSize(box);
        w->setSizeAdaptation(box.width <= 0);
        w->setString(str(d, "markup"));
        return w;
    }
    // A kind not handled above. build passes the null on.
    return nullptr;
}

// Recurses once per nesting level of the layout. The widget is complete in its own properties
// before the first child is built.
WidgetPtr build(const WidgetDesc& d) {
    WidgetPtr w = make(d);
    if (!w) return nullptr;
    w->setName(d.name);
    if (d.tag) w->setTag(*d.tag);
    if (d.anchor) w->setAnchorPoint(*d.anchor);
    // Comes after make, so the layout's size replaces one that loading pictures may have set.
    // RichText has already used its size as the box.
    if (d.size && d.kind != "RichText") w->setContentSize(*d.size);
    w->setPosition(d.position);
    w->setScaleX(d.scaleX);
    w->setScaleY(d.scaleY);
    w->setRotation(d.rotation);
    w->setVisible(d.visible);
    w->setOpacity(d.opacity);
    w->setColor(d.color);
    w->setLocalZOrder(d.zOrder);
    // These four are optional because the defaults can differ between kinds; a silent layout must
    // not overwrite them.
    if (d.touchEnabled) w->setTouchEnabled(*d.touchEnabled);
    if (d.swallowTouches) w->setSwallowTouches(*d.swallowTouches);
    if (d.enabled) w->setEnabled(*d.enabled);
    if (d.bright) w->setBright(*d.bright);
    for (const WidgetDesc& cd : d.children) {
        WidgetPtr c = build(cd);
        // A child that cannot be made is left out with everything below it, and its siblings are
        // still added.
        if (!c) continue;
        // A ListView is a ScrollView too, so it must be tested first; otherwise its items would go
        // in as ordinary children and not as list items.
        if (auto* lv = dynamic_cast<ListView*>(w.get())) lv->pushBackCustomItem(c);
        else if (auto* pv = dynamic_cast<PageView*>(w.get())) pv->addPage(c);
        else if (auto* sv = dynamic_cast<ScrollView*>(w.get())) sv->addChild(c, cd.zOrder);
        else w->addChild(c, cd.zOrder);
    }
    // The inner size is applied after the children are in, and to scroll views only; for a list or
    // page view the key is not read.
    if (auto* sv = dynamic_cast<ScrollView*>(w.get()); sv && !dynamic_cast<ListView*>(sv) && !dynamic_cast<PageView*>(sv))
        if (auto s = size(d, "innerSize")) sv->setInnerContainerSize(*s);
    return w;
}

}  // namespace

std::string layoutFileFor(std::string_view request) {
    std::string name(request);
    constexpr std::string_view kOld = ".csb";
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot counts as an extension only after the last slash. "ui.v2/main" therefore becomes
    // "ui.v2/main.json", "main.csb" becomes "main.json", and a name with any other extension stays
    // as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        if (std::string_view(name).substr(dot) == kOld) name = name.substr(0, dot) + ".json";
    } else {
        name += ".json";
    }
    std::string found = platform::fileUtils().fullPathForFilename(name);
    // The second lookup runs only when the first finds nothing. The result can still be empty,
    // which cachedDesc treats as a missing file.
    if (found.empty()) found = resolveAsset(name);
    return found;
}

namespace {

// Checked descriptions by file, kept while the file is unchanged (same time stamp and size), so
// opening a screen again costs only building its widgets.
struct CachedDesc {
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    // Shared, so a build in progress keeps its description even if the entry is replaced or the
    // cache is cleared meanwhile.
    std::shared_ptr<const WidgetDesc> desc;
};

// Created at first use. The map has no lock, so loading and clearing must not run at the same time
// on different threads.
std::unordered_map<std::string, CachedDesc>& descCache() {
    static std::unordered_map<std::string, CachedDesc> cache;
    return cache;
}

// The key is the resolved path, not the request, so "main" and "main.csb" share one entry. A null
// result has already been reported on the console.
std::shared_ptr<const WidgetDesc> cachedDesc(std::string_view request) {
    std::string path = layoutFileFor(request);
    if (path.empty()) {
        platform::log("layout {}: no such layout file", request);
        return nullptr;
    }
    std::error_code ec;
    // With an error code these calls report failure instead of throwing. The stamp is taken before
    // the file is read, so if the file changes in between, the entry carries the older stamp and
    // the next request normally reads it again.
    auto time = std::filesystem::last_write_time(path, ec);
    uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
    auto& cache = descCache();
    // Without a time and a size there is nothing to compare, so the cache is passed over here and
    // below, and the file is read on each request.
    if (!ec) {
        auto it = cache.find(path);
        if (it != cache.end() && it->second.time == time && it->second.size == size) return it->second.desc;
    }
    auto text = platform::readFile(path);
    if (!text) {
        platform::log("layout {}: cannot read {}", request, path);
        return nullptr;
    }
    auto desc = parseLayout(*text, request);
    if (!desc) {
        // The former description no longer matches the file, so it is dropped. The failure itself
        // is not stored: the next request parses again and reports again.
        cache.erase(path);
        return nullptr;
    }
    auto shared = std::make_shared<const WidgetDesc>(std::move(*desc));
    if (!ec) cache[path] = CachedDesc{time, size, shared};
    return shared;
}

}  // namespace

// Descriptions still held by a running build stay alive through their shared pointers.
void clearLayoutCache() { descCache().clear(); }

// Gives a full copy, children included, so the caller can change it without altering the cached
// one.
std::optional<WidgetDesc> loadLayoutDesc(std::string_view request) {
    auto d = cachedDesc(request);
    if (!d) return std::nullopt;
    return *d;
}

// For a description the caller already has; the cache plays no part. Its props must keep the types
// the parser enforces, because the readers throw on others.
WidgetPtr buildWidget(const WidgetDesc& desc) { return build(desc); }

// Each call builds a new tree from the shared description. Null when the file is missing,
// unreadable or not a valid layout, or when the root's kind cannot be made. The local pointer
// keeps the description alive until the build ends.
WidgetPtr LoadWidget(std::string_view request) {
    auto desc = cachedDesc(request);
    if (!desc) return nullptr;
    return build(*desc);
}

}  // namespace engine::layout
