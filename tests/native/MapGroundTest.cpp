#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "engine/display/AssetPaths.h"
#include "native/map/LogicMap.h"
#include "native/map/MapGround.h"
#include "platform/Log.h"

using native::LogicMap;
using native::MapGround;

namespace {

// Every ground picture of map "big" resolves to one small image; other maps have none.
class MapGroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() / ("ground_tile_" + std::to_string(::getpid()) + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(IMG_SavePNG(s, file_.c_str()), 0);
        SDL_FreeSurface(s);
        std::string path = file_.string();
        engine::setAssetResolver([this, path](std::string_view name) -> std::string {
            lookups_.insert(std::string(name));
            return name.starts_with("map/big/") ? path : std::string();
        });
    }
    void TearDown() override {
        engine::setAssetResolver(nullptr);
        std::filesystem::remove(file_);
    }
    static std::set<std::string> shown(const MapGround& g) {
        std::set<std::string> out;
        for (const auto& c : g.getChildren())
            out.insert(std::to_string(int(c->getPositionX())) + "," + std::to_string(int(c->getPositionY())));
        return out;
    }
    std::filesystem::path file_;
    std::set<std::string> lookups_;  // names looked up (a picture made is looked up again by its sprite)
};

TEST_F(MapGroundTest, KeepsTheTilesAroundTheViewAndDropsTheRest) {
    // 100 x 60 tiles of 48 x 32: 4800 x 1920 pixels, 10 columns and 4 rows of ground pictures.
    LogicMap map("big", 100, 60, 48, 32);
    MapGround g;
    // The bottom-left screen: rows 2 to 4 from the top (and the one above), columns 1 to 3 (and
    // the one after).
    g.show(&map, engine::Rect(0, 0, 1334, 750));
    EXPECT_EQ(g.tileCount(), 12u);
    EXPECT_TRUE(shown(g).count("0,1408")) << "row 2, column 1: its top-left corner 512 below the map's top";
    EXPECT_TRUE(shown(g).count("1536,384")) << "row 4, column 4";
    EXPECT_FALSE(shown(g).count("0,1920")) << "row 1 is more than a tile above the view";
    // Panning right drops the left columns and adds the new ones.
    g.show(&map, engine::Rect(3400, 0, 1334, 750));
    EXPECT_EQ(g.tileCount(), 15u) << "columns 6 to 10";
    EXPECT_FALSE(shown(g).count("0,1408"));
    EXPECT_TRUE(shown(g).count("4608,1408")) << "column 10 at the map's right edge";
    EXPECT_EQ(MapGround::tileName("big", 2, 10), "map/big/big_r2_c10.jpg");
}

TEST_F(MapGroundTest, AnotherMapReplacesTheGroundAndAMapWithoutPicturesSaysSoOnce) {
    LogicMap big("big", 100, 60, 48, 32), bare("bare", 30, 20, 48, 32);
    MapGround g;
    g.show(&big, engine::Rect(0, 0, 1334, 750));
    ASSERT_GT(g.tileCount(), 0u);
    platform::LogCapture log;
    g.show(&bare, engine::Rect(0, 0, 1334, 750));
    g.show(&bare, engine::Rect(10, 0, 1334, 750));
    EXPECT_EQ(g.tileCount(), 0u);
    EXPECT_EQ(g.getChildrenCount(), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("bare"), std::string::npos);
    g.show(nullptr, engine::Rect(0, 0, 1334, 750));
    EXPECT_EQ(g.tileCount(), 0u);
}

TEST_F(MapGroundTest, LooksPicturesUpOnlyWhenTheViewEntersOtherTiles) {
    // 100 x 60 tiles of 48 x 32: 4800 x 1920 pixels; "bare" is as large but has no pictures.
    LogicMap big("big", 100, 60, 48, 32), bare("bare", 100, 60, 48, 32);
    struct Case {
        const char* what;
        const LogicMap* map;
        engine::Rect next;
        int lookups;
    } cases[] = {
        {"a still camera", &big, {0, 0, 1334, 750}, 0},
        {"a still camera over missing pictures", &bare, {0, 0, 1334, 750}, 0},
        {"a pan inside the same tiles", &bare, {40, 30, 1334, 750}, 0},
        {"a pan into column 5: its three rows", &big, {600, 0, 1334, 750}, 3},
        // Missing names are kept as missing (until the files change): only column 5 is new.
        {"a pan into column 5 of missing pictures: only the new column", &bare, {600, 0, 1334, 750}, 3},
    };
    for (const Case& c : cases) {
        MapGround g;
        g.show(c.map, engine::Rect(0, 0, 1334, 750));
        lookups_.clear();
        g.show(c.map, c.next);
        g.show(c.map, c.next);
        EXPECT_EQ(int(lookups_.size()), c.lookups) << c.what;
    }
}

}  // namespace
