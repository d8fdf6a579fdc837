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
    std::vector<uint8_t> landmarkOffset;  // per block 64 tiles, per tile `landmarks` side by side
    std::vector<uint32_t> wide;           // 64 per wide block and landmark

    int blocksWide() const { return (width + 7) / 8; }
    size_t blockCount() const { return size_t(blocksWide()) * size_t((height + 7) / 8); }
    size_t bytes() const;
    // Whether the parts fit each other and a map of that size (sizes and indexes; not contents).
    bool consistent() const;
    bool operator==(const PathTables&) const = default;
};

// Optimal 8-direction grid paths by jump-point search.
//
// Rules (shared with the server's walk check): a straight step costs 10, a diagonal step 14; a
// diagonal step needs its target and both tiles beside it free, so a walk never cuts the corner
// of a blocked tile. Paths are optimal under these rules (the same cost a plain Dijkstra finds).
//
// Straight jumps scan 64 tiles at a time over bit rows and bit columns of the free tiles. With the
// map's path tables installed, a goal outside the start's region is refused at once instead of
// after flooding the region, and the search's estimate is the larger of the octile distance and
// the landmark bound |d(L, goal) - d(L, n)|, both consistent, so paths stay optimal while the
// search keeps close to the real route. Without tables the search is the same, on the octile
// estimate alone.
class AstarPath {
public:
    static constexpr int kStraightCost = 10;
    static constexpr int kDiagonalCost = 14;

    AstarPath() = default;

