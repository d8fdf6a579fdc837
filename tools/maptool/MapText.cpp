/*
 * Turns the hand-written text of a logic map into a LogicMap. parseText goes through the text
 * once, collecting the settings, switches, gates and rows, and builds the map only when the rows
 * have given its size. Words and rows are views into the caller's text, not copies, so that text
 * must stay alive during the call. The first error ends the parse with null.
 */
#include "maptool/MapText.h"

#include <charconv>
#include <vector>

#include "native/map/MapFormat.h"

namespace maptool {

using namespace native;
using namespace native::mapfile;

namespace {

// A name's place in this table is its switch id, so the order must follow the ids.
constexpr const char* kSwitchNames[map_count] = {
    "map_runplayer", "map_runmonster", "map_pkprohibit", "map_pkallow",   "map_autoalive",
    "map_nointeract", "map_lockaction", "map_wanderfight", "map_fightstate",
};

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a number: "-3" passes, "12x" and "+5" do not. After a failure v may still
// have changed, as "12x" leaves 12 in it.
bool toInt(std::string_view s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Dropping '\r' lets files with Windows line ends parse. Leading blanks stay, since in a row they
// are free tiles.
std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Names are tried first, then a plain index from 0 to map_count - 1.
int switchByName(std::string_view name) {
    for (int i = 0; i < map_count; ++i)
        if (name == kSwitchNames[i]) return i;
    int v;
    if (toInt(name, v) && v >= 0 && v < map_count) return v;
    return -1;
}

std::unique_ptr<LogicMap> parseText(std::string_view text, std::string mapId, std::string* error) {
    std::string name;
    int tileW = 48, tileH = 32;
    std::vector<std::pair<int, int>> switches;
    std::vector<MapGate> gates;
    std::vector<std::string_view> rows;
    bool inRows = false;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> std::unique_ptr<LogicMap> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    size_t pos = 0;
    // With `<=` a text ending in a newline yields one more, empty line, which is skipped; `end +
    // 1` then passes the size and ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimEnd(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // After "rows" there are no keys or comments any more: a leading '#' is now a blocked
        // tile. Empty lines add no row.
        if (inRows) {
            if (!line.empty()) rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        auto w = words(line);
        if (w.empty()) continue;
        if (w[0] == "rows") {
            inRows = true;
        } else if (w[0] == "name") {
            // The rest of the line is taken rather than one word, so a display name may contain
            // spaces.
            name = std::string(line.substr(line.find("name") + 4));
            while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(name.begin());
        } else if (w[0] == "tile") {
            if (w.size() != 3 || !toInt(w[1], tileW) || !toInt(w[2], tileH) || tileW < 1 || tileH < 1 ||
                tileW > kMaxTileSide || tileH > kMaxTileSide)
                return fail("tile needs a width and a height in pixels");
        } else if (w[0] == "switch") {
            // A wrong word count gives -1, and the test of id below then returns before w[2] is
            // read.
            int id = w.size() == 3 ? switchByName(w[1]) : -1;
            int v;
            if (id < 0 || !toInt(w[2], v)) return fail("switch needs a known switch and a value");
            switches.push_back({id, v});
        } else if (w[0] == "gate") {
            MapGate g;
            // The count is tested first, so the indexes up to w[5] exist when they are read.
            if (w.size() < 6 || !toInt(w[1], g.x) || !toInt(w[2], g.y) || !toInt(w[4], g.targetX) ||
                !toInt(w[5], g.targetY) || !isSafeMapId(w[3]))
                return fail("gate needs x y target-map target-x target-y");
            g.targetMap = std::string(w[3]);
            if (w.size() > 6 && !toInt(w[6], g.size)) return fail("gate size must be a number");
            if (w.size() > 7) g.targetName = std::string(w[7]);
            gates.push_back(std::move(g));
        } else {
            return fail("unknown key \"" + std::string(w[0]) + "\"");
        }
    }
    if (rows.empty()) return fail("no rows");
    // The first row sets the width that the others must match. It is at least 1, as empty lines
    // were left out.
    size_t width = rows[0].size();
    if (width > size_t(kMaxSide) || rows.size() > size_t(kMaxSide)) return fail("map too large");
    for (size_t y = 0; y < rows.size(); ++y)
        if (rows[y].size() != width) return fail("row " + std::to_string(y) + " differs in length");
    auto map = std::make_unique<LogicMap>(std::move(mapId), int(width), int(rows.size()), tileW, tileH);
    map->setName(name);
    for (auto [id, v] : switches) map->setSwitch(id, v);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < width; ++x)
            if (rows[y][x] == '#') map->setLogicBlock(int(x), int(y), true);
    // Gates can stand above the rows, so their positions can be checked only now that the size is
    // known. Targets must fit 16 unsigned bits: 65535 passes, 65536 fails.
    for (auto& g : gates) {
        if (!map->contains(g.x, g.y)) return fail("gate outside the map");
        if (g.targetX < 0 || g.targetY < 0 || g.targetX > 0xFFFF || g.targetY > 0xFFFF) return fail("gate target out of range");
        map->addGate(std::move(g));
    }
    return map;
}

}  // namespace maptool
