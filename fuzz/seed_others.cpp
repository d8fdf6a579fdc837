// Seeds of the targets other than the network one, each from the project's own builders: the
// screens' data from the test server's script areas, markup from what those areas and the chat
// write, layouts and maps from res/, hot-update records from the update stand-in's builders,
// settings from the stores the client writes.
#include "SeedWriters.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "PanelWorld.h"
#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetProtocol.h"
#include "native/AstarPath.h"
#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"
#include "native/net/ByteArray.h"
#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/web/UpdateStandIn.h"

namespace seeds {
namespace {

class Out {
public:
    explicit Out(std::string dir) : dir_(std::move(dir)) {
        if (dir_.back() != '/') dir_ += '/';
        std::filesystem::create_directories(dir_);
    }
    // Keeps each distinct seed once.
    void add(const std::string& bytes) {
        if (!seen_.insert(bytes).second) return;
        char name[32];
        std::snprintf(name, sizeof name, "seed-%05zu", seen_.size());
        std::ofstream(dir_ + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    size_t count() const { return seen_.size(); }

private:
    std::string dir_;
    std::set<std::string> seen_;
};

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every text inside a JSON value that the screens may show (markup or plain).
void markupIn(const platform::Json& v, std::vector<std::string>& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.size() >= 2) out.push_back(s);
    } else if (v.is_structured()) {
        for (const auto& item : v) markupIn(item, out);
    }
}

std::string screenSeed(size_t screen, const std::string& json) {
    std::string s{static_cast<char>(screen >> 8), static_cast<char>(screen)};
    return s + json;
}

}  // namespace

int writeScreens(const std::string& panelDir, const std::string& markupDir, const std::string& dict) {
    Out panels(panelDir), markup(markupDir);
    std::vector<std::string> screens;
    {
        fuzzpanel::PanelWorld probe;
        screens = probe.screens();
    }
    std::vector<std::string> texts;
    std::vector<platform::Json> values;
    // The screens' data (their tap runs push it) makes the markup seeds and the dictionary.
    visitScreens([&](size_t, const std::string&, const platform::Json& data) {
        markupIn(data, texts);
        if (!dict.empty()) values.push_back(data);
    });
    // The tap runs; a screen none was kept for (nothing to tap) is opened and pushed "{}".
    std::vector<bool> tapped(screens.size());
    tapScreens([&](const std::string& input) {
        if (const auto in = fuzzpanel::Input::parse(input)) tapped[in->screen % screens.size()] = true;
        panels.add(input);
    });
    for (size_t i = 0; i < screens.size(); ++i)
        if (!tapped[i]) panels.add(screenSeed(i, "{}"));
    if (!dict.empty() && !writeJsonDict(dict, "fuzz/dict/json.dict", values)) return 1;
    for (const std::string& text : texts) markup.add(text);
    // What the chat itself writes from typed text.
    for (const char* typed : {"你好 ##屠龙刀## 来", "<b>x</b> & 'y'", "[龙门] 招人"})
        markup.add(ChatMarkup::playerLine(typed)), markup.add(ChatMarkup::escape(typed));
    std::printf("seed_corpus: %zu panel seeds for %zu screens, %zu markup seeds\n", panels.count(), screens.size(),
                markup.count());
    return panels.count() > screens.size() && markup.count() > 3 ? 0 : 1;
}

int writeLayout(const std::string& dir, const std::string& layouts) {
    Out out(dir);
    for (const auto& e : std::filesystem::directory_iterator(layouts))
        if (e.path().extension() == ".json") out.add(readAll(e.path()));
    std::printf("seed_corpus: %zu layout seeds\n", out.count());
    return out.count() ? 0 : 1;
}

// A spiral of walls one tile apart, each with a gap at alternate corners: the walk from the rim to
// the middle runs round every ring (costs far beyond the search's ring of keys), and tiles either
// side of a wall lie far apart by walking (blocks whose landmark distances need wide entries).
std::unique_ptr<native::LogicMap> spiral(int side) {
    auto made = std::make_unique<native::LogicMap>("spiral", side, side, 48, 32);
    native::LogicMap& map = *made;
    for (int r = 1; 2 * r < side / 2; ++r) {
        const int lo = 2 * r, hi = side - 1 - 2 * r;
        for (int i = lo - 1; i <= hi + 1; ++i) {
            map.setLogicBlock(i, lo - 1, true), map.setLogicBlock(i, hi + 1, true);
            map.setLogicBlock(lo - 1, i, true), map.setLogicBlock(hi + 1, i, true);
        }
        // The gap: top left on odd rings, bottom right on even ones.
        if (r % 2) map.setLogicBlock(lo, lo - 1, false);
        else map.setLogicBlock(hi, hi + 1, false);
    }
    return made;
}

// The map part of a file (the trailer's first word is its length).
std::vector<uint8_t> mapPart(const native::LogicMap& map) {
    std::vector<uint8_t> bytes = native::mapfile::encode(map);
    size_t base = 0;
    for (size_t i = 0; i < 4; ++i) base |= size_t(bytes[bytes.size() - 8 + i]) << (8 * i);
    bytes.resize(base);
    return bytes;
}

// The file a version 1 writer made: the map part with version 1, then the FNV-1a of it.
std::string versionOne(const native::LogicMap& map) {
    std::vector<uint8_t> bytes = mapPart(map);
    bytes[4] = 1, bytes[5] = 0;
    const uint32_t check = native::mapfile::check32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(check >> (8 * i)));
    return std::string(bytes.begin(), bytes.end());
}