    // Which search answers findPath (both exact; kept side by side while they are measured).
    enum class Method { JumpPoint, Blocks };
    void setMethod(Method m) { method_ = m; }
    Method method() const { return method_; }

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
    // Nodes taken from the open list by the last search (for measurements).
    int lastExpanded() const { return lastExpanded_; }
    size_t lastTouched() const { return lastTouched_; }
    // Bytes held for the grid, its tables and the search state.
    size_t memoryBytes() const;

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
    size_t blockOf(int x, int y) const { return size_t((y >> 3) * blocksW_ + (x >> 3)); }
    static size_t inBlock(int x, int y) { return size_t(((y & 7) << 3) | (x & 7)); }
    static int32_t pack(int x, int y) { return int32_t(uint32_t(y) << 16 | uint32_t(x)); }
    static TilePos unpack(int32_t p) { return {int(p & 0xFFFF), int(uint32_t(p) >> 16)}; }
    // The region of a free tile (-1 for a blocked one or without tables).
    int32_t regionOf(int x, int y) const;
    // Distance from landmark k to the tile, kUnreached where no walk exists.
    uint32_t landmarkDistance(int k, int x, int y) const;
    // Checks shared by the searches and the goal's landmark distances: 1 search, 0 no route
    // (nothing to search), -1 start == goal.
    int prepare(TilePos start, TilePos goal);
    bool search(TilePos start, TilePos goal);
    void buildSteps(TilePos goal);
    bool searchBlocks(TilePos start, TilePos goal);
    void buildStepsFromCosts(TilePos start, TilePos goal);
    bool freeAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && ((blockFree_[blockOf(x, y)] >> inBlock(x, y)) & 1u);
    }
    Method method_ = Method::Blocks;

    int width_ = 0, height_ = 0;
    int pw_ = 0, ph_ = 0;                // padded size
    int blocksW_ = 0;                    // 8 x 8 blocks per row
    size_t rowWords_ = 0, colWords_ = 0;  // 64-bit words per padded row / column
    std::vector<uint64_t> rows_;          // ph_ rows of free bits
    std::vector<uint64_t> cols_;          // pw_ columns of free bits
    std::shared_ptr<const PathTables> tables_;
    int landmarks_ = 0;
    // The goal's landmark distances, and -1 (0: no walk) per landmark as a lane mask.
    alignas(16) int32_t goalLandmark_[PathTables::kMaxLandmarks] = {};
    alignas(16) int32_t goalValid_[PathTables::kMaxLandmarks] = {};
    TilePos goal_{};
    // The consistent estimate of the cost from the tile to the goal.
    int estimate(int x, int y) const;

    // Search state per 8 x 8 block a search touches, from a pool of this search, so the state of
    // a tile sits beside its neighbours' where an array over the whole map would miss on almost
    // every visit. Block b has state when blockSlot_[b] < statesUsed_ and that slot names b.
    static constexpr int32_t kNoCost = 0x7F7F7F7F;
    struct BlockState {
        uint32_t block;
        uint64_t closed;     // bit per tile
        int32_t g[64];       // kNoCost: not reached
        int32_t parent[64];  // packed position of the jump point it was reached from, -1 for the start
    };
    std::vector<uint32_t> blockSlot_;
    // Slots in chunks of 64 blocks: a search that needs more adds chunks and moves none.
    static constexpr size_t kChunk = 64;
    std::vector<std::unique_ptr<BlockState[]>> states_;
    BlockState& slotState(size_t slot) { return states_[slot / kChunk][slot % kChunk]; }
    size_t statesUsed_ = 0;
    // The state of block b, made (nothing reached) if this search has none yet.
    BlockState& state(size_t b);
    BlockState& touched(size_t b) { return slotState(blockSlot_[b]); }
    int goalPX_ = -1, goalPY_ = -1;

    // The open list is a ring of buckets by f over one pool of entries. The estimate is
    // consistent, so f never falls below the bucket being taken; an entry further ahead than the
    // ring holds (after a long jump) waits in far_ until the ring reaches it. Each bucket is a
    // stack: among equal f the latest (deepest) node goes first.
    static constexpr size_t kRing = 1024;
    struct OpenEntry {
        int32_t pos;  // packed position
        int32_t g;
        int32_t next;  // the entry below in its bucket, or -1
    };
    std::vector<int32_t> heads_;   // per bucket its top entry in pool_, or -1
    std::vector<OpenEntry> pool_;  // the entries of this search
    std::vector<std::pair<uint32_t, OpenEntry>> far_;

    // The block search: free bits per 8 x 8 block (tile slot ((y & 7) << 3) | (x & 7); tiles past
    // the map's edge are blocked), and per block a search touches its 64 costs, their estimates
    // and the tiles whose cost improved since the block was last expanded.
    std::vector<uint64_t> blockFree_;
    struct BlockCosts {
        uint32_t block;
        int32_t key;       // least g + h over the pending tiles, kNoCost when none
        uint64_t pending;  // tiles whose g improved from outside since the last expansion
        int32_t g[64];     // kNoCost: not reached
        int32_t h[64];     // estimates (free tiles; the start's too)
    };
    std::vector<std::unique_ptr<BlockCosts[]>> costs_;
    size_t costsUsed_ = 0;
    BlockCosts& costSlot(size_t slot) { return costs_[slot / kChunk][slot % kChunk]; }
    BlockCosts* findCosts(size_t b) {
        const uint32_t slot = blockSlot_[b];
        if (slot < costsUsed_ && costSlot(slot).block == b) return &costSlot(slot);
        return nullptr;
    }
    // The costs of block b, made (nothing reached, estimates computed) if this search has none.
    BlockCosts& costs(size_t b);
    void expandBlock(BlockCosts& c);
    void blockEstimates(size_t b, int32_t* h) const;
    void ringPush(uint32_t key, int32_t item);
    bool ringPop(uint32_t& key, int32_t& item);
    void ringReset(uint32_t key);
    void pullFar();
    uint32_t curKey_ = 0, farMin_ = UINT32_MAX;
    size_t inRing_ = 0;
    int32_t best_ = 0;

    size_t goalBlock_ = 0, goalSlot_ = 0;

    std::vector<TilePos> steps_;
    int lastCost_ = -1;
    int lastExpanded_ = 0;
    size_t lastTouched_ = 0;
};

}  // namespace native
