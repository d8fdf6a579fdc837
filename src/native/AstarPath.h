#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace native {

// A tile position on a logic map: x to the right, y downward.
struct TilePos {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const TilePos&) const = default;
};

// Optimal 8-direction grid paths by jump-point search.
//
// Rules (shared with the server's walk check): a straight step costs 10, a diagonal step 14; a
// diagonal step needs its target and both tiles beside it free, so a walk never cuts the corner
// of a blocked tile. Paths are optimal under these rules (the same cost a plain Dijkstra finds).
//
// Straight jumps scan 64 tiles at a time over bit rows and bit columns of the free tiles. When the
// grid is set, connected regions are labelled (a goal outside the start's region is refused at
// once instead of after flooding the region) and the exact distances from a few far-apart
// landmark tiles are computed; the search's estimate is the larger of the octile distance and the
// landmark bound |d(L, goal) - d(L, n)|, both admissible, so paths stay optimal while the search
// keeps close to the real route.
class AstarPath {
public:
    static constexpr int kStraightCost = 10;
    static constexpr int kDiagonalCost = 14;

    AstarPath() = default;

    // blocked: width * height bytes, row-major, non-zero for a tile that cannot be stood on.
    void setGrid(int width, int height, std::span<const uint8_t> blocked);
    void clear();

    int width() const { return width_; }
    int height() const { return height_; }
    // False outside the grid.
    bool isFree(int x, int y) const;
    // Whether one step from `from` to the neighbouring tile `to` is allowed by the rules above.
    bool canStep(TilePos from, TilePos to) const;

    // Plans a path; true when the goal can be reached (start == goal is an empty walk). The step
    // list is replaced either way (empty when there is no route).
    bool findPath(TilePos start, TilePos goal);

    // The tiles of the last planned walk, one per step, from the first step to the goal.
    const std::vector<TilePos>& steps() const { return steps_; }
    // Cost of the last planned walk (straight steps 10, diagonal 14); -1 when there was no route.
    int lastCost() const { return lastCost_; }
    // Nodes taken from the open list by the last search (for measurements).
    int lastExpanded() const { return lastExpanded_; }
    size_t lastTouched() const { return tableUsed_; }

    // Octile distance in cost units: the exact cost on an open grid.
    static int octile(TilePos a, TilePos b);

private:
    // Padded bit coordinates: tile (x, y) is bit x + 1 of row y + 1; the border is blocked.
    bool freeP(int px, int py) const {
        return (rows_[size_t(py) * rowWords_ + size_t(px >> 6)] >> (px & 63)) & 1u;
    }
    // Jumps; each answers the padded coordinate of the jump point along its line, or -1.
    int jumpH(int px, int py, int dx) const;
    int jumpV(int px, int py, int dy) const;
    bool jumpD(int px, int py, int dx, int dy, int& outX, int& outY) const;
    // Landmark distances are stored in 8 x 8 blocks: a search spreads in two dimensions, and
    // blocks keep the tiles it touches together in cache lines and memory pages.
    size_t cell(int x, int y) const {
        return (size_t((y >> 3) * blocksW_ + (x >> 3)) << 6) | size_t(((y & 7) << 3) | (x & 7));
    }
    static int32_t pack(int x, int y) { return int32_t(uint32_t(y) << 16 | uint32_t(x)); }
    static TilePos unpack(int32_t p) { return {int(p & 0xFFFF), int(uint32_t(p) >> 16)}; }
    void labelRegions();
    void computeLandmarks();
    // Exact distances from one free tile to every tile (kUnreached where no walk exists).
    void distancesFrom(int32_t source, const std::vector<uint8_t>& freePad, std::vector<uint32_t>& dist) const;
    int heuristic(size_t cellIdx, TilePos at, TilePos goal) const;
    void buildSteps(TilePos goal);

    int width_ = 0, height_ = 0;
    int pw_ = 0, ph_ = 0;                // padded size
    int blocksW_ = 0, blocksH_ = 0;       // 8 x 8 blocks of the per-tile data
    size_t rowWords_ = 0, colWords_ = 0;  // 64-bit words per padded row / column
    std::vector<uint64_t> rows_;          // ph_ rows of free bits
    std::vector<uint64_t> cols_;          // pw_ columns of free bits
    std::vector<int32_t> region_;         // per tile, -1 for blocked
    static constexpr uint32_t kUnreached = UINT32_MAX;
    static constexpr int kMaxLandmarks = 16;
    int landmarks_ = 0;
    int stride_ = 0;  // landmark slots per tile
    // Per tile, the landmark distances side by side; kFar where the walk is longer than 16 bits
    // hold (that landmark then gives no bound for the tile) or does not exist.
    static constexpr uint16_t kFar = UINT16_MAX;
    std::vector<uint16_t> landmarkDist_;
    uint16_t goalLandmark_[kMaxLandmarks] = {};

    // Search state of the tiles one search touches, in a small open-addressing table keyed by the
    // packed position: it stays in cache, where an array over the whole map would miss on almost
    // every visit. `stamp` is twice the search number for an open tile and one more once it is
    // closed; an entry with an older stamp is free.
    struct NodeState {
        uint32_t stamp;
        int32_t pos;
        int32_t g;
        int32_t parent;
    };
    std::vector<NodeState> table_;
    size_t tableUsed_ = 0;
    // The entry of a position in this search; `fresh` tells whether it was just created.
    NodeState& node(int32_t pos, bool& fresh);
    NodeState* find(int32_t pos);
    void growTable();
    uint32_t search_ = 0;
    int goalPX_ = -1, goalPY_ = -1;

    // The open list is a ring of buckets by f. The estimate is consistent, so f never falls below
    // the bucket being taken and never rises more than two edge costs above it; the ring covers
    // that span. Each bucket is a stack: among equal f the latest (deepest) node goes first.
    struct OpenEntry {
        int32_t pos;  // packed position
        int32_t g;
    };
    std::vector<std::vector<OpenEntry>> buckets_;
    size_t bucketMask_ = 0;
    uint64_t usedLow_ = 1, usedHigh_ = 0;  // f range the last search pushed

    std::vector<TilePos> steps_;
    int lastCost_ = -1;
    int lastExpanded_ = 0;
};

}  // namespace native
