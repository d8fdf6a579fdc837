#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/display/AssetPaths.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Files.h"
#include "platform/Json.h"

namespace fs = std::filesystem;

namespace {

platform::Json readJson(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return platform::Json::parse(s.str(), nullptr, false);
}

// Every string of a layout that names a picture, wherever it stands.
void pictures(const platform::Json& j, std::set<std::string>& out) {
    if (j.is_object() || j.is_array())
        for (const auto& v : j) pictures(v, out);
    else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.ends_with(".png") || s.ends_with(".jpg")) out.insert(s);
    }
}

// Frame names of every sprite sheet in the images/ folders of the shipped and generated art.
std::set<std::string> sheetFrames() {
    std::set<std::string> frames;
    for (const fs::path& dir : {fs::path("res/images"), fs::path(platform::generatedResPath()) / "images"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (e.path().extension() != ".json") continue;
            auto doc = readJson(e.path());
            if (doc.is_object() && doc.contains("frames") && doc["frames"].is_object())
                for (const auto& [name, f] : doc["frames"].items()) frames.insert(name);
        }
    }
    return frames;
}

}  // namespace

// Each picture every layout names is a shipped or generated file, or a frame of a sheet.
TEST(LayoutArt, EveryPictureOfEveryLayoutResolves) {
    std::set<std::string> names;
    int layouts = 0;
    for (const auto& e : fs::directory_iterator("res/uilayout")) {
        if (e.path().extension() != ".json") continue;
        auto doc = readJson(e.path());
        ASSERT_FALSE(doc.is_discarded()) << e.path();
        pictures(doc, names);
        ++layouts;
    }
    ASSERT_GT(layouts, 10);
    ASSERT_GT(names.size(), 20u);
    const std::set<std::string> frames = sheetFrames();
    std::vector<std::string> missing;
    for (const auto& n : names)
        if (engine::resolveAsset(n).empty() && !frames.count(n)) missing.push_back(n);
    EXPECT_TRUE(missing.empty()) << "unresolved: " << ::testing::PrintToString(missing);
    // A button without pictures wears the house skin.
    for (const char* skin : {engine::layout::kDefaultButtonNormal, engine::layout::kDefaultButtonPressed,
                             engine::layout::kDefaultButtonDisabled})
        EXPECT_FALSE(engine::resolveAsset(skin).empty()) << skin;
}

// The three sheets the loading scene reads before the game screen are generated, each with the
// frames it is read for: the main screen's own, the shared ones, the emoticons.
TEST(LayoutArt, TheSheetsTheLoadingSceneReadsAreThere) {
    const struct {
        const char* sheet;
        const char* frame;
    } cases[] = {{"ui_main", "main_rocker_slot.png"}, {"ui_com", "img_itemBg.png"}, {"ui_emoj", "img_biaoqing24.png"}};
    for (const auto& c : cases) {
        const fs::path base = fs::path(platform::generatedResPath()) / "images" / c.sheet;
        auto doc = readJson(base.string() + ".json");
        ASSERT_TRUE(doc.is_object() && doc.contains("frames")) << c.sheet;
        EXPECT_GE(doc["frames"].size(), 1u) << c.sheet;
        if (c.frame) {
            EXPECT_TRUE(doc["frames"].contains(c.frame)) << c.sheet << " " << c.frame;
        }
        EXPECT_TRUE(fs::is_regular_file(base.string() + ".png")) << c.sheet;
    }
}

// Every skill icon the client names is a picture of its own: no two skills look the same.
TEST(LayoutArt, EverySkillIconIsItsOwn) {
    std::map<std::string, std::string> byPicture;
    int icons = 0;
    for (const auto& e : fs::directory_iterator(fs::path(platform::generatedResPath()) / "skill")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto [it, fresh] = byPicture.emplace(bytes.str(), e.path().filename().string());
        EXPECT_TRUE(fresh) << e.path().filename() << " looks like " << it->second;
        ++icons;
    }
    EXPECT_GE(icons, 90);
}

// The ground tiles and minimaps of every shipped logic map are there.
TEST(LayoutArt, EveryShippedMapHasGroundAndAMinimap) {
    int maps = 0;
    for (const auto& e : fs::directory_iterator("res/map")) {
        if (e.path().extension() != ".map") continue;
        const std::string id = e.path().stem().string();
        EXPECT_FALSE(engine::resolveAsset("map/" + id + "/" + id + "_r1_c1.jpg").empty()) << id;
        ++maps;
    }
    EXPECT_GE(maps, 3);
    for (const char* mini : {"minimap/00001.jpg", "minimap/00002.jpg", "minimap/00003.jpg"})
        EXPECT_FALSE(engine::resolveAsset(mini).empty()) << mini;
}
