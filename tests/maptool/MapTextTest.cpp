// The map tool's text form: what it reads, the lines it refuses, and the shipped maps made of it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "maptool/MapText.h"
#include "maptool/SmallMapText.h"
#include "native/map/MapFormat.h"

namespace {

using namespace native;

TEST(MapText, TextFormGivesBlocksSwitchesAndGates) {
    std::string error;
    auto map = maptool::parseText(kSmallMapText, "small", &error);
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

TEST(MapText, TextFormErrorsNameTheLine) {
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
        EXPECT_FALSE(maptool::parseText(c.text, "m", &error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.text << " -> " << error;
    }
}

// The shipped maps are what the map tool makes of their text forms.
TEST(MapText, ShippedMapsMatchTheirSources) {
    for (const char* id : {"novice", "field", "tiny"}) {
        std::ifstream in(std::string("tools/maptool/maps/") + id + ".txt");
        ASSERT_TRUE(in) << id;
        std::stringstream text;
        text << in.rdbuf();
        auto fromText = maptool::parseText(text.str(), id);
        ASSERT_TRUE(fromText) << id;
        auto shipped = mapfile::load(mapfile::defaultDir(), id);
        ASSERT_TRUE(shipped) << id;
        ASSERT_TRUE(shipped->pathTables()) << id << " carries its path tables";
        fromText->buildPathTables();
        EXPECT_EQ(mapfile::encode(*shipped), mapfile::encode(*fromText)) << id;
        // Every exit leads to a shipped map and lands on a free tile there.
        for (const auto& g : shipped->gates()) {
            auto target = mapfile::load(mapfile::defaultDir(), g.targetMap);
            ASSERT_TRUE(target) << g.targetMap;
            EXPECT_FALSE(target->getLogicBlock(g.targetX, g.targetY)) << id << " -> " << g.targetMap;
        }
    }
}

}  // namespace
