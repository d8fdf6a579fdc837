/*
 * Opens TrueType faces through SDL_ttf, measures characters and splits text into lines. Font::get
 * maps a name and size to a cached Font; fonts of one file share a SharedFace, which lends out one
 * of a few TTF_Font handles set to the wanted size and outline. Measuring asks for a handle only
 * when an advance is not cached yet. The caches are plain statics without locks, so calls belong
 * on one thread. A handle from face() is sure to keep its settings only until the next take on
 * that file.
 */
#include "engine/display/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/display/AssetPaths.h"
#include "engine/display/Utf8.h"
#include "engine/display/WrapImpl.h"
#include "platform/Log.h"

namespace engine {

namespace {
std::string& defaultName() {
    static std::string name = "DFYuan.ttf";
    return name;
}

// Keyed by the requested name and the clamped size. Fonts that fell back are kept too, so a
// missing file is not searched for again at that size until clearCache.
std::map<std::pair<std::string, int>, std::shared_ptr<Font>>& cache() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts;
    return fonts;
}

// Names already reported missing, so each costs one console line only.
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

// The static initialiser runs once, so a failed start is remembered and later fonts are estimated
// without another try or log line.
bool ensureTtf() {
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        platform::log("font: text engine failed to start: {}", TTF_GetError());
        return false;
    }();
    return ok;
}

// A bare "x.ttf" is tried as given, then as "fonts/x.ttf"; a name that already has a folder gets
// the first try only.
std::string findFontFile(std::string_view file) {
    std::string path = resolveAsset(file);
    if (path.empty() && file.find('/') == std::string_view::npos)
        path = resolveAsset("fonts/" + std::string(file));
    return path;
}

// The faces open, by file; a face closes with the last font of its file.
std::map<std::string, std::weak_ptr<Font::SharedFace>>& faces() {
    static std::map<std::string, std::weak_ptr<Font::SharedFace>> open;
    return open;
}

void forgetClosedFaces() { std::erase_if(faces(), [](const auto& f) { return f.second.expired(); }); }
}  // namespace

// The faces opened on one file, each set to a size and outline; at most kFacesPerFile of them.
struct Font::SharedFace {
    struct Slot {
        TTF_Font* font = nullptr;
        int size = 0;
        int outline = 0;
        uint64_t used = 0;  // when last taken
    };
    std::string path;
    std::vector<Slot> slots;
    uint64_t clock = 0;
    ~SharedFace() {
        // The static caches may release faces after TTF_Quit, when the handles must no longer be
        // passed to SDL_ttf.
        if (!TTF_WasInit()) return;
        for (Slot& s : slots) TTF_CloseFont(s.font);
    }
    // A face at this size and outline: one set so already, else one opened for it while there is
    // room, else the one taken longest ago set to it.
    TTF_Font* take(int size, int outline);
};

// A slot of the same size is reused even when its outline differs, as only the outline then has to
// change. With four slots at sizes 12, 16, 20 and 24, asking for 30 resizes whichever was taken
// longest ago.
TTF_Font* Font::SharedFace::take(int size, int outline) {
    Slot* best = nullptr;
    for (Slot& s : slots)
        if (s.size == size && (!best || s.outline == outline)) best = &s;
    if (!best && slots.size() < kFacesPerFile) {
        if (TTF_Font* f = TTF_OpenFont(path.c_str(), size)) {
            // Advances are summed one by one, so kerning must be off on every handle, this later
            // one included, or drawn text would not match its measured width.
            TTF_SetFontKerning(f, 0);
            best = &slots.emplace_back(Slot{f, size, 0, 0});
        }
    }
    if (!best) {
        // Reached when the slots are full or opening failed; openFace puts in the first slot, so
        // there is one to choose.
        best = &*std::min_element(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.used < b.used; });
        if (TTF_SetFontSize(best->font, size) != 0)
            platform::log("font: cannot set {} to {} px ({})", path, size, TTF_GetError());
        best->size = size;
    }
    // Each change empties the face's glyph cache, so only changes are made.
    if (best->outline != outline) {
        TTF_SetFontOutline(best->font, outline);
        best->outline = outline;
    }
    best->used = ++clock;
    return best->font;
}

namespace {
// Two names that resolve to one path share a face here, whatever size opened it first; take
// adjusts the size later. Returns null when the file cannot be opened.
std::shared_ptr<Font::SharedFace> openFace(const std::string& path, int size) {
    if (auto it = faces().find(path); it != faces().end())
        if (auto open = it->second.lock()) return open;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) return nullptr;
    TTF_SetFontKerning(f, 0);
    auto face = std::make_shared<Font::SharedFace>();
    face->path = path;
    face->slots.push_back({f, size, 0, 0});
    forgetClosedFaces();
    faces()[path] = face;
    return face;
}
}  // namespace

size_t Font::openFaces() {
    forgetClosedFaces();
    size_t n = 0;
    for (const auto& [path, face] : faces())
        if (auto open = face.lock()) n += open->slots.size();
    return n;
}

