#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PathReference.h"
#include "native/AstarPath.h"

namespace {

using native::AstarPath;
using native::TilePos;

struct Grid {
    int w = 0, h = 0;
    std::vector<uint8_t> blocked;
    TilePos start{-1, -1}, goal{-1, -1};
};

// '#' blocked, '.' free, 'S' start, 'G' goal.
Grid parse(const std::vector<std::string>& rows) {
    Grid g;
    g.h = int(rows.size());
    g.w = int(rows[0].size());
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) {
            char c = rows[size_t(y)][size_t(x)];
            g.blocked.push_back(c == '#' ? 1 : 0);
            if (c == 'S') g.start = {x, y};
            if (c == 'G') g.goal = {x, y};
        }
    }
    return g;
}

using pathtest::dijkstra;

// Each search runs as built for this target and as on targets without SSE2.
constexpr bool kPortable[] = {false, true};
const char* name(bool portable) { return portable ? "portable" : "native"; }

// The step list must be a legal walk from start to goal whose cost is the reported cost.
void expectWalk(const AstarPath& path, TilePos start, TilePos goal) {
    TilePos at = start;
    int cost = 0;
    for (const TilePos& step : path.steps()) {
        ASSERT_TRUE(path.canStep(at, step)) << "(" << at.x << "," << at.y << ") -> (" << step.x << "," << step.y << ")";
        cost += (step.x != at.x && step.y != at.y) ? AstarPath::kDiagonalCost : AstarPath::kStraightCost;
        at = step;
    }
    EXPECT_EQ(at, goal);
    EXPECT_EQ(cost, path.lastCost());
}

struct MapCase {
    const char* name;
    std::vector<std::string> rows;
    int expectedCost;  // -1: no route
};

