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
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "PanelWorld.h"
#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetProtocol.h"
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