// The file the writer before the present path section made ("PATH"): its payload's landmark bytes
// per block, per tile slot, per landmark, then the present trailer.
std::string olderPathSection(const native::LogicMap& map) {
    const native::PathTables& t = *map.pathTables();
    std::vector<uint8_t> bytes = mapPart(map);
    const uint32_t base = uint32_t(bytes.size()), baseCheck = native::mapfile::check32(bytes);
    std::vector<uint8_t> payload;
    const auto u32 = [&payload](uint32_t v) {
        for (int i = 0; i < 4; ++i) payload.push_back(uint8_t(v >> (8 * i)));
    };
    payload = {uint8_t(t.width), uint8_t(t.width >> 8), uint8_t(t.height), uint8_t(t.height >> 8), uint8_t(t.landmarks)};
    u32(uint32_t(t.mixedRegions.size() / 64));
    u32(uint32_t(t.wide.size() / 64));
    for (uint32_t v : t.blockRegion) u32(v);
    for (int32_t v : t.mixedRegions) u32(uint32_t(v));
    for (uint32_t v : t.landmarkBase) u32(v);
    const size_t l = size_t(t.landmarks);
    for (size_t b = 0; b < t.blockRegion.size(); ++b)
        for (size_t slot = 0; slot < 64; ++slot)
            for (size_t k = 0; k < l; ++k) payload.push_back(t.landmarkOffset[(b * l + k) * 64 + slot]);
    for (uint32_t v : t.wide) u32(v);
    const uint64_t check = native::mapfile::check64(payload);
    std::vector<uint8_t> section = {'P', 'A', 'T', 'H'};
    for (int i = 0; i < 4; ++i) section.push_back(uint8_t(payload.size() >> (8 * i)));
    section.insert(section.end(), payload.begin(), payload.end());
    for (int i = 0; i < 8; ++i) section.push_back(uint8_t(check >> (8 * i)));
    bytes.insert(bytes.end(), section.begin(), section.end());
    for (uint32_t v : {base, baseCheck})
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return std::string(bytes.begin(), bytes.end());
}

