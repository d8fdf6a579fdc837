/*
 * Reads text glyph descriptions into BitmapFont objects and shares them by requested name. get
 * looks in the cache, resolves the name, parses the file line by line, checks that the essentials
 * arrived, then asks TextureCache for the page image. A font enters the cache only once complete,
 * so a failed name is looked up again on the next call, while its log line appears once.
 */
#include "engine/display/BitmapFont.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/display/AssetPaths.h"
#include "engine/display/TextureCache.h"
#include "platform/Log.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<BitmapFont>>& cache() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
    return fonts;
}
std::set<std::string>& failed() {
    static std::set<std::string> names;
    return names;
}

// Value of key=... in a description line; quoted values lose their quotes.
bool field(std::string_view line, std::string_view key, std::string& out) {
    // A hit counts only at the line start or after a blank, and with "=" right behind it: "id" is
    // not taken from "width=8", nor "x" from "xoffset=2".
    size_t pos = 0;
    while ((pos = line.find(key, pos)) != std::string_view::npos) {
        bool start = pos == 0 || line[pos - 1] == ' ' || line[pos - 1] == '\t';
        size_t eq = pos + key.size();
        if (start && eq < line.size() && line[eq] == '=') {
            size_t v = eq + 1;
            if (v < line.size() && line[v] == '"') {
                size_t end = line.find('"', v + 1);
                if (end == std::string_view::npos) return false;
                out.assign(line.substr(v + 1, end - v - 1));
            } else {
                // The file is opened in binary mode, so a carriage return may still end the line
                // and must not join the value.
                size_t end = line.find_first_of(" \t\r", v);
                out.assign(line.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v));
            }
            return true;
        }
        pos = eq;
    }
    return false;
}

// Reads the leading integer only, so "12.5" gives 12; on failure out keeps its value.
bool number(std::string_view line, std::string_view key, float& out) {
    std::string v;
    if (!field(line, key, v)) return false;
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc()) return false;
    out = float(n);
    return true;
}
}  // namespace

void BitmapFont::clearCache() {
    cache().clear();
    failed().clear();
}

std::shared_ptr<BitmapFont> BitmapFont::get(const std::string& file) {
    if (auto it = cache().find(file); it != cache().end()) return it->second;
    auto fail = [&](const std::string& why) -> std::shared_ptr<BitmapFont> {
        if (failed().insert(file).second) platform::log("bitmap font: {} {}", file, why);
        return nullptr;
    };
    std::string path = resolveAsset(file);
    if (path.empty()) return fail("not found");
    std::ifstream in(path, std::ios::binary);
    auto font = std::make_shared<BitmapFont>();
    font->file_ = file;
    std::string line, page;
    bool common = false;
    while (std::getline(in, line)) {
        std::string_view l(line);
        if (l.starts_with("common ")) {
            common = number(l, "lineHeight", font->lineHeight_);
            number(l, "base", font->base_);
        } else if (l.starts_with("page ")) {
            float id = 0;
            if (number(l, "id", id) && id == 0) field(l, "file", page);
        } else if (l.starts_with("char ")) {
            // Every Unicode code point fits a float exactly (0x10FFFF is below 2^24), so the id
            // survives the conversion.
            float id, x, y, w, h, xo, yo, xa;
            // A line that lacks a value or has a negative id or size is dropped alone; offsets may
            // be negative, and a repeated id overwrites.
            if (!(number(l, "id", id) && number(l, "x", x) && number(l, "y", y) && number(l, "width", w) &&
                  number(l, "height", h) && number(l, "xoffset", xo) && number(l, "yoffset", yo) &&
                  number(l, "xadvance", xa)) || id < 0 || w < 0 || h < 0)
                continue;
            font->glyphs_[char32_t(id)] = Glyph{{x, y, w, h}, xo, yo, xa};
        }
    }
    if (!common || font->lineHeight_ <= 0 || page.empty() || font->glyphs_.empty())
        return fail("is malformed (needs a common line, page 0 and chars)");
    // The page is named relative to the description: page "a.png" in "fonts/a.fnt" loads
    // "fonts/a.png".
    auto dir = std::filesystem::path(file).parent_path();
    font->texture_ = TextureCache::instance().addImage(dir.empty() ? page : (dir / page).generic_string());
    cache()[file] = font;
    return font;
}

const BitmapFont::Glyph* BitmapFont::glyph(char32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// An unknown character measures 0, matching Label, which skips it without moving the pen.
float BitmapFont::advance(char32_t cp) const {
    const Glyph* g = glyph(cp);
    return g ? g->xAdvance : 0;
}

}  // namespace engine
