#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "PathReference.h"
#include "maptool/MapText.h"
#include "maptool/SmallMapText.h"
#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"
#include "platform/Log.h"

namespace {

using namespace native;
using native::AstarPath;

TEST(LogicMap, BinaryRoundTripAndBrokenFiles) {
    auto map = maptool::parseText(kSmallMapText, "small");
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
    auto map = maptool::parseText(kSmallMapText, "good");
    ASSERT_TRUE(mapfile::save(*map, (dir / "good.map").string()));
    auto loaded = mapfile::load(dir.string(), "good");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->blocks(), map->blocks());
    std::filesystem::remove_all(dir);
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

// A map of w x h tiles, `share` percent of them blocked at random.
std::unique_ptr<LogicMap> randomMap(int w, int h, int share, unsigned seed) {
    auto map = std::make_unique<LogicMap>("r", w, h, 48, 32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (int(rng() % 100) < share) map->setLogicBlock(x, y, true);
    return map;
}

uint32_t fnv1a(std::span<const uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

TEST(LogicMap, PathSectionRoundTripAndDamage) {
    auto map = randomMap(40, 24, 25, 5);
    map->buildPathTables();
    ASSERT_TRUE(map->pathTables());
    const auto bytes = mapfile::encode(*map);
    auto back = mapfile::decode(bytes, "r");
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->pathTables());
    EXPECT_EQ(*back->pathTables(), *map->pathTables());
    // The finder of a read map has its tables at once: nothing is built.
    EXPECT_TRUE(back->pathFinder().hasTables());
    EXPECT_EQ(back->pathFinder().tables(), back->pathTables());

    // Without tables the file has no section and reads back without them.
    auto plain = randomMap(40, 24, 25, 5);
    const auto plainBytes = mapfile::encode(*plain);
    EXPECT_LT(plainBytes.size(), bytes.size());
    auto plainBack = mapfile::decode(plainBytes, "r");
    ASSERT_TRUE(plainBack);
    EXPECT_FALSE(plainBack->pathTables());
    EXPECT_EQ(plainBack->blocks(), map->blocks());

    // A damaged, cut or mislabelled section refuses the whole file.
    const size_t section = plainBytes.size() - 8;  // where the map part ends
    struct Case {
        const char* name;
        size_t at;
        const char* error;
    };
    for (const Case& c : {Case{"magic", section, "bad path section"},
                          Case{"length", section + 4, "path section length does not match"},
                          Case{"payload", section + 40, "path section checksum mismatch"},
                          Case{"check", bytes.size() - 9, "path section checksum mismatch"}}) {
        auto broken = bytes;
        broken[c.at] ^= 0x20;
        std::string error;
        EXPECT_FALSE(mapfile::decode(broken, "r", &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    auto cut = bytes;
    cut.erase(cut.begin() + std::ptrdiff_t(section + 20), cut.begin() + std::ptrdiff_t(section + 24));
    EXPECT_FALSE(mapfile::decode(cut, "r"));

    // Files of the first version (the map part and its check, nothing else) still read.
    std::vector<uint8_t> v1(plainBytes.begin(), plainBytes.begin() + std::ptrdiff_t(section));
    v1[4] = 1;
    const uint32_t check = fnv1a(v1);
    for (int i = 0; i < 4; ++i) v1.push_back(uint8_t(check >> (8 * i)));
    auto old = mapfile::decode(v1, "r");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->blocks(), map->blocks());
    EXPECT_FALSE(old->pathTables());
}

// A serpentine of one-tile walls (a walk between neighbouring columns goes round a wall end, so
// distances inside one 8 x 8 block spread far) with a walled-in pocket (a block of two regions).
std::unique_ptr<LogicMap> serpentine() {
    const int n = 70;
    auto map = std::make_unique<LogicMap>("s", n, n, 48, 32);
    for (int x = 3; x < n; x += 3)
        for (int y = 0; y < n; ++y)
            if ((x / 3) % 2 ? y < n - 1 : y > 0) map->setLogicBlock(x, y, true);
    for (int x = 0; x < 3; ++x) map->setLogicBlock(x, 10, true);  // the pocket: rows 0..9 of columns 0..2
    return map;
}

// A path section of the layout before (its magic "PATH") is left out, not misread: the map reads
// without tables and works them out again.
TEST(LogicMap, OlderPathSectionIsWorkedOutAgain) {
    auto map = randomMap(40, 24, 25, 5);
    map->buildPathTables();
    auto bytes = mapfile::encode(*map);
    const size_t section = mapfile::encode(*randomMap(40, 24, 25, 5)).size() - 8;
    ASSERT_EQ(std::string(bytes.begin() + std::ptrdiff_t(section), bytes.begin() + std::ptrdiff_t(section + 4)), "PAT2");
    bytes[section + 3] = 'H';
    auto back = mapfile::decode(bytes, "r");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->pathTables());
    EXPECT_EQ(back->blocks(), map->blocks());
    AstarPath& path = back->pathFinder();
    back->waitForPathTables();
    ASSERT_TRUE(path.hasTables());
    EXPECT_EQ(*path.tables(), *map->pathTables());
}

TEST(LogicMap, TablesBuiltOffTheMainThreadKeepPathsOptimal) {
    struct Case {
        const char* name;
        std::unique_ptr<LogicMap> map;
    };
    Case cases[] = {{"random", randomMap(90, 70, 22, 9)}, {"serpentine", serpentine()}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogicMap& map = *c.map;
        AstarPath& path = map.pathFinder();  // answers at once, with or without its tables
        std::mt19937 rng(4);
        std::vector<std::pair<TilePos, TilePos>> pairs;
        while (pairs.size() < 60) {
            TilePos a{int(rng() % unsigned(map.LogicWidth())), int(rng() % unsigned(map.LogicHeight()))};
            TilePos b{int(rng() % unsigned(map.LogicWidth())), int(rng() % unsigned(map.LogicHeight()))};
            if (!map.getLogicBlock(a.x, a.y)) pairs.push_back({a, b});
        }
        std::vector<int> before;
        for (auto [a, b] : pairs) {
            path.findPath(a, b);
            before.push_back(path.lastCost());
        }
        map.waitForPathTables();
        ASSERT_TRUE(path.hasTables());
        const PathTables& t = *path.tables();
        EXPECT_EQ(t, AstarPath::buildTables(map.LogicWidth(), map.LogicHeight(), map.blocks()));
        if (c.name == std::string("serpentine")) {
            EXPECT_FALSE(t.wide.empty()) << "blocks whose distances spread past a byte";
            EXPECT_FALSE(t.mixedRegions.empty()) << "a block of two regions";
        }
        int unreachable = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            auto [a, b] = pairs[i];
            const int reference = pathtest::dijkstra(path, a, b);
            EXPECT_EQ(path.findPath(a, b), reference >= 0);
            ASSERT_EQ(path.lastCost(), reference) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
            EXPECT_EQ(before[i], reference);
            unreachable += reference < 0;
        }
        EXPECT_GT(unreachable, 0);
    }
}

TEST(LogicMap, BlockChangeDuringATableBuildStartsAgain) {
    auto map = randomMap(120, 100, 20, 3);
    map->pathFinder();  // the build starts
    // The wall cuts the map in two while the first build may still run.
    for (int y = 0; y < 100; ++y) map->setLogicBlock(60, y, true);
    EXPECT_FALSE(map->pathTables());
    AstarPath& path = map->pathFinder();
    map->waitForPathTables();
    ASSERT_TRUE(path.hasTables());
    EXPECT_EQ(*path.tables(), AstarPath::buildTables(120, 100, map->blocks()));
    TilePos west{10, 50}, east{100, 50};
    map->setLogicBlock(west.x, west.y, false);
    map->setLogicBlock(east.x, east.y, false);
    map->pathFinder();
    map->waitForPathTables();
    EXPECT_FALSE(path.findPath(west, east));
    EXPECT_EQ(path.lastExpanded(), 0) << "another region: refused without a search";
    // A map that goes while its build runs waits for it to stop.
    auto gone = randomMap(200, 200, 20, 8);
    gone->pathFinder();
    gone.reset();
}

TEST(LogicMap, PathFinderFollowsBlockChanges) {
    auto map = maptool::parseText("rows\n...\n...\n...\n", "m");
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->pathFinder().findPath({0, 1}, {2, 1}));
    EXPECT_EQ(map->pathFinder().lastCost(), 20);
    for (int y = 0; y < 3; ++y) map->setLogicBlock(1, y, true);
    EXPECT_FALSE(map->pathFinder().findPath({0, 1}, {2, 1}));
}

}  // namespace
