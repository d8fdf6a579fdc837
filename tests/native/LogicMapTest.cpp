#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"
#include "native/map/MapText.h"
#include "platform/Log.h"

namespace {

using namespace native;

const char* kSmall = R"(# comment before the rows
name 测试
tile 40 20
switch map_pkallow 1
switch 8 7
gate 4 0 other 3 9 1 别处
rows
#...#
..#..
.....
)";

TEST(LogicMap, TextFormGivesBlocksSwitchesAndGates) {
    std::string error;
    auto map = mapfile::parseText(kSmall, "small", &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->mapId(), "small");
    EXPECT_EQ(map->name(), "测试");
    EXPECT_EQ(map->LogicWidth(), 5);
    EXPECT_EQ(map->LogicHeight(), 3);
    EXPECT_EQ(map->tileWidth(), 40);
    EXPECT_TRUE(map->getLogicBlock(0, 0));
    EXPECT_FALSE(map->getLogicBlock(1, 0));
    EXPECT_TRUE(map->getLogicBlock(2, 1));
    EXPECT_TRUE(map->getLogicBlock(-1, 0));  // outside counts as blocked
    EXPECT_TRUE(map->getLogicBlock(5, 0));
    EXPECT_EQ(map->getSwitch(map_pkallow), 1);
    EXPECT_EQ(map->getSwitch(map_fightstate), 7);
    EXPECT_EQ(map->getSwitch(map_nointeract), 0);
    EXPECT_EQ(map->getSwitch(99), 0);
    ASSERT_EQ(map->gates().size(), 1u);
    EXPECT_EQ(map->gates()[0].targetName, "别处");
    // Size 1 makes the tiles around the exit tile part of it.
    EXPECT_NE(map->gateAt(3, 1), nullptr);
    EXPECT_EQ(map->gateAt(2, 2), nullptr);
}

TEST(LogicMap, TextFormErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"tile 0 10\nrows\n..\n", "line 1"},
        {"switch nosuch 1\nrows\n..\n", "line 1"},
        {"name x\ngate 1 1 ../etc 0 0\nrows\n..\n", "line 2"},
        {"frob 1\nrows\n..\n", "unknown key"},
        {"rows\n...\n..\n", "differs in length"},
        {"name nothing\n", "no rows"},
        {"gate 9 9 other 0 0\nrows\n..\n", "outside"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(mapfile::parseText(c.text, "m", &error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(LogicMap, BinaryRoundTripAndBrokenFiles) {
    auto map = mapfile::parseText(kSmall, "small");
    ASSERT_TRUE(map);
    auto bytes = mapfile::encode(*map);
    auto back = mapfile::decode(bytes, "small");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->blocks(), map->blocks());
    EXPECT_EQ(back->gates(), map->gates());
    EXPECT_EQ(back->name(), map->name());
    for (int i = 0; i < map_count; ++i) EXPECT_EQ(back->getSwitch(i), map->getSwitch(i));

    std::string error;
    auto flipped = bytes;
    flipped[20] ^= 0x40;
    EXPECT_FALSE(mapfile::decode(flipped, "m", &error));
    EXPECT_EQ(error, "checksum mismatch");
    for (size_t cut : {size_t(0), size_t(3), size_t(9), bytes.size() - 5, bytes.size() - 1}) {
        std::vector<uint8_t> shortBytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(mapfile::decode(shortBytes, "m")) << cut;
    }
}

TEST(LogicMap, LoadRefusesUnsafeIdsAndReportsBrokenFiles) {
    platform::LogCapture log;
    auto dir = std::filesystem::temp_directory_path() / "logicmap_test";
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(mapfile::load(dir.string(), "../secret"));
    EXPECT_TRUE(log.contains("refused map id"));
    EXPECT_FALSE(mapfile::load(dir.string(), "absent"));
    EXPECT_TRUE(log.contains("no logic map"));
    {
        std::ofstream out(dir / "junk.map", std::ios::binary);
        out << "LMAPxxxxxxxxxxxxxxxx";
    }
    EXPECT_FALSE(mapfile::load(dir.string(), "junk"));
    EXPECT_TRUE(log.contains("broken logic map"));
    auto map = mapfile::parseText(kSmall, "good");
    ASSERT_TRUE(mapfile::save(*map, (dir / "good.map").string()));
    auto loaded = mapfile::load(dir.string(), "good");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->blocks(), map->blocks());
    std::filesystem::remove_all(dir);
}

// The shipped maps are what the map tool makes of their text forms.
TEST(LogicMap, ShippedMapsMatchTheirSources) {
    for (const char* id : {"novice", "field", "tiny"}) {
        std::ifstream in(std::string("tools/maptool/maps/") + id + ".txt");
        ASSERT_TRUE(in) << id;
        std::stringstream text;
        text << in.rdbuf();
        auto fromText = mapfile::parseText(text.str(), id);
        ASSERT_TRUE(fromText) << id;
        auto shipped = mapfile::load(mapfile::defaultDir(), id);
        ASSERT_TRUE(shipped) << id;
        EXPECT_EQ(mapfile::encode(*shipped), mapfile::encode(*fromText)) << id;
        // Every exit leads to a shipped map and lands on a free tile there.
        for (const auto& g : shipped->gates()) {
            auto target = mapfile::load(mapfile::defaultDir(), g.targetMap);
            ASSERT_TRUE(target) << g.targetMap;
            EXPECT_FALSE(target->getLogicBlock(g.targetX, g.targetY)) << id << " -> " << g.targetMap;
        }
    }
}

TEST(LogicMap, PixelsAndTilesAgree) {
    LogicMap map("m", 10, 8, 48, 32);
    struct Case {
        int x, y;
    };
    for (Case c : {Case{0, 0}, Case{9, 7}, Case{3, 5}, Case{9, 0}}) {
        TilePos t = map.pixesToLogic(map.tileCenterX(c.x), map.tileCenterY(c.y));
        EXPECT_EQ(t, (TilePos{c.x, c.y}));
    }
    // Tile row 0 is the top of the map, so its pixels are the highest.
    EXPECT_FLOAT_EQ(map.tileCenterY(0), 8 * 32 - 16);
    EXPECT_EQ(map.pixesToLogic(0, 0), (TilePos{0, 7}));
    EXPECT_EQ(map.pixesToLogic(47.9f, 255.9f), (TilePos{0, 0}));
}

TEST(LogicMap, PathFinderFollowsBlockChanges) {
    auto map = mapfile::parseText("rows\n...\n...\n...\n", "m");
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->pathFinder().findPath({0, 1}, {2, 1}));
    EXPECT_EQ(map->pathFinder().lastCost(), 20);
    for (int y = 0; y < 3; ++y) map->setLogicBlock(1, y, true);
    EXPECT_FALSE(map->pathFinder().findPath({0, 1}, {2, 1}));
}

}  // namespace