int writeMap(const std::string& dir, const std::string& maps) {
    Out out(dir);
    for (const auto& e : std::filesystem::directory_iterator(maps))
        if (e.path().extension() == ".map") out.add(readAll(e.path()));
    const auto add = [&out](const native::LogicMap& map) {
        const std::vector<uint8_t> bytes = native::mapfile::encode(map);
        out.add(std::string(bytes.begin(), bytes.end()));
    };
    // A small map with blocks and an exit, without and with its path tables.
    native::LogicMap map("seed", 24, 16, 64, 32);
    for (int x = 4; x < 20; ++x) map.setLogicBlock(x, 8, true);
    map.addGate({2, 2, "novice", "新手村", 10, 10, 1});
    add(map);
    map.buildPathTables();
    add(map);
    // A maze of walls with gaps, without tables: the target builds them.
    native::LogicMap maze("maze", 32, 24, 64, 32);
    for (int wall = 6; wall < 32; wall += 6)
        for (int y = 0; y < 24; ++y)
            if ((y + wall) % 11 > 1) maze.setLogicBlock(wall, y, true);
    for (int x = 0; x < 30; ++x) maze.setLogicBlock(x, 12, x % 8 != 3);
    add(maze);
    // The spiral with its tables (long walks, wide entries), and a small one the target builds.
    const auto rings = spiral(48);
    rings->buildPathTables();
    add(*rings);
    add(*spiral(30));
    // Islands: four walled rooms and the ground round them, of a size off the 8-tile blocks
    // (blocks of two regions and part blocks at the edges), with its tables.
    native::LogicMap islands("islands", 61, 37, 48, 32);
    for (const auto& [x0, y0] : {std::pair{3, 3}, std::pair{40, 4}, std::pair{5, 22}, std::pair{44, 24}})
        for (int i = 0; i < 11; ++i)
            for (int edge : {0, 10}) islands.setLogicBlock(x0 + i, y0 + edge, true), islands.setLogicBlock(x0 + edge, y0 + i, true);
    islands.addGate({60, 36, "novice", "新手村", 1, 1, 2});
    islands.buildPathTables();
    add(islands);
    // The older layouts the reader still takes: a version 1 file and a file of the "PATH" section.
    out.add(versionOne(map));
    out.add(olderPathSection(map));
    std::printf("seed_corpus: %zu map seeds\n", out.count());
    return out.count() > 1 ? 0 : 1;
}

int writeUpdate(const std::string& dir) {
    using Stand = testserver::UpdateStandIn;
    Out out(dir);
    const std::map<std::string, Stand::Asset> assets = {
        {"res/a.png", Stand::Asset("picture")},
        {"pkg/base.zip", Stand::Asset(Stand::zip({{"a.txt", "A"}, {"sub/b.txt", "BB"}}), true)},
    };
    out.add('\0' + Stand::manifest("1.0.1", false, assets));
    out.add('\0' + Stand::manifest("1.0.2", true, {}));
    out.add(std::string("\0{\"version\":\"1.0.2\"}", 20));
    for (const auto& entries : std::vector<std::vector<std::pair<std::string, std::string>>>{
             {{"a.txt", "A"}, {"sub/b.txt", "BB"}}, {{"dir/", ""}, {"dir/c.bin", std::string(300, 'c')}}}) {
        const std::string zip = Stand::zip(entries);
        out.add('\1' + zip);
        out.add('\3' + zip);
    }
    std::printf("seed_corpus: %zu update seeds\n", out.count());
    return 0;
}

int writeSettings(const std::string& dir) {
    Out out(dir);
    const std::string scratch = std::filesystem::temp_directory_path() / ("seed_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string path = scratch + "/preferences.db";
    {
        platform::KeyValueStore store(path);
        store.setString("account", "looker");
        store.setInt("LastServerId", 3);
        store.setBool("MusicOn", true);
        store.setDouble("LastLoginTime", 1.5e9);
        store.flush();
    }
    out.add('\0' + readAll(path));
    // The settings record as the per-role settings write it.
    platform::setUserDefaultPath(":memory:");
    {
        UserConfig config;
        config.setConf("AutoDrugHp", 45);
        config.save();
    }
    const std::string stored = platform::userDefault().getString(UserConfig::kDeviceKey);
    out.add('\1' + stored);
    if (auto text = platform::base64Decode(stored)) out.add('\3' + *text);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::printf("seed_corpus: %zu settings seeds\n", out.count());
    return out.count() >= 2 ? 0 : 1;
}

}  // namespace seeds
