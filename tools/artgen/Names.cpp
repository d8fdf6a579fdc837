/*
 * Gathers the pictures to be made, keyed by name, from the layout files and from the manifest
 * text. Both sources go through entry(), so repeated mentions of a name merge into one Request
 * whose flags only ever get added. Call sheetOf only after all layouts are read, because a later
 * layout can still move a frame to the shared sheet. Manifest lines for minimaps are skipped by
 * readManifest and read by manifestMinimaps from the same text.
 */
#include "Names.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace artgen {

namespace {

// The size must exceed the ending's, so a bare ".png" is no picture. The comparison is
// case-sensitive.
bool isPicture(std::string_view s) {
    auto ends = [&](std::string_view e) { return s.size() > e.size() && s.substr(s.size() - e.size()) == e; };
    return ends(".png") || ends(".jpg");
}

Request& entry(Requests& out, const std::string& name) {
    Request& r = out[name];
    r.name = name;
    return r;
}

// A picture value of a layout: {"frame": n}, {"file": n} or a bare n (frame when loaded, else file).
void addPicture(Requests& out, const nlohmann::json& v, const nlohmann::json& widget, bool stretched, bool mainScreen) {
    std::string name;
    bool frame = false, file = false;
    if (v.is_string()) {
        name = v.get<std::string>();
        frame = file = true;
    } else if (v.is_object()) {
        // When an object holds both keys as strings, frame wins and file is ignored.
        if (auto f = v.find("frame"); f != v.end() && f->is_string()) name = f->get<std::string>(), frame = true;
        else if (auto g = v.find("file"); g != v.end() && g->is_string()) name = g->get<std::string>(), file = true;
    }
    if (name.empty() || !isPicture(name)) return;
    Request& r = entry(out, name);
    r.frame = r.frame || frame;
    r.file = r.file || file;
    // Only uses as a frame count towards the choice of sheet. Both flags can end up set, which
    // sheetOf treats as shared.
    if (frame) (mainScreen ? r.mainScreen : r.elsewhere) = true;
    if (r.widget.empty()) r.widget = widget.value("kind", std::string());
    auto size = widget.find("size");
    bool sized = size != widget.end() && size->is_array() && size->size() == 2 && (*size)[0].is_number() &&
                 (*size)[1].is_number();
    // A fixed-size picture keeps the first size given; a stretched one is drawn at its own size.
    if (sized && !stretched && r.width == 0) {
        r.width = (*size)[0].get<int>();
        r.height = (*size)[1].get<int>();
    }
    r.stretched = r.stretched || stretched;
}

// Walks the widget tree depth first. Every property is offered to addPicture, which ignores values
// that name no picture, so no list of picture properties is needed here.
void walkWidget(const nlohmann::json& w, Requests& out, bool mainScreen) {
    if (!w.is_object()) return;
    if (auto props = w.find("props"); props != w.end() && props->is_object()) {
        bool stretched = props->value("scale9", false) || props->value("backgroundScale9", false);
        const std::string kind = w.value("kind", std::string());
        // Bars and sliders stretch their pictures to the widget.
        if (kind == "LoadingBar" || kind == "Slider") stretched = true;
        for (const auto& [key, v] : props->items()) addPicture(out, v, w, stretched || key == "backgroundImage", mainScreen);
    }
    if (auto c = w.find("children"); c != w.end() && c->is_array())
        for (const auto& child : *c) walkWidget(child, out, mainScreen);
}

std::string trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Succeeds only if the whole text is a number: "12x" and "+5" fail. "-3" passes, so callers check
// the range themselves.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// A sheet hint beats the flags. Without one, ui_main takes frames seen on main screens only; a
// frame known just from the manifest has neither flag and goes to ui_com.
std::string sheetOf(const Request& r) {
    if (auto it = r.hints.find("sheet"); it != r.hints.end()) return it->second;
    return r.mainScreen && !r.elsewhere ? "ui_main" : "ui_com";
}

void collectLayouts(const std::filesystem::path& folder, Requests& out, std::vector<std::string>& errors) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    if (ec) errors.push_back(folder.string() + ": " + ec.message());
    // Directory order is unspecified, and the first layout to name a picture decides its size and
    // widget kind, so sorting keeps the result repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Parsing without exceptions turns bad JSON into a discarded value. An unreadable file
        // gives empty text and so ends up in the same error.
        auto doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("root")) {
            errors.push_back(f.filename().string() + ": not a layout");
            continue;
        }
        walkWidget(doc["root"], out, f.filename().string().starts_with("UI_main"));
    }
}