TEST(AstarPath, MatchesDijkstraOnTableOfMaps) {
    const std::vector<MapCase> cases = {
        {"open field", {"S.........", "..........", "..........", ".........G"}, 3 * 14 + 6 * 10},
        {"wall with a gap",
         {"S...#.....", "....#.....", "....#.....", ".........G", "....#....."}, -2},
        {"no corner cutting between diagonal blocks", {"S#", "#G"}, -1},
        {"corner is walked round, not cut", {"S#.", "..G"}, 3 * 10},
        {"enclosed goal", {"S.....", "...###", "...#G#", "...###"}, -1},
        {"goal on a blocked tile", {"S...", "...#", "...."}, -1},
        {"start equals goal", {"....", ".S..", "...."}, 0},
        {"one-wide corridor",
         {"S#......", ".#.####.", ".#.#..#.", ".#.#G.#.", ".#.##.#.", "...#....", "####.###"}, -2},
        {"maze",
         {"S.#.......", ".##.#####.", "....#...#.", "#####.#.#.", "......#.#.", ".######.#.",
          "........#G"},
         -2},
        {"single tile", {"S"}, 0},
        {"goal along the border", {"S.........G"}, 100},
        {"walk leaves the block and comes back into it",
         {"S...........", "............", "............", "#########...", "G...........", "............"},
         -2},
        {"edge blocks that are not whole", {"S........", ".#######.", ".#.....#.", ".#.###.#.", "...#G..#."}, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = parse(c.rows);
        if (c.name == std::string("goal on a blocked tile")) g.goal = {3, 1};
        if (g.goal.x < 0) g.goal = g.start;
        AstarPath path;
        path.setGrid(g.w, g.h, g.blocked);
        int reference = dijkstra(path, g.start, g.goal);
        if (c.expectedCost != -2) {
            EXPECT_EQ(reference, c.expectedCost);
        }
        for (bool m : kPortable) {
            SCOPED_TRACE(name(m));
            path.setPortable(m);
            bool found = path.findPath(g.start, g.goal);
            EXPECT_EQ(found, reference >= 0);
            EXPECT_EQ(path.lastCost(), reference);
            if (found) {
                expectWalk(path, g.start, g.goal);
            } else {
                EXPECT_TRUE(path.steps().empty());
            }
        }
    }
}

TEST(AstarPath, MatchesDijkstraOnRandomMaps) {
    std::mt19937 rng(20261226);
    int compared = 0, unreachable = 0;
    for (int round = 0; round < 400; ++round) {
        int w = 1 + int(rng() % 48), h = 1 + int(rng() % 48);
        int density = int(rng() % 46);  // percent blocked
        std::vector<uint8_t> blocked(size_t(w * h));
        for (auto& b : blocked) b = int(rng() % 100) < density ? 1 : 0;
        AstarPath path, plain;
        path.setGrid(w, h, blocked);
        plain.setGrid(w, h, blocked, nullptr);  // no tables yet: octile estimate, no region check
        for (int q = 0; q < 8; ++q) {
            TilePos s{int(rng() % unsigned(w)), int(rng() % unsigned(h))};
            TilePos t{int(rng() % unsigned(w)), int(rng() % unsigned(h))};
            if (!path.isFree(s.x, s.y)) continue;
            int reference = dijkstra(path, s, t);
            bool found = reference >= 0;
            for (bool m : kPortable) {
                SCOPED_TRACE(name(m));
                for (AstarPath* p : {&path, &plain}) {
                    p->setPortable(m);
                    ASSERT_EQ(p->findPath(s, t), found) << "round " << round << " size " << w << "x" << h;
                    ASSERT_EQ(p->lastCost(), reference);
                    if (found) expectWalk(*p, s, t);
                }
            }
            ++compared;
            if (!found) ++unreachable;
        }
    }
    // The table must have exercised both outcomes.
    EXPECT_GT(compared, 1500);
    EXPECT_GT(unreachable, 50);
}

// Starts on blocked tiles (the server may place an actor there) and routes across many blocks of
// a bigger map with its full landmark tables.
TEST(AstarPath, MatchesDijkstraFromBlockedStartsAndAcrossBlocks) {
    std::mt19937 rng(20261227);
    struct Size {
        int w, h, queries;
    };
    for (const Size size : {Size{37, 29, 150}, Size{203, 141, 40}}) {
        std::vector<uint8_t> blocked(size_t(size.w) * size_t(size.h));
        for (auto& b : blocked) b = rng() % 100 < 22 ? 1 : 0;
        AstarPath path;
        path.setGrid(size.w, size.h, blocked);
        ASSERT_GT(path.tables()->landmarks, 0);
        int fromBlocked = 0;
        for (int q = 0; q < size.queries; ++q) {
            TilePos s{int(rng() % unsigned(size.w)), int(rng() % unsigned(size.h))};
            TilePos t{int(rng() % unsigned(size.w)), int(rng() % unsigned(size.h))};
            const int reference = dijkstra(path, s, t);
            fromBlocked += !path.isFree(s.x, s.y) && reference > 0;
            for (bool m : kPortable) {
                SCOPED_TRACE(name(m));
                path.setPortable(m);
                ASSERT_EQ(path.findPath(s, t), reference >= 0) << size.w << "x" << size.h << " query " << q;
                ASSERT_EQ(path.lastCost(), reference);
                if (reference >= 0) expectWalk(path, s, t);
            }
        }
        EXPECT_GT(fromBlocked, 3);
    }
}

TEST(AstarPath, ReplacesStepListAndRefusesOutsideGrid) {
    Grid g = parse({"S....", ".###.", "....G"});
    AstarPath path;
    path.setGrid(g.w, g.h, g.blocked);
    ASSERT_TRUE(path.findPath(g.start, g.goal));
    EXPECT_FALSE(path.steps().empty());
    EXPECT_FALSE(path.findPath(g.start, {9, 9}));
    EXPECT_TRUE(path.steps().empty());
    EXPECT_EQ(path.lastCost(), -1);
    EXPECT_FALSE(path.findPath({-1, 0}, g.goal));
    // A start on a blocked tile may still step off it.
    EXPECT_TRUE(path.findPath({2, 1}, g.goal));
    expectWalk(path, {2, 1}, g.goal);
}

// A cancelled build answers no tables at all, never a part of them, whatever the map; the same
// build not cancelled answers whole tables.
TEST(AstarPath, CancelledBuildAnswersNoTables) {
    struct Case {
        const char* name;
        int w, h;
        int wallEvery;  // a wall with one gap every that many columns (0: open ground)
    };
    const Case cases[] = {{"open", 300, 200, 0}, {"walled", 256, 256, 16}, {"one row", 1000, 1, 0}, {"tiny", 6, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blocked(size_t(c.w) * size_t(c.h), 0);
        if (c.wallEvery)
            for (int x = c.wallEvery; x < c.w; x += c.wallEvery)
                for (int y = 0; y < c.h; ++y) blocked[size_t(y) * size_t(c.w) + size_t(x)] = y != (x * 7) % c.h;
        const std::atomic<bool> cancel{true}, keepOn{false};
        const native::PathTables none = AstarPath::buildTables(c.w, c.h, blocked, &cancel);
        EXPECT_EQ(none.width, 0);
        EXPECT_EQ(none.landmarks, 0);
        EXPECT_TRUE(none.blockRegion.empty() && none.landmarkBase.empty() && none.landmarkOffset.empty());
        const native::PathTables whole = AstarPath::buildTables(c.w, c.h, blocked, &keepOn);
        EXPECT_TRUE(whole.consistent());
        EXPECT_EQ(whole, AstarPath::buildTables(c.w, c.h, blocked));
        EXPECT_EQ(whole.landmarks, AstarPath::landmarkCount(blocked.size()));
    }
}

// Tables read from a file carry any distances: one beyond the longest walk the map can have (a
// diagonal step onto each of its tiles) is refused with the tables, or the estimate's difference
// of two such distances overflowed. The marks for no walk stay allowed.
TEST(AstarPath, TablesWithDistancesBeyondAnyWalkAreRefused) {
    const int w = 24, h = 16;
    std::vector<uint8_t> blocked(size_t(w) * size_t(h), 0);
    for (int y = 2; y < h; ++y) blocked[size_t(y) * size_t(w) + 12] = 1;
    const native::PathTables built = AstarPath::buildTables(w, h, blocked);
    ASSERT_TRUE(built.consistent());
    ASSERT_GT(built.landmarks, 0);
    using native::PathTables;
    const uint32_t longest = uint32_t(w * h * AstarPath::kDiagonalCost);
    // Block 0's first landmark made a wide entry whose tile 5 is the given distance.
    const auto wideAt = [&](uint32_t d) {
        PathTables t = built;
        t.landmarkBase[0] = PathTables::kWide | uint32_t(t.wide.size() / 64);
        t.wide.resize(t.wide.size() + 64, PathTables::kUnreached);
        t.wide[t.wide.size() - 64 + 5] = d;
        return t;
    };
    const auto baseOf = [&](uint32_t d) {
        PathTables t = built;
        t.landmarkBase[0] = d;
        return t;
    };
    // Block 0's first landmark reached by no walk, as the build writes it: no offset over it.
    const auto unreachedBlock = [&] {
        PathTables t = baseOf(PathTables::kNoBase);
        std::fill_n(t.landmarkOffset.begin(), 64, PathTables::kNoOffset);
        return t;
    };
    struct Case {
        const char* name;
        PathTables tables;
        bool kept;
    };
    const Case cases[] = {
        {"a base at the longest walk", baseOf(longest), true},
        {"a base beyond it", baseOf(longest + 1), false},
        {"a base far beyond it", baseOf(0x7FFFFFF0u), false},
        {"a block no walk reaches", unreachedBlock(), true},
        // Its tiles' offsets read over the mark as distances just beyond the int range.
        {"a block no walk reaches with offsets over it", baseOf(PathTables::kNoBase), false},
        {"a wide distance at the longest walk", wideAt(longest), true},
        {"a wide distance beyond it", wideAt(longest + 1), false},
        {"a wide distance far beyond it", wideAt(0xA2000000u), false},
        {"a wide tile no walk reaches", wideAt(PathTables::kUnreached), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tables.consistent(), c.kept);
        AstarPath path;
        path.setGrid(w, h, blocked, std::make_shared<const PathTables>(c.tables));
        EXPECT_EQ(path.hasTables(), c.kept);
        // Either way the walk across the map is found and legal.
        ASSERT_TRUE(path.findPath({0, h - 1}, {w - 1, h - 1}));
        expectWalk(path, {0, h - 1}, {w - 1, h - 1});
    }
}

// A start on a blocked tile in the wall between two corridors that meet only at the far end: the
// estimates of its two free neighbours lie far apart, further than one step would allow.
TEST(AstarPath, BlockedStartBetweenCorridorsStaysOptimal) {
    Grid g = parse({std::string(200, '.'), std::string(199, '#') + ".", std::string(200, '.')});
    const TilePos start{17, 1};
    AstarPath path;
    path.setGrid(g.w, g.h, g.blocked);
    ASSERT_TRUE(path.hasTables());
    ASSERT_GT(path.tables()->landmarks, 0);
    for (TilePos goal : {TilePos{5, 2}, TilePos{5, 0}, TilePos{199, 1}, TilePos{150, 0}, TilePos{0, 2}}) {
        SCOPED_TRACE(std::to_string(goal.x) + "," + std::to_string(goal.y));
        const int reference = dijkstra(path, start, goal);
        ASSERT_GT(reference, 0);
        for (bool m : kPortable) {
            SCOPED_TRACE(name(m));
            path.setPortable(m);
            ASSERT_TRUE(path.findPath(start, goal));
            EXPECT_EQ(path.lastCost(), reference);
            expectWalk(path, start, goal);
        }
    }
}

TEST(AstarPath, EmptyGridFindsNothing) {
    AstarPath path;
    EXPECT_FALSE(path.findPath({0, 0}, {0, 0}));
    path.setGrid(3, 3, std::vector<uint8_t>(2));  // too short: refused
    EXPECT_EQ(path.width(), 0);
    EXPECT_FALSE(path.isFree(0, 0));
}

}  // namespace