const std::string& Font::defaultFontName() { return defaultName(); }
void Font::setDefaultFontName(std::string name) { defaultName() = std::move(name); }
const char* Font::fallbackFontPath() { return "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"; }

void Font::clearCache() {
    cache().clear();
    reported().clear();
}

std::shared_ptr<Font> Font::get(std::string_view file, int size) {
    if (file.empty()) file = defaultName();
    size = std::clamp(size, 1, 512);
    auto key = std::make_pair(std::string(file), size);
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;

    std::shared_ptr<SharedFace> face;
    std::string path;
    if (ensureTtf()) {
        path = findFontFile(file);
        if (!path.empty()) {
            face = openFace(path, size);
            if (!face && reported().insert(key.first).second)
                platform::log("font: cannot read {} ({}), using {}", path, TTF_GetError(),
                              std::filesystem::path(fallbackFontPath()).filename().string());
        } else if (reported().insert(key.first).second) {
            platform::log("font: {} not found, using {}", file,
                          std::filesystem::path(fallbackFontPath()).filename().string());
        }
        if (!face) {
            path = fallbackFontPath();
            face = openFace(path, size);
            if (!face) {
                // The leading control character keeps this key apart from real file names, so the
                // message is logged once, whichever font was asked for.
                if (reported().insert(std::string(1, char(1)) + "fallback").second)
                    platform::log("font: fallback font {} unreadable ({}), text metrics are estimated",
                                  path, TTF_GetError());
                path.clear();
            }
        }
    }
    auto font = std::shared_ptr<Font>(new Font(key.first, path, size, std::move(face)));
    cache().emplace(std::move(key), font);
    return font;
}

Font::Font(std::string name, std::string path, int size, std::shared_ptr<SharedFace> face)
    : name_(std::move(name)), path_(std::move(path)), size_(size), face_(std::move(face)) {
    // The this-> is needed: the parameter face hides the method and has already been moved from.
    if (TTF_Font* f = this->face()) {
        lineHeight_ = float(TTF_FontLineSkip(f));
        ascent_ = float(TTF_FontAscent(f));
    } else {
        // Estimates for when no face could be opened: size 20 gives line height 25 and ascent 19.
        lineHeight_ = std::round(size_ * 1.25f);
        ascent_ = std::round(size_ * 0.95f);
    }
}

Font::~Font() = default;

TTF_Font* Font::face(int outline) const { return face_ ? face_->take(size_, std::max(0, outline)) : nullptr; }

float Font::advance(char32_t cp) const {
    float* slot = nullptr;
    // The high byte picks the page and the low byte the slot: U+4E2D is slot 0x2D of page 0x4E. -1
    // marks a slot not measured yet, since 0 is a valid advance.
    if (cp < 0x10000) {
        auto& page = pages_[cp >> 8];
        if (!page) {
            page = std::make_unique<std::array<float, 256>>();
            page->fill(-1.0f);
        }
        slot = &(*page)[cp & 0xFF];
        if (*slot >= 0) return *slot;
    } else if (auto it = astral_.find(cp); it != astral_.end()) {
        return it->second;
    }
    float adv;
    if (cp == '\n' || cp == '\r') {
        adv = 0;
    } else if (TTF_Font* f = face()) {
        int minx, maxx, miny, maxy, a = 0;
        if (TTF_GlyphMetrics32(f, uint32_t(cp), &minx, &maxx, &miny, &maxy, &a) != 0) a = 0;
        adv = float(a);
    } else {
        // At size 20 a CJK character counts as 20 wide and any other as 11.
        adv = std::round(isCjk(cp) ? float(size_) : size_ * 0.55f);
    }
    if (slot) *slot = adv;
    else astral_.emplace(cp, adv);
    return adv;
}

float Font::measureLine(std::string_view s) const {
    float w = 0;
    for (size_t pos = 0; pos < s.size();) w += advance(utf8::next(s, pos));
    return w;
}

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||    // radicals, CJK punctuation, kana, ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||    // hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);    // extension planes
}

// wrapAll takes the advance as a function; Label passes its bitmap advances to the same code, so
// line breaks follow the same rules there.
void wrapText(const Font& font, std::string_view text, float maxWidth, std::vector<TextLine>& out) {
    wrap_detail::wrapAll([&font](char32_t c) { return font.advance(c); }, text, maxWidth, out);
}

Size measureText(const Font& font, std::string_view text, float maxWidth, int outline) {
    static std::vector<TextLine> lines;  // one thread; reused so measuring does not allocate
    wrapText(font, text, maxWidth, lines);
    if (lines.empty()) return {0, 0};
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    float o = float(std::max(outline, 0));
    return {w + 2 * o, lines.size() * font.lineHeight() + 2 * o};
}

Size measureText(std::string_view fontFile, int size, std::string_view text, float maxWidth, int outline) {
    return measureText(*Font::get(fontFile, size), text, maxWidth, outline);
}

}  // namespace engine
