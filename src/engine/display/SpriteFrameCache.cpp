/*
 * Turns JSON sheets into frames kept by name, and finds a substitute picture for a name no sheet
 * supplied. A sheet's key leads to its file, its image comes from the texture cache, and each
 * accepted entry becomes a frame in frames_, while sheets_ remembers which names the sheet gave.
 * That list drives both reloading after frames were dropped and removing a sheet as a whole.
 * Storing a real frame erases the placeholder of the same name.
 */
#include "engine/display/SpriteFrameCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/display/AssetPaths.h"
#include "engine/display/TextureCache.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace engine {

namespace {
// sheets_ and reportedSheets_ are both keyed by this form, so "images/bag.png" and "images/bag"
// reach the same entry, "images/bag.json".
std::string sheetKey(const std::string& sheet) {
    std::filesystem::path p(sheet);
    p.replace_extension(".json");
    return p.generic_string();
}

// An absent optional key succeeds and leaves `out` at the caller's default; a present value that
// is not a number fails even when optional.
bool number(const platform::Json& o, const char* key, float& out, bool required) {
    auto it = o.find(key);
    if (it == o.end()) return !required;
    if (!it->is_number()) return false;
    out = it->get<float>();
    return true;
}
}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

// Stays true after single frames were dropped; only removing the sheet or everything clears it.
bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const { return sheets_.count(sheetKey(sheet)) > 0; }

// True means the sheet was read, even if some of its entries were skipped.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    std::string key = sheetKey(sheet);
    // Loaded and whole: a release of unused frames may have dropped some, then it loads again.
    if (auto it = sheets_.find(key); it != sheets_.end()) {
        const auto& names = it->second;
        if (std::all_of(names.begin(), names.end(), [this](const std::string& n) { return frames_.count(n) > 0; }))
            return true;
    }
    std::string path = resolveAsset(key);
    if (path.empty()) {
        if (reportedSheets_.insert(key).second) platform::log("sprite sheet: {} not found", key);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A parse failure comes back as a discarded value, so it is caught by the same check as a
    // wrong structure.
    platform::Json doc = platform::Json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("frames") || !doc["frames"].is_object()) {
        if (reportedSheets_.insert(key).second)
            platform::log("sprite sheet: {} is malformed (expected an object with \"frames\")", key);
        return false;
    }
    std::string image;
    if (auto it = doc.find("image"); it != doc.end() && it->is_string()) {
        image = it->get<std::string>();
        // The image is named relative to the sheet: "bag.png" in "images/bag.json" becomes
        // "images/bag.png".
        auto dir = std::filesystem::path(key).parent_path();
        if (!dir.empty()) image = (dir / image).generic_string();
    } else {
        image = std::filesystem::path(key).replace_extension(".png").generic_string();
    }
    // Not null: a missing image gives a placeholder texture, and the frames are still made.
    auto texture = TextureCache::instance().addImage(image);

    std::vector<std::string> names;
    std::vector<Rect> parts;
    for (auto& [name, f] : doc["frames"].items()) {
        float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, sw = 0, sh = 0;
        bool ok = f.is_object() && number(f, "x", x, true) && number(f, "y", y, true) && number(f, "w", w, true) &&
                  number(f, "h", h, true) && number(f, "offsetX", ox, false) && number(f, "offsetY", oy, false) &&
                  number(f, "sourceW", sw, false) && number(f, "sourceH", sh, false);
        if (!ok || w <= 0 || h <= 0 || x < 0 || y < 0) {
            platform::log("sprite sheet: {} frame \"{}\" is malformed, skipped", key, name);
            continue;
        }
        // A placeholder's size says nothing about the real image, so the bounds are checked only
        // against real art.
        if (!texture->isPlaceholder() && (x + w > texture->pixelsWide() || y + h > texture->pixelsHigh())) {
            platform::log("sprite sheet: {} frame \"{}\" lies outside its {}x{} image, skipped", key, name,
                          texture->pixelsWide(), texture->pixelsHigh());
            continue;
        }
        Rect rect{x, y, w, h};
        // The sheet's coordinates mean nothing on a placeholder, so every frame shows all of it;
        // the original size below still comes from the sheet, which keeps layouts unchanged.
        if (texture->isPlaceholder()) rect = {0, 0, float(texture->pixelsWide()), float(texture->pixelsHigh())};
        auto frame = std::make_shared<SpriteFrame>(name, texture, rect, Vec2{ox, oy}, Size{sw > 0 ? sw : w, sh > 0 ? sh : h});
        frames_[name] = frame;
        placeholders_.erase(name);
        names.push_back(name);
        parts.push_back(rect);
    }
    if (!texture->isPlaceholder()) texture->setParts(std::move(parts));
    sheets_[key] = std::move(names);
    // Forgetting the report lets a later failure of this sheet be logged again.
    reportedSheets_.erase(key);
    return true;
}

void SpriteFrameCache::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name) {
    if (!frame) return;
    frames_[name] = std::move(frame);
    placeholders_.erase(name);
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// Does not return null. The order matters: loaded frame, then image file, then the remembered
// placeholder, which is what limits the log to one line per name.
std::shared_ptr<SpriteFrame> SpriteFrameCache::frameOrPlaceholder(const std::string& name) {
    if (auto f = getSpriteFrameByName(name)) return f;
    // No loaded sheet has it: an image file of that name (the generated art) stands in, so a
    // screen shown before its sheet is loaded still looks right. It is not kept as a frame, so
    // the sheet's own frame wins once the sheet is loaded.
    if (!name.empty() && !resolveAsset(name).empty()) {
        auto t = TextureCache::instance().addImage(name);
        // The file exists but may not decode; then the frame placeholder below is used instead.
        if (!t->isPlaceholder())
            return std::make_shared<SpriteFrame>(name, t, Rect{0, 0, float(t->pixelsWide()), float(t->pixelsHigh())});
    }
    auto it = placeholders_.find(name);
    if (it != placeholders_.end()) return it->second;
    platform::log("sprite frame: {} not found, drawing a placeholder", name.empty() ? "(no name)" : name);
    auto texture = Texture::makePlaceholder(name);
    Rect r{0, 0, float(texture->pixelsWide()), float(texture->pixelsHigh())};
    auto frame = std::make_shared<SpriteFrame>(name, std::move(texture), r);
    placeholders_[name] = frame;
    return frame;
}

// The name stays in its sheet's list, so the next request for that sheet notices the gap and loads
// it again.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet) {
    auto it = sheets_.find(sheetKey(sheet));
    if (it == sheets_.end()) return;
    std::string image;
    for (const auto& name : it->second) {
        auto f = frames_.find(name);
        if (f == frames_.end()) continue;
        // Read before the erase, which may destroy the frame; the texture's name serves as its key
        // in the texture cache.
        if (image.empty()) image = f->second->texture()->name();
        frames_.erase(f);
    }
    sheets_.erase(it);
    if (!image.empty()) {
        auto t = TextureCache::instance().getTextureForKey(image);
        // Held here, by the cache and by nobody else: unused.
        if (t && t.use_count() == 2) TextureCache::instance().removeTextureForKey(image);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means only this map holds the frame. Placeholders are left alone.
        if (it->second.use_count() == 1) it = frames_.erase(it);
        else ++it;
    }
}

// Frames held elsewhere live on through their shared pointers, and the texture cache is not
// touched.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    sheets_.clear();
    placeholders_.clear();
    reportedSheets_.clear();
}

}  // namespace engine
