#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace native {

// A tile position on a logic map: x to the right, y downward.
struct TilePos {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const TilePos&) const = default;
};

// What a map's paths need beyond its blocks, worked out once per map (by the map tool when it
// writes the file, or off the main thread): the connected regions and the exact walking distances
// from a few landmark tiles. Both are kept per 8 x 8 tile block:
// - regions: one label for a block whose free tiles all lie in one region, else (kMixed | i) and
//   the 64 labels of its tiles at mixedRegions[64 i ..] (-1 for a blocked tile);
// - landmarks: per block and landmark a 32-bit base (the least distance in the block) and per tile
//   one byte over it (kNoOffset: no walk from that landmark); a block whose distances spread
//   further than a byte holds is (kWide | i) with the 64 exact distances at wide[64 i ..].
struct PathTables {
    static constexpr uint32_t kMixed = 0x80000000u;
    static constexpr uint32_t kWide = 0x80000000u;
    static constexpr uint32_t kUnreached = 0xFFFFFFFFu;  // a wide entry without a walk
    static constexpr uint32_t kNoBase = 0x7FFFFFFFu;     // a block no walk from the landmark reaches
    static constexpr uint8_t kNoOffset = 0xFF;
    static constexpr int kMaxLandmarks = 16;

    int width = 0, height = 0;
    int landmarks = 0;
    std::vector<uint32_t> blockRegion;    // per block
    std::vector<int32_t> mixedRegions;    // 64 per mixed block
    std::vector<uint32_t> landmarkBase;   // per block, `landmarks` side by side
    std::vector<uint8_t> landmarkOffset;  // per block and landmark, the 64 tiles side by side
    std::vector<uint32_t> wide;           // 64 per wide block and landmark

    int blocksWide() const { return (width + 7) / 8; }
    size_t blockCount() const { return size_t(blocksWide()) * size_t((height + 7) / 8); }
    size_t bytes() const;
    // Whether the parts fit each other and a map of that size: sizes, indexes, and distances no
    // longer than a walk on such a map can be (the other contents are not checked).
    bool consistent() const;
    bool operator==(const PathTables&) const = default;
};

// Optimal 8-direction grid paths by an A* over 8 x 8 tile blocks.
//
// Rules (shared with the server's walk check): a straight step costs 10, a diagonal step 14; a
// diagonal step needs its target and both tiles beside it free, so a walk never cuts the corner
// of a blocked tile. Paths are optimal under these rules (the same cost a plain Dijkstra finds).
//
// The search keeps, per block it reaches, the cost g of its 64 tiles, their estimates h (worked
// out for the whole block when it is first reached) and the tiles whose g fell since the block
// was last expanded. The open list holds blocks by the least g + h of those tiles. Expanding a
// block settles the least costs inside it from those tiles (row sweeps in 16-bit lanes with SSE2,
// a bucket queue of tile masks elsewhere), then steps from its tiles whose cost fell into the
// neighbouring blocks. The goal's best cost so far bounds the search: it ends when no block's key
// is below it, and no tile whose g + h is not below it is taken. The walk is read back from the
// costs, from the goal to a neighbour whose cost plus the step's equals the tile's.
//
// With the map's path tables installed, a goal outside the start's region is refused at once
// instead of after flooding the region, and the estimate is the larger of the octile distance and
// the landmark bound |d(L, goal) - d(L, n)|, both consistent, so paths stay optimal while the
// search keeps close to the real route. Without tables the search is the same, on the octile
// estimate alone.
class AstarPath {
public:
    static constexpr int kStraightCost = 10;
    static constexpr int kDiagonalCost = 14;

    AstarPath() = default;

    // Whether the search uses only the plain code that targets without SSE2 run (for tests).
    void setPortable(bool portable) { portable_ = portable; }

    // blocked: width * height bytes, row-major, non-zero for a tile that cannot be stood on. The
    // path tables are built here and now (about a second for 1024 x 1024 tiles).
    void setGrid(int width, int height, std::span<const uint8_t> blocked);
    // The same with the tables given (null: none until setTables).
    void setGrid(int width, int height, std::span<const uint8_t> blocked, std::shared_ptr<const PathTables> tables);
    // Installs tables made for this grid; false (nothing changes) when their size does not fit.
    bool setTables(std::shared_ptr<const PathTables> tables);
    bool hasTables() const { return tables_ != nullptr; }
    const std::shared_ptr<const PathTables>& tables() const { return tables_; }
    void clear();