// Expands the first brace group and recurses on the rest: "a{1..2}{x,y}.png" gives a1x, a1y, a2x,
// a2y, each with ".png". An empty result means a malformed pattern; an empty tail yields one empty
// string, so a group may end the pattern.
std::vector<std::string> expandPattern(std::string_view pattern) {
    size_t open = pattern.find('{');
    if (open == std::string_view::npos) {
        if (pattern.find('}') != std::string_view::npos) return {};
        return {std::string(pattern)};
    }
    size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) return {};
    std::string_view inner = pattern.substr(open + 1, close - open - 1);
    std::vector<std::string> alts;
    if (size_t dots = inner.find(".."); dots != std::string_view::npos) {
        std::string_view a = inner.substr(0, dots), b = inner.substr(dots + 2);
        int lo = 0, hi = 0;
        // A range must ascend from 0 or more and hold at most 10000 values.
        if (!parseInt(a, lo) || !parseInt(b, hi) || lo < 0 || hi < lo || hi - lo >= 10000) return {};
        for (int i = lo; i <= hi; ++i) {
            std::string s = std::to_string(i);
            // Numbers are padded to the width of the lower bound as written: {08..10} gives 08,
            // 09, 10.
            if (s.size() < a.size()) s.insert(0, a.size() - s.size(), '0');
            alts.push_back(s);
        }
    } else {
        size_t start = 0;
        while (true) {
            size_t comma = inner.find(',', start);
            // After the last comma the length is huge and substr cuts it at the end. Empty
            // alternatives are kept, so {,_on} also yields the name without a suffix.
            alts.emplace_back(inner.substr(start, comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    std::vector<std::string> rest = expandPattern(pattern.substr(close + 1));
    if (rest.empty()) return {};
    std::vector<std::string> out;
    const std::string head(pattern.substr(0, open));
    for (const auto& a : alts)
        for (const auto& r : rest) out.push_back(head + a + r);
    return out;
}

void readManifest(std::string_view text, Requests& out, std::vector<std::string>& errors) {
    int lineNo = 0;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank lines and comments are skipped, so messages give the true line
        // number.
        ++lineNo;
        std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        auto w = words(line);
        if (w[0] == "minimap") continue;
        bool frame = false, file = false;
        size_t i = 0;
        for (; i < w.size() && (w[i] == "frame" || w[i] == "file"); ++i) (w[i] == "frame" ? frame : file) = true;
        if (i >= w.size() || (!frame && !file)) {
            errors.push_back("manifest line " + std::to_string(lineNo) + ": expected file/frame and a name");
            continue;
        }
        std::vector<std::string> names = expandPattern(w[i]);
        if (names.empty() || !isPicture(names.front())) {
            errors.push_back("manifest line " + std::to_string(lineNo) + ": bad picture pattern " + w[i]);
            continue;
        }
        std::map<std::string, std::string> hints;
        bool ok = true;
        // Hints are checked before any request is touched, so one bad hint drops the whole line.
        // The first '=' splits, so a value may be empty or contain another '='.
        for (size_t k = i + 1; k < w.size(); ++k) {
            size_t eq = w[k].find('=');
            if (eq == std::string::npos || eq == 0) ok = false;
            else hints[w[k].substr(0, eq)] = w[k].substr(eq + 1);
        }
        if (!ok) {
            errors.push_back("manifest line " + std::to_string(lineNo) + ": hints are key=value");
            continue;
        }
        for (const auto& n : names) {
            Request& r = entry(out, n);
            r.frame = r.frame || frame;
            r.file = r.file || file;
            // For the same key, a later line replaces the earlier value.
            for (const auto& [k, v] : hints) r.hints[k] = v;
        }
    }
}

// Lines that are not exactly "minimap", a key and a number from 0 to 99999 are passed over without
// an error; a repeated key keeps its last number.
std::map<std::string, int> manifestMinimaps(std::string_view text) {
    std::map<std::string, int> out;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        auto w = words(raw.substr(0, raw.find('#')));
        int n = 0;
        if (w.size() == 3 && w[0] == "minimap" && parseInt(w[2], n) && n >= 0 && n <= 99999) out[w[1]] = n;
    }
    return out;
}

}  // namespace artgen