    // The tables of a grid; `cancel` (polled) abandons the work, answering an empty table.
    static PathTables buildTables(int width, int height, std::span<const uint8_t> blocked,
                                  const std::atomic<bool>* cancel = nullptr);
    // The landmarks kept for a map of that many tiles: 16, fewer on large maps so the table stays
    // within about 12 MB, none on tiny maps.
    static int landmarkCount(size_t tiles);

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
    // Blocks expanded by the last search (a block may be expanded more than once), and the
    // blocks it reached (for measurements).
    int lastExpanded() const { return lastExpanded_; }
    size_t lastTouched() const { return lastTouched_; }
    // Bytes held for the grid, its tables and the search state.
    size_t memoryBytes() const;

    // Octile distance in cost units: the exact cost on an open grid.
    static int octile(TilePos a, TilePos b);

private:
    size_t blockOf(int x, int y) const { return size_t((y >> 3) * blocksW_ + (x >> 3)); }
    static size_t inBlock(int x, int y) { return size_t(((y & 7) << 3) | (x & 7)); }
    bool freeAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && ((blockFree_[blockOf(x, y)] >> inBlock(x, y)) & 1u);
    }
    // The region of a free tile (-1 for a blocked one or without tables).
    int32_t regionOf(int x, int y) const;
    // Distance from landmark k to the tile, kUnreached where no walk exists.
    uint32_t landmarkDistance(int k, int x, int y) const;
    // Checks before a search and the goal's landmark distances: 1 search, 0 no route, -1 start
    // == goal.
    int prepare(TilePos start, TilePos goal);
    bool search(TilePos start, TilePos goal);
    void buildSteps(TilePos start, TilePos goal);

    int width_ = 0, height_ = 0;
    int blocksW_ = 0;  // 8 x 8 blocks per row
    // Free bits per block: tile slot ((y & 7) << 3) | (x & 7); tiles past the map's edge are blocked.
    std::vector<uint64_t> blockFree_;
    std::shared_ptr<const PathTables> tables_;
    int landmarks_ = 0;
    bool portable_ = false;
    // The goal's landmark distances, and per landmark whether the goal has a walk from it.
    int32_t goalLandmark_[PathTables::kMaxLandmarks] = {};
    bool goalValid_[PathTables::kMaxLandmarks] = {};
    TilePos goal_{};
    // The consistent estimate of the cost from the tile to the goal, and the same for a block's
    // 64 tiles at once.
    int estimate(int x, int y) const;
    void blockEstimates(size_t b, int32_t* h) const;

    // Search state per block a search reaches, from a pool of this search (chunks of 64 blocks:
    // a search that needs more adds chunks and moves none). Block b has state when
    // blockSlot_[b] < costsUsed_ and that slot names b.
    static constexpr int32_t kNoCost = 0x7F7F7F7F;
    static constexpr size_t kChunk = 64;
    struct BlockCosts {
        uint32_t block;
        int32_t key;       // least g + h over the pending tiles, kNoCost when none
        uint64_t pending;  // tiles whose g fell since the block was last expanded
        int32_t g[64];     // kNoCost: not reached
        int32_t h[64];
    };
    std::vector<uint32_t> blockSlot_;
    std::vector<std::unique_ptr<BlockCosts[]>> costs_;
    size_t costsUsed_ = 0;
    BlockCosts& costSlot(size_t slot) { return costs_[slot / kChunk][slot % kChunk]; }
    BlockCosts* findCosts(size_t b) {
        const uint32_t slot = blockSlot_[b];
        if (slot < costsUsed_ && costSlot(slot).block == b) return &costSlot(slot);
        return nullptr;
    }
    // The costs of block b, made (nothing reached, estimates worked out) if this search has none.
    BlockCosts& costs(size_t b);
    void expandBlock(BlockCosts& c);
    int32_t best_ = 0;  // the goal's cost so far
    size_t goalBlock_ = 0, goalSlot_ = 0;

    // The open list is a ring of buckets by key over one pool of entries. The estimate is
    // consistent, so keys never fall below the bucket being taken; an entry further ahead than
    // the ring holds waits in far_ until the ring reaches it.
    static constexpr size_t kRing = 1024;
    struct OpenEntry {
        int32_t item;  // the block's slot
        int32_t key;
        int32_t next;  // the entry below in its bucket, or -1
    };
    std::vector<int32_t> heads_;   // per bucket its top entry in pool_, or -1
    std::vector<OpenEntry> pool_;  // the entries of this search
    std::vector<std::pair<uint32_t, OpenEntry>> far_;
    uint32_t curKey_ = 0, farMin_ = UINT32_MAX;
    size_t inRing_ = 0;
    void ringReset(uint32_t key);
    void ringPush(uint32_t key, int32_t item);
    bool ringPop(uint32_t& key, int32_t& item);
    void pullFar();

    std::vector<TilePos> steps_;
    int lastCost_ = -1;
    int lastExpanded_ = 0;
    size_t lastTouched_ = 0;
};

}  // namespace native
