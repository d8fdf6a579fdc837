#include "native/AstarPath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace native {

namespace {

// Exact walking distances from one free tile (row-major index) over the padded free-tile bytes
// (whose border is blocked, so no bounds checks), kUnreached where no walk exists. Dial's buckets:
// step costs are 10 and 14, so 15 rotating buckets hold every open distance. False when cancelled.
bool distancesFrom(int32_t source, int width, int pw, const std::vector<uint8_t>& freePad,
                   std::vector<uint32_t>& dist, const std::atomic<bool>* cancel) {
    constexpr int kBuckets = AstarPath::kDiagonalCost + 1;
    constexpr uint32_t kStraight = AstarPath::kStraightCost, kDiagonal = AstarPath::kDiagonalCost;
    dist.assign(freePad.size(), PathTables::kUnreached);
    std::vector<int32_t> buckets[kBuckets];
    const int32_t start = (source / width + 1) * pw + (source % width + 1);
    dist[size_t(start)] = 0;
    buckets[0].push_back(start);
    size_t pending = 1;
    const int32_t straight[4] = {1, -1, pw, -pw};
    for (uint32_t d = 0; pending > 0; ++d) {
        if (cancel && (d & 1023) == 0 && cancel->load(std::memory_order_relaxed)) return false;
        auto& bucket = buckets[d % kBuckets];
        // Entries may be appended to other buckets only; this one is drained completely.
        for (size_t i = 0; i < bucket.size(); ++i) {
            const int32_t cur = bucket[i];
            --pending;
            if (dist[size_t(cur)] != d) continue;
            auto relax = [&](int32_t next, uint32_t cost) {
                uint32_t nd = d + cost;
                if (nd >= dist[size_t(next)]) return;
                dist[size_t(next)] = nd;
                buckets[nd % kBuckets].push_back(next);
                ++pending;
            };
            for (int32_t o : straight)
                if (freePad[size_t(cur + o)]) relax(cur + o, kStraight);
            for (int32_t dy : {-pw, pw})
                for (int32_t dx : {-1, 1})
                    if (freePad[size_t(cur + dx + dy)] && freePad[size_t(cur + dx)] && freePad[size_t(cur + dy)])
                        relax(cur + dx + dy, kDiagonal);
        }
        bucket.clear();
    }
    return true;
}

// Without corner cutting a diagonal step always has a straight detour through free tiles, so the
// regions of 8-direction walking are the 4-connected regions. Labels per tile, -1 for blocked.
// `cancel` is polled before and once a row; a cancelled labelling answers no labels.
std::vector<int32_t> labelRegions(int width, int height, int pw, const std::vector<uint8_t>& freePad,
                                  const std::atomic<bool>* cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return {};
    size_t n = size_t(width) * size_t(height);
    std::vector<int32_t> region(n, -1);
    std::vector<int32_t> queue;
    queue.reserve(1024);
    int32_t next = 0;
    auto isFree = [&](int x, int y) { return freePad[size_t(y + 1) * size_t(pw) + size_t(x + 1)] != 0; };
    for (int y = 0; y < height; ++y) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return {};
        for (int x = 0; x < width; ++x) {
            int32_t idx = y * width + x;
            if (region[size_t(idx)] >= 0 || !isFree(x, y)) continue;
            region[size_t(idx)] = next;
            queue.clear();
            queue.push_back(idx);
            for (size_t head = 0; head < queue.size(); ++head) {
                int32_t cur = queue[head];
                int cx = cur % width, cy = cur / width;
                const int nx[4] = {cx + 1, cx - 1, cx, cx};
                const int ny[4] = {cy, cy, cy + 1, cy - 1};
                for (int k = 0; k < 4; ++k) {
                    if (!isFree(nx[k], ny[k])) continue;  // the padding keeps the border blocked
                    int32_t ni = ny[k] * width + nx[k];
                    if (region[size_t(ni)] >= 0) continue;
                    region[size_t(ni)] = next;
                    queue.push_back(ni);
                }
            }
            ++next;
        }
    }
    return region;
}

// Calls f(block, slot, tile index) for every tile of the map, block by block.
template <class F>
void forEachTileByBlock(int width, int height, F&& f) {
    const int bw = (width + 7) / 8, bh = (height + 7) / 8;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
            for (int slot = 0; slot < 64; ++slot) {
                int x = bx * 8 + (slot & 7), y = by * 8 + (slot >> 3);
                if (x < width && y < height) f(size_t(by * bw + bx), slot, size_t(y) * size_t(width) + size_t(x));
            }
}

}  // namespace

size_t PathTables::bytes() const {
    return blockRegion.size() * 4 + mixedRegions.size() * 4 + landmarkBase.size() * 4 + landmarkOffset.size() +
           wide.size() * 4;
}

bool PathTables::consistent() const {
    if (width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF) return false;
    if (landmarks < 0 || landmarks > kMaxLandmarks) return false;
    const size_t blocks = blockCount(), l = size_t(landmarks);
    if (blockRegion.size() != blocks || mixedRegions.size() % 64 != 0 || wide.size() % 64 != 0) return false;
    if (landmarkBase.size() != blocks * l || landmarkOffset.size() != blocks * 64 * l) return false;
    for (uint32_t e : blockRegion)
        if ((e & kMixed) && size_t(e & ~kMixed) >= mixedRegions.size() / 64) return false;
    // No walk on the map is longer than a diagonal step onto each of its tiles: a distance beyond
    // that is not one, and would overflow the search's estimates and costs, which are ints (a
    // base and its offset byte together).
    const uint64_t longest = std::min<uint64_t>(uint64_t(width) * uint64_t(height) * uint64_t(AstarPath::kDiagonalCost),
                                                uint64_t(INT32_MAX) - PathTables::kNoOffset);
    for (size_t i = 0; i < landmarkBase.size(); ++i) {
        const uint32_t e = landmarkBase[i];
        if (e & kWide) {
            if (size_t(e & ~kWide) >= wide.size() / 64) return false;
        } else if (e == kNoBase) {
            // A block no walk reaches has no tile a walk reaches: an offset over it is no distance.
            const auto first = landmarkOffset.begin() + std::ptrdiff_t(i * 64);
            if (std::any_of(first, first + 64, [](uint8_t o) { return o != kNoOffset; })) return false;
        } else if (e > longest) {
            return false;
        }
    }
    for (uint32_t d : wide)
        if (d != kUnreached && d > longest) return false;
    return true;
}

int AstarPath::landmarkCount(size_t tiles) {
    if (tiles < 64) return 0;  // tiny maps: the octile estimate is enough
    constexpr size_t kBudget = size_t(12) << 20;  // one byte per tile and landmark
    return int(std::min<size_t>(PathTables::kMaxLandmarks, kBudget / tiles));
}

PathTables AstarPath::buildTables(int width, int height, std::span<const uint8_t> blocked, const std::atomic<bool>* cancel) {
    PathTables t;
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return t;
    const size_t n = size_t(width) * size_t(height);
    if (blocked.size() < n) return t;
    const int pw = width + 2, ph = height + 2;
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    std::vector<uint8_t> freePad(size_t(pw) * size_t(ph), 0);
    for (int y = 0; y < height; ++y) {
        if (cancelled()) return {};
        for (int x = 0; x < width; ++x)
            freePad[size_t(y + 1) * size_t(pw) + size_t(x + 1)] = blocked[size_t(y) * size_t(width) + size_t(x)] ? 0 : 1;
    }
    t.width = width;
    t.height = height;
    const size_t blocks = t.blockCount();

    // Regions, one label per block where its free tiles agree.
    std::vector<int32_t> region = labelRegions(width, height, pw, freePad, cancel);
    if (cancelled()) return {};
    {
        std::vector<int32_t> first(blocks, -1);
        std::vector<uint8_t> mixed(blocks, 0);
        forEachTileByBlock(width, height, [&](size_t b, int, size_t i) {
            if (region[i] < 0) return;
            if (first[b] < 0) first[b] = region[i];
            else if (first[b] != region[i]) mixed[b] = 1;
        });
        t.blockRegion.assign(blocks, 0);
        for (size_t b = 0; b < blocks; ++b) {
            if (!mixed[b]) {
                t.blockRegion[b] = uint32_t(std::max(first[b], 0));
                continue;
            }
            t.blockRegion[b] = PathTables::kMixed | uint32_t(t.mixedRegions.size() / 64);
            t.mixedRegions.resize(t.mixedRegions.size() + 64, -1);
        }
        forEachTileByBlock(width, height, [&](size_t b, int slot, size_t i) {
            if (t.blockRegion[b] & PathTables::kMixed)
                t.mixedRegions[size_t(t.blockRegion[b] & ~PathTables::kMixed) * 64 + size_t(slot)] = region[i];
        });
    }

    // Landmarks are chosen far from each other (each the tile farthest from those chosen so far),
    // which puts them round the rim of the map where their bounds are tight for most pairs. The
    // biggest region's first tile seeds the choice.
    const int want = landmarkCount(n);
    std::vector<int32_t> regionSize;
    for (int32_t r : region) {
        if (r < 0) continue;
        if (size_t(r) >= regionSize.size()) regionSize.resize(size_t(r) + 1, 0);
        ++regionSize[size_t(r)];
    }
    if (want == 0 || regionSize.empty()) return t;
    const int32_t big = int32_t(std::max_element(regionSize.begin(), regionSize.end()) - regionSize.begin());
    const int32_t seed = int32_t(std::find(region.begin(), region.end(), big) - region.begin());
    region = {};
    auto at = [&](const std::vector<uint32_t>& padded, size_t i) {
        return padded[(i / size_t(width) + 1) * size_t(pw) + i % size_t(width) + 1];
    };
    if (cancelled()) return {};
    std::vector<uint32_t> dist, nearest(n, PathTables::kUnreached);
    if (!distancesFrom(seed, width, pw, freePad, dist, cancel)) return {};
    auto farthest = [&](auto&& value) {
        int32_t best = -1;
        uint32_t bestD = 0;
        for (size_t i = 0; i < n; ++i) {
            uint32_t v = value(i);
            if (v != PathTables::kUnreached && v > bestD) bestD = v, best = int32_t(i);
        }
        return best;
    };
    std::vector<std::vector<uint32_t>> chosen;
    for (int32_t next = farthest([&](size_t i) { return at(dist, i); });
         next >= 0 && int(chosen.size()) < want;
         next = farthest([&](size_t i) { return nearest[i]; })) {
        if (!distancesFrom(next, width, pw, freePad, dist, cancel)) return {};
        std::vector<uint32_t> plain(n);
        for (size_t i = 0; i < n; ++i) {
            plain[i] = at(dist, i);
            nearest[i] = std::min(nearest[i], plain[i]);
        }
        chosen.push_back(std::move(plain));
    }
    const int l = int(chosen.size());
    t.landmarks = l;
    t.landmarkBase.assign(blocks * size_t(l), PathTables::kNoBase);
    t.landmarkOffset.assign(blocks * 64 * size_t(l), PathTables::kNoOffset);
    for (int k = 0; k < l; ++k) {
        if (cancelled()) return {};
        const std::vector<uint32_t>& d = chosen[size_t(k)];
        std::vector<uint32_t> lo(blocks, PathTables::kUnreached), hi(blocks, 0);
        forEachTileByBlock(width, height, [&](size_t b, int, size_t i) {
            if (d[i] == PathTables::kUnreached) return;
            lo[b] = std::min(lo[b], d[i]);
            hi[b] = std::max(hi[b], d[i]);
        });
        for (size_t b = 0; b < blocks; ++b) {
            uint32_t& base = t.landmarkBase[b * size_t(l) + size_t(k)];
            if (lo[b] == PathTables::kUnreached) continue;
            if (hi[b] - lo[b] < PathTables::kNoOffset && lo[b] < PathTables::kNoBase) {
                base = lo[b];
                continue;
            }
            base = PathTables::kWide | uint32_t(t.wide.size() / 64);
            t.wide.resize(t.wide.size() + 64, PathTables::kUnreached);
        }
        forEachTileByBlock(width, height, [&](size_t b, int slot, size_t i) {
            const uint32_t base = t.landmarkBase[b * size_t(l) + size_t(k)];
            if (d[i] == PathTables::kUnreached || base == PathTables::kNoBase) return;
            if (base & PathTables::kWide) t.wide[size_t(base & ~PathTables::kWide) * 64 + size_t(slot)] = d[i];
            else t.landmarkOffset[(b * size_t(l) + size_t(k)) * 64 + size_t(slot)] = uint8_t(d[i] - base);
        });
    }
    return t;
}

void AstarPath::clear() {
    width_ = height_ = blocksW_ = 0;
    tables_.reset();
    landmarks_ = 0;
    blockSlot_.clear();
    blockFree_.clear();
    costs_.clear();
    costsUsed_ = 0;
    heads_.clear();
    pool_.clear();
    far_.clear();
    steps_.clear();
    lastCost_ = -1;
    lastExpanded_ = 0;
    lastTouched_ = 0;
}

void AstarPath::setGrid(int width, int height, std::span<const uint8_t> blocked) {
    setGrid(width, height, blocked, nullptr);
    if (width_ > 0) setTables(std::make_shared<const PathTables>(buildTables(width, height, blocked)));
}

void AstarPath::setGrid(int width, int height, std::span<const uint8_t> blocked, std::shared_ptr<const PathTables> tables) {
    clear();
    // Positions are packed in 16 bits each.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return;
    if (blocked.size() < size_t(width) * size_t(height)) return;
    width_ = width;
    height_ = height;
    blocksW_ = (width + 7) / 8;
    blockFree_.assign(size_t(blocksW_) * size_t((height + 7) / 8), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = blocked.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            if (!row[x]) blockFree_[blockOf(x, y)] |= uint64_t(1) << inBlock(x, y);
    }
    blockSlot_.assign(size_t(blocksW_) * size_t((height + 7) / 8), 0);
    heads_.assign(kRing, -1);
    if (tables) setTables(std::move(tables));
}

bool AstarPath::setTables(std::shared_ptr<const PathTables> tables) {
    if (!tables || tables->width != width_ || tables->height != height_ || !tables->consistent()) return false;
    tables_ = std::move(tables);
    landmarks_ = tables_->landmarks;
    return true;
}

size_t AstarPath::memoryBytes() const {
    size_t b = blockFree_.capacity() * 8 + blockSlot_.capacity() * 4 + costs_.size() * kChunk * sizeof(BlockCosts) +
               heads_.capacity() * sizeof(int32_t) + pool_.capacity() * sizeof(OpenEntry) +
               far_.capacity() * sizeof(far_[0]) + steps_.capacity() * sizeof(TilePos);
    return b + (tables_ ? tables_->bytes() : 0);
}

int32_t AstarPath::regionOf(int x, int y) const {
    if (!tables_ || !isFree(x, y)) return -1;
    uint32_t e = tables_->blockRegion[blockOf(x, y)];
    if (!(e & PathTables::kMixed)) return int32_t(e);
    return tables_->mixedRegions[size_t(e & ~PathTables::kMixed) * 64 + inBlock(x, y)];
}

uint32_t AstarPath::landmarkDistance(int k, int x, int y) const {
    const size_t b = blockOf(x, y), slot = inBlock(x, y), l = size_t(landmarks_);
    const uint32_t base = tables_->landmarkBase[b * l + size_t(k)];
    if (base & PathTables::kWide) return tables_->wide[size_t(base & ~PathTables::kWide) * 64 + slot];
    const uint8_t off = tables_->landmarkOffset[(b * l + size_t(k)) * 64 + slot];
    return off == PathTables::kNoOffset ? PathTables::kUnreached : base + off;
}

// The larger of the octile distance to the goal and max over the landmarks of
// |d(L, goal) - d(L, tile)|, lanes without a walk counting 0.
int AstarPath::estimate(int x, int y) const {
    int h = octile({x, y}, goal_);
    if (landmarks_ == 0) return h;
    const size_t b = blockOf(x, y), slot = inBlock(x, y), l = size_t(landmarks_);
    const uint32_t* base = tables_->landmarkBase.data() + b * l;
    const uint8_t* off = tables_->landmarkOffset.data() + b * l * 64 + slot;
    for (size_t k = 0; k < l; ++k) {
        if (!goalValid_[k]) continue;
        uint32_t d;
        if (base[k] & PathTables::kWide) {
            d = tables_->wide[size_t(base[k] & ~PathTables::kWide) * 64 + slot];
            if (d == PathTables::kUnreached) continue;
        } else {
            if (off[k * 64] == PathTables::kNoOffset) continue;
            d = base[k] + off[k * 64];
        }
        h = std::max(h, std::abs(int32_t(d) - goalLandmark_[k]));
    }
    return h;
}

bool AstarPath::isFree(int x, int y) const { return freeAt(x, y); }

bool AstarPath::canStep(TilePos from, TilePos to) const {
    int dx = to.x - from.x, dy = to.y - from.y;
    if (std::abs(dx) > 1 || std::abs(dy) > 1 || (dx == 0 && dy == 0)) return false;
    if (!isFree(to.x, to.y)) return false;
    if (dx != 0 && dy != 0) return isFree(from.x + dx, from.y) && isFree(from.x, from.y + dy);
    return true;
}

int AstarPath::octile(TilePos a, TilePos b) {
    int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return kStraightCost * std::max(dx, dy) + (kDiagonalCost - kStraightCost) * std::min(dx, dy);
}

bool AstarPath::findPath(TilePos start, TilePos goal) {
    const int ready = prepare(start, goal);
    if (ready <= 0) return ready < 0;
    bool found = search(start, goal);
    // A flood of a big region leaves big search state; it is not kept for the next search.
    constexpr size_t kKeepEntries = 4096, kKeepChunks = 1;
    if (pool_.capacity() > kKeepEntries) std::vector<OpenEntry>().swap(pool_);
    if (far_.capacity() > kKeepEntries) std::vector<std::pair<uint32_t, OpenEntry>>().swap(far_);
    if (costs_.size() > kKeepChunks) costs_.resize(kKeepChunks);
    return found;
}

int AstarPath::prepare(TilePos start, TilePos goal) {
    steps_.clear();
    lastCost_ = -1;
    lastExpanded_ = 0;
    lastTouched_ = 0;
    if (width_ == 0 || !isFree(goal.x, goal.y)) return 0;
    if (start.x < 0 || start.y < 0 || start.x >= width_ || start.y >= height_) return 0;
    if (start == goal) {
        lastCost_ = 0;
        return -1;
    }
    // A start on a blocked tile (placed there by the server) may still step off it.
    if (tables_) {
        int32_t from = regionOf(start.x, start.y);
        if (from >= 0 && from != regionOf(goal.x, goal.y)) return 0;
    }
    goal_ = goal;
    for (int k = 0; k < PathTables::kMaxLandmarks; ++k) {
        const uint32_t d = k < landmarks_ ? landmarkDistance(k, goal.x, goal.y) : PathTables::kUnreached;
        goalValid_[k] = d != PathTables::kUnreached;
        goalLandmark_[k] = d == PathTables::kUnreached ? 0 : int32_t(d);
    }
    return 1;
}

// The block search's open list: a ring of buckets by key over pool_, entries further ahead than
// the ring waiting in far_. Keys taken never fall (the estimate is consistent).
void AstarPath::ringReset(uint32_t key) {
    std::fill(heads_.begin(), heads_.end(), -1);
    pool_.clear();
    far_.clear();
    curKey_ = key;
    farMin_ = UINT32_MAX;
    inRing_ = 0;
}

void AstarPath::ringPush(uint32_t key, int32_t item) {
    if (key - curKey_ >= kRing) {
        far_.push_back({key, {item, int32_t(key), -1}});
        farMin_ = std::min(farMin_, key);
        return;
    }
    int32_t& head = heads_[key & (kRing - 1)];
    pool_.push_back({item, int32_t(key), head});
    head = int32_t(pool_.size() - 1);
    ++inRing_;
}

void AstarPath::pullFar() {
    std::vector<std::pair<uint32_t, OpenEntry>> later;
    farMin_ = UINT32_MAX;
    for (const auto& [key, e] : far_) {
        if (key - curKey_ < kRing) {
            ringPush(key, e.item);
        } else {
            later.push_back({key, e});
            farMin_ = std::min(farMin_, key);
        }
    }
    far_.swap(later);
}

bool AstarPath::ringPop(uint32_t& key, int32_t& item) {
    if (inRing_ == 0) {
        if (far_.empty()) return false;
        curKey_ = farMin_;
        pullFar();
    }
    int32_t* head = &heads_[curKey_ & (kRing - 1)];
    while (*head < 0) {
        head = &heads_[++curKey_ & (kRing - 1)];
        if (farMin_ - curKey_ < kRing) pullFar();
    }
    const OpenEntry e = pool_[size_t(*head)];
    *head = e.next;
    --inRing_;
    key = curKey_;
    item = e.item;
    return true;
}

AstarPath::BlockCosts& AstarPath::costs(size_t b) {
    if (BlockCosts* c = findCosts(b)) return *c;
    blockSlot_[b] = uint32_t(costsUsed_);
    if (costsUsed_ == costs_.size() * kChunk) costs_.push_back(std::make_unique_for_overwrite<BlockCosts[]>(kChunk));
    BlockCosts& c = costSlot(costsUsed_++);
    c.block = uint32_t(b);
    c.key = kNoCost;
    c.pending = 0;
    std::memset(c.g, 0x7F, sizeof c.g);
    blockEstimates(b, c.h);
    ++lastTouched_;
    return c;
}

// estimate() for the 64 tiles of a block at once. With SSE2 and a block whose landmark bounds fit
// 16 bits (all but the farthest corners of huge maps): per landmark k the tile's distance is
// base_k + off (off a byte) and the goal's is G_k, so with c_k = G_k - base_k,
// |off - c_k| = |off - clamp(c_k, 0, 255)| + (the part of c_k outside 0..255), the first in
// bytes for 16 tiles at once (a landmark's 64 bytes of a block lie side by side), the second
// added in 16-bit lanes. A tile no walk from L reaches (its byte kNoOffset) gets no real bound
// from L, but when the goal has a walk from L such a tile lies in another region and is never
// reached, so its estimate is never used (a blocked start takes the octile distance).
void AstarPath::blockEstimates(size_t b, int32_t* h) const {
    const int x0 = int(b % size_t(blocksW_)) * 8, y0 = int(b / size_t(blocksW_)) * 8;
#if defined(__SSE2__)
    const size_t l = size_t(landmarks_);
    uint8_t near[PathTables::kMaxLandmarks];
    int16_t extra[PathTables::kMaxLandmarks];
    uint8_t used[PathTables::kMaxLandmarks];  // the landmarks with a bound here
    size_t n = 0;
    bool packed = !portable_ && width_ < 0x7FF0 && height_ < 0x7FF0;  // coordinate differences fit 16 bits
    const uint32_t* base = l > 0 ? tables_->landmarkBase.data() + b * l : nullptr;
    for (size_t k = 0; k < l && packed; ++k) {
        if (!goalValid_[k] || base[k] == PathTables::kNoBase) continue;
        if (base[k] & PathTables::kWide) {
            packed = false;
            break;
        }
        const int64_t ck = int64_t(goalLandmark_[k]) - int64_t(base[k]);
        const int64_t e = ck < 0 ? -ck : (ck > 255 ? ck - 255 : 0);
        if (e > 32767 - 255) {
            packed = false;
            break;
        }
        near[n] = uint8_t(std::clamp<int64_t>(ck, 0, 255));
        extra[n] = int16_t(e);
        used[n++] = uint8_t(k);
    }
    if (packed) {
        const __m128i zero = _mm_setzero_si128();
        // The landmark bounds, 16-bit, a row of tiles per register.
        __m128i bounds[8] = {zero, zero, zero, zero, zero, zero, zero, zero};
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* bytes = tables_->landmarkOffset.data() + (b * l + used[i]) * 64;
            const __m128i nearV = _mm_set1_epi8(char(near[i])), extraV = _mm_set1_epi16(extra[i]);
            for (int q = 0; q < 4; ++q) {
                const __m128i off = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q));
                const __m128i diff = _mm_or_si128(_mm_subs_epu8(off, nearV), _mm_subs_epu8(nearV, off));
                bounds[2 * q] = _mm_max_epi16(bounds[2 * q], _mm_add_epi16(_mm_unpacklo_epi8(diff, zero), extraV));
                bounds[2 * q + 1] = _mm_max_epi16(bounds[2 * q + 1], _mm_add_epi16(_mm_unpackhi_epi8(diff, zero), extraV));
            }
        }
        // Octile: 10 * max(dx, dy) + 4 * min(dx, dy), dx per column in 16-bit lanes.
        const __m128i dxv = [&] {
            const __m128i xs = _mm_add_epi16(_mm_set1_epi16(int16_t(x0 - goal_.x)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
            return _mm_max_epi16(xs, _mm_sub_epi16(zero, xs));
        }();
        for (int row = 0; row < 8; ++row) {
            const __m128i bound = bounds[row];
            const int dy = std::abs(y0 + row - goal_.y);
            const __m128i dyv = _mm_set1_epi16(int16_t(dy));
            const __m128i mx = _mm_max_epi16(dxv, dyv), mn = _mm_min_epi16(dxv, dyv);
            auto octile4 = [](__m128i m, __m128i n) {
                return _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(m, 3), _mm_slli_epi32(m, 1)), _mm_slli_epi32(n, 2));
            };
            auto max4 = [](__m128i a, __m128i c) {
                const __m128i more = _mm_cmpgt_epi32(a, c);
                return _mm_or_si128(_mm_and_si128(more, a), _mm_andnot_si128(more, c));
            };
            const __m128i octLo = octile4(_mm_unpacklo_epi16(mx, zero), _mm_unpacklo_epi16(mn, zero));
            const __m128i octHi = octile4(_mm_unpackhi_epi16(mx, zero), _mm_unpackhi_epi16(mn, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h + row * 8), max4(octLo, _mm_unpacklo_epi16(bound, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h + row * 8 + 4), max4(octHi, _mm_unpackhi_epi16(bound, zero)));
        }
        return;
    }
#endif
    for (int t = 0; t < 64; ++t) {
        const int x = x0 + (t & 7), y = y0 + (t >> 3);
        h[t] = x < width_ && y < height_ ? estimate(x, y) : 0;
    }
}

namespace {

// Moves of a block's tile bits by one tile; bits leaving the block are dropped.
constexpr uint64_t kCol0 = 0x0101010101010101ull, kCol7 = 0x8080808080808080ull;
inline uint64_t east(uint64_t m) { return (m << 1) & ~kCol0; }
inline uint64_t west(uint64_t m) { return (m >> 1) & ~kCol7; }
inline uint64_t south(uint64_t m) { return m << 8; }
inline uint64_t north(uint64_t m) { return m >> 8; }
constexpr uint64_t shiftBits(uint64_t m, int k) { return k >= 0 ? m << k : m >> -k; }

#if defined(__SSE2__)
// A row of 8 tile bits as 16-bit lanes where the bit is set: all ones, or the largest cost.
template <int16_t kSet>
struct LaneMasks {
    alignas(16) int16_t lanes[256][8];
    constexpr LaneMasks() : lanes{} {
        for (int m = 0; m < 256; ++m)
            for (int i = 0; i < 8; ++i) lanes[m][i] = int16_t((m >> i) & 1 ? kSet : 0);
    }
};
constexpr LaneMasks<-1> kLaneMasks;
constexpr LaneMasks<0x7FFF> kInfLanes;
inline __m128i laneMask(uint64_t bits8) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneMasks.lanes[bits8]));
}
inline __m128i infLanes(uint64_t bits8) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kInfLanes.lanes[bits8]));
}
#endif

// A step (dx, dy) out of a block into the neighbour (nx, ny) (each 0 or the step's own sign):
// the tiles it starts from, how their bits move to the target's slot in the neighbour, and for a
// diagonal step the blocks and moves of the two tiles beside it (the target's row in the
// source's row of blocks, its column in the source's column of blocks). Blocks are numbered
// (ny + 1) * 3 + nx + 1 round the source block (4).
struct CrossStep {
    uint64_t from;
    int8_t shift, shiftA, shiftB;
    uint8_t block, blockA, blockB;
    int8_t dx, dy;
    int32_t cost;
};

constexpr std::array<CrossStep, 16> makeCrossSteps() {
    std::array<CrossStep, 16> steps{};
    size_t n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            for (int ny = std::min(0, dy); ny <= std::max(0, dy); ++ny) {
                for (int nx = std::min(0, dx); nx <= std::max(0, dx); ++nx) {
                    if (!nx && !ny) continue;
                    CrossStep c{};
                    for (int t = 0; t < 64; ++t) {
                        const int lx = t & 7, ly = t >> 3;
                        const bool outX = lx + dx < 0 || lx + dx > 7, outY = ly + dy < 0 || ly + dy > 7;
                        if (outX == (nx != 0) && outY == (ny != 0)) c.from |= uint64_t(1) << t;
                    }
                    c.shift = int8_t(dx + 8 * dy - 8 * nx - 64 * ny);
                    c.block = uint8_t((ny + 1) * 3 + nx + 1);
                    c.dx = int8_t(nx);
                    c.dy = int8_t(ny);
                    if (dx && dy) {
                        c.blockA = uint8_t(4 + nx);  // (x + dx, y)
                        c.shiftA = int8_t(8 * dy - 64 * ny);
                        c.blockB = uint8_t((ny + 1) * 3 + 1);  // (x, y + dy)
                        c.shiftB = int8_t(dx - 8 * nx);
                        c.cost = AstarPath::kDiagonalCost;
                    } else {
                        c.blockA = c.blockB = c.block;
                        c.cost = AstarPath::kStraightCost;
                    }
                    steps[n++] = c;
                }
            }
        }
    }
    return steps;
}
constexpr std::array<CrossStep, 16> kCrossSteps = makeCrossSteps();

}  // namespace

// Expands a block: the least costs inside it from its pending tiles (each cost the pending
// tile's plus the walk inside the block), then the steps from its tiles whose cost fell into the
// neighbouring blocks. Tiles whose g + h is not below the best cost found for the goal are left
// as they were: no walk through them can beat it.
void AstarPath::expandBlock(BlockCosts& c) {
    const size_t b = c.block;
    const uint64_t free = blockFree_[b];
    // A diagonal step inside the block needs its target and both tiles beside it free.
    const uint64_t okSE = free & south(free) & east(free), okSW = free & south(free) & west(free);
    const uint64_t okNE = free & north(free) & east(free), okNW = free & north(free) & west(free);
    uint64_t pending = c.pending;
    c.pending = 0;
    c.key = kNoCost;
    ++lastExpanded_;
    uint64_t changed = 0;
    const int bx = int(b % size_t(blocksW_)), by = int(b / size_t(blocksW_));
    const int bh = (height_ + 7) / 8;
    uint64_t around[9];
    BlockCosts* near[9] = {};  // the neighbours' costs, where this search has them
    for (int ny = -1; ny <= 1; ++ny)
        for (int nx = -1; nx <= 1; ++nx) {
            const int x = bx + nx, y = by + ny;
            const bool inside = x >= 0 && y >= 0 && x < blocksW_ && y < bh;
            const size_t nb = size_t(y) * size_t(blocksW_) + size_t(x);
            around[(ny + 1) * 3 + nx + 1] = inside ? blockFree_[nb] : 0;
            if (!inside || !(nx || ny)) continue;
            near[(ny + 1) * 3 + nx + 1] = findCosts(nb);
            // A neighbour this search has not reached yet is likely reached from here: its
            // landmark bytes are fetched while this block is worked on.
            if (landmarks_ > 0 && !near[(ny + 1) * 3 + nx + 1]) {
                const size_t l = size_t(landmarks_);
                const uint8_t* bytes = tables_->landmarkOffset.data() + nb * l * 64;
                for (size_t o = 0; o < 64 * l; o += 64) __builtin_prefetch(bytes + o);
                __builtin_prefetch(tables_->landmarkBase.data() + nb * l);
            }
        }
#if defined(__SSE2__)
    if (!portable_) {
        // Costs relative to the least pending one in 16-bit lanes, a block row per register. A pending
        // tile too far above it (a wall through the block) waits for the block's next turn.
        constexpr int16_t kInf = 0x7FFF;
        constexpr int32_t kFar = kInf - 64 * kDiagonalCost;
        int32_t base = kNoCost;
        for (uint64_t m = pending; m; m &= m - 1) base = std::min(base, c.g[std::countr_zero(m)]);
        for (uint64_t m = pending; m; m &= m - 1) {
            const int t = std::countr_zero(m);
            if (c.g[t] - base <= kFar) continue;
            pending &= ~(uint64_t(1) << t);
            c.pending |= uint64_t(1) << t;
            c.key = std::min(c.key, c.g[t] + c.h[t]);
        }
        if (c.pending) ringPush(uint32_t(c.key), int32_t(blockSlot_[b]));
        const __m128i baseV = _mm_set1_epi32(base), inf = _mm_set1_epi16(kInf);
        __m128i row[8];
        for (int r = 0; r < 8; ++r) {
            const __m128i lo = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.g + r * 8)), baseV);
            const __m128i hi = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c.g + r * 8 + 4)), baseV);
            const uint64_t sources = (pending >> (8 * r)) & 0xFF;
            row[r] = _mm_or_si128(_mm_and_si128(_mm_packs_epi32(lo, hi), laneMask(sources)), infLanes(~sources & 0xFF));
        }
        // Steps allowed into each tile, by where they come from (the target must be free), as the
        // lanes that take no step: 0 to take it, the largest cost to refuse it. Worked out per row
        // from the free lanes of the row and the rows beside it, as the bit masks above are: a
        // lane shift up is east(), down is west(). A straight step from the row above or below
        // needs only its target free (the rows a sweep takes from always exist).
        enum { kW, kW2, kW4, kE, kE2, kE4, kV, kNW, kNE, kSW, kSE, kKinds };
        __m128i refused[8][kKinds];
        {
            __m128i freeRow[10];
            freeRow[0] = freeRow[9] = _mm_setzero_si128();
            for (int r = 0; r < 8; ++r) freeRow[r + 1] = laneMask((free >> (8 * r)) & 0xFF);
            const __m128i infV = _mm_set1_epi16(kInf);
            const __m128i notFirst = _mm_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1);
            const __m128i notLast = _mm_setr_epi16(-1, -1, -1, -1, -1, -1, -1, 0);
            for (int r = 0; r < 8; ++r) {
                const __m128i f = freeRow[r + 1];
                const __m128i w = _mm_and_si128(f, notFirst), e = _mm_and_si128(f, notLast);
                const __m128i w2 = _mm_and_si128(w, _mm_slli_si128(w, 2)), e2 = _mm_and_si128(e, _mm_srli_si128(e, 2));
                const __m128i fromWest = _mm_slli_si128(f, 2), fromEast = _mm_srli_si128(f, 2);
                const __m128i up = _mm_and_si128(f, freeRow[r]), down = _mm_and_si128(f, freeRow[r + 2]);
                __m128i* no = refused[r];
                no[kW] = _mm_andnot_si128(w, infV);
                no[kW2] = _mm_andnot_si128(w2, infV);
                no[kW4] = _mm_andnot_si128(_mm_and_si128(w2, _mm_slli_si128(w2, 4)), infV);
                no[kE] = _mm_andnot_si128(e, infV);
                no[kE2] = _mm_andnot_si128(e2, infV);
                no[kE4] = _mm_andnot_si128(_mm_and_si128(e2, _mm_srli_si128(e2, 4)), infV);
                no[kV] = _mm_andnot_si128(f, infV);
                no[kNW] = _mm_andnot_si128(_mm_and_si128(up, fromWest), infV);    // okSE
                no[kNE] = _mm_andnot_si128(_mm_and_si128(up, fromEast), infV);    // okSW
                no[kSW] = _mm_andnot_si128(_mm_and_si128(down, fromWest), infV);  // okNE
                no[kSE] = _mm_andnot_si128(_mm_and_si128(down, fromEast), infV);  // okNW
            }
        }
        const __m128i straight = _mm_set1_epi16(kStraightCost), diagonal = _mm_set1_epi16(kDiagonalCost);
        const __m128i straight2 = _mm_set1_epi16(2 * kStraightCost), straight4 = _mm_set1_epi16(4 * kStraightCost);
        auto step = [](__m128i v, __m128i from, __m128i cost, __m128i no) {
            return _mm_min_epi16(v, _mm_or_si128(_mm_adds_epi16(from, cost), no));
        };
        // One row: from the row above or below (already swept; `k` names its two diagonal
        // masks), then along the row both ways over runs of free tiles (one, two and four tiles at
        // a time). A row the steps from the next row leave as it was is still settled along itself
        // after the first sweep.
        bool first = true;
        auto relaxRow = [&](int r, int from, int k) __attribute__((always_inline)) {
            __m128i v = row[r];
            const __m128i* no = refused[r];
            if (from >= 0) {
                const __m128i p = row[from];
                v = step(v, p, straight, no[kV]);
                v = step(v, _mm_slli_si128(p, 2), diagonal, no[k]);
                v = step(v, _mm_srli_si128(p, 2), diagonal, no[k + 1]);
                if (!first && _mm_movemask_epi8(_mm_cmpeq_epi16(v, row[r])) == 0xFFFF) return _mm_setzero_si128();
            }
            v = step(v, _mm_slli_si128(v, 2), straight, no[kW]);
            v = step(v, _mm_slli_si128(v, 4), straight2, no[kW2]);
            v = step(v, _mm_slli_si128(v, 8), straight4, no[kW4]);
            v = step(v, _mm_srli_si128(v, 2), straight, no[kE]);
            v = step(v, _mm_srli_si128(v, 4), straight2, no[kE2]);
            v = step(v, _mm_srli_si128(v, 8), straight4, no[kE4]);
            const __m128i moved = _mm_xor_si128(v, row[r]);
            row[r] = v;
            return moved;
        };
        auto down = [&] {
            __m128i moved = relaxRow(0, -1, kNW);
            for (int r = 1; r < 8; ++r) moved = _mm_or_si128(moved, relaxRow(r, r - 1, kNW));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(moved, _mm_setzero_si128())) != 0xFFFF;
        };
        auto up = [&] {
            __m128i moved = relaxRow(7, -1, kSW);
            for (int r = 6; r >= 0; --r) moved = _mm_or_si128(moved, relaxRow(r, r + 1, kSW));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(moved, _mm_setzero_si128())) != 0xFFFF;
        };
        // Sweeps until one changes nothing after the other direction's: then every step holds. The
        // first goes away from where most pending tiles lie.
        const bool fromBelow = std::popcount(pending >> 32) > std::popcount(pending & 0xFFFFFFFFu);
        bool downNext = !fromBelow;
        (downNext ? down() : up());
        first = false;
        for (downNext = !downNext; downNext ? down() : up(); downNext = !downNext) {
        }
        // Back to full costs: a tile takes its new cost when it fell (or it was pending) and its
        // g + h stays below the best goal cost known before this block (the tiles on the way to a
        // goal found here must keep their costs for the walk read back).
        const __m128i bestV = _mm_set1_epi32(best_), zero = _mm_setzero_si128();
        if (b == goalBlock_) {
            alignas(16) int16_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), row[goalSlot_ >> 3]);
            const int16_t v = lanes[goalSlot_ & 7];
            if (v != kInf && base + v < c.g[goalSlot_]) c.g[goalSlot_] = best_ = base + v;
        }
        for (int r = 0; r < 8; ++r) {
            const __m128i reached = _mm_cmplt_epi16(row[r], inf);
            const __m128i wasPending = laneMask((pending >> (8 * r)) & 0xFF);
            const __m128i vLo = _mm_add_epi32(_mm_unpacklo_epi16(row[r], zero), baseV);
            const __m128i vHi = _mm_add_epi32(_mm_unpackhi_epi16(row[r], zero), baseV);
            __m128i* g = reinterpret_cast<__m128i*>(c.g + r * 8);
            const __m128i* h = reinterpret_cast<const __m128i*>(c.h + r * 8);
            const __m128i oldLo = _mm_loadu_si128(g), oldHi = _mm_loadu_si128(g + 1);
            const __m128i keepLo = _mm_and_si128(_mm_unpacklo_epi16(reached, reached),
                                                 _mm_or_si128(_mm_cmplt_epi32(vLo, oldLo), _mm_unpacklo_epi16(wasPending, wasPending)));
            const __m128i keepHi = _mm_and_si128(_mm_unpackhi_epi16(reached, reached),
                                                 _mm_or_si128(_mm_cmplt_epi32(vHi, oldHi), _mm_unpackhi_epi16(wasPending, wasPending)));
            const __m128i takeLo = _mm_and_si128(keepLo, _mm_cmplt_epi32(_mm_add_epi32(vLo, _mm_loadu_si128(h)), bestV));
            const __m128i takeHi = _mm_and_si128(keepHi, _mm_cmplt_epi32(_mm_add_epi32(vHi, _mm_loadu_si128(h + 1)), bestV));
            _mm_storeu_si128(g, _mm_or_si128(_mm_and_si128(takeLo, vLo), _mm_andnot_si128(takeLo, oldLo)));
            _mm_storeu_si128(g + 1, _mm_or_si128(_mm_and_si128(takeHi, vHi), _mm_andnot_si128(takeHi, oldHi)));
            const uint64_t bits = uint64_t(_mm_movemask_ps(_mm_castsi128_ps(takeLo))) |
                                  uint64_t(_mm_movemask_ps(_mm_castsi128_ps(takeHi))) << 4;
            changed |= bits << (8 * r);
        }
    } else
#endif
    {
        // Multi-source Dijkstra by cost levels: bit masks of the tiles first reached at a cost (steps
        // cost 10 and 14, so 16 levels ahead hold every open one).
        int32_t srcG[64];
        uint8_t srcT[64];
        int ns = 0;
        for (uint64_t m = pending; m; m &= m - 1) {
            const int t = std::countr_zero(m);
            const int32_t g = c.g[t];
            int i = ns++;
            while (i > 0 && srcG[i - 1] > g) {
                srcG[i] = srcG[i - 1];
                srcT[i] = srcT[i - 1];
                --i;
            }
            srcG[i] = g;
            srcT[i] = uint8_t(t);
        }
        uint64_t level[16] = {};
        uint32_t occupied = 0;  // bit per non-empty level slot
        uint64_t settled = 0;
        const uint64_t goalBit = b == goalBlock_ ? uint64_t(1) << goalSlot_ : 0;
        int si = 0;
        int32_t d = srcG[0];
        for (;;) {
            uint64_t m = 0;
            const uint32_t at = uint32_t(d) & 15;
            if (occupied & (1u << at)) {
                m = level[at];
                level[at] = 0;
                occupied &= ~(1u << at);
            }
            while (si < ns && srcG[si] == d) m |= uint64_t(1) << srcT[si++];
            m &= ~settled;
            settled |= m;
            if (m & goalBit) {
                m &= ~goalBit;
                if (d < c.g[goalSlot_]) c.g[goalSlot_] = best_ = d;
            }
            uint64_t prop = 0;
            for (; m; m &= m - 1) {
                const int t = std::countr_zero(m);
                const int32_t gt = c.g[t];
                const uint64_t bit = uint64_t(1) << t;
                if (d > gt || (d == gt && !(pending & bit))) continue;
                if (d + c.h[t] >= best_) continue;
                c.g[t] = d;
                prop |= bit;
            }
            if (prop) {
                changed |= prop;
                const uint64_t straight = (east(prop) | west(prop) | south(prop) | north(prop)) & free & ~settled;
                const uint64_t diagonal = ((east(south(prop)) & okSE) | (west(south(prop)) & okSW) |
                                           (east(north(prop)) & okNE) | (west(north(prop)) & okNW)) & ~settled;
                if (straight) {
                    const uint32_t s = uint32_t(d + kStraightCost) & 15;
                    level[s] |= straight;
                    occupied |= 1u << s;
                }
                if (diagonal) {
                    const uint32_t s = uint32_t(d + kDiagonalCost) & 15;
                    level[s] |= diagonal;
                    occupied |= 1u << s;
                }
            }
            int32_t next = si < ns ? srcG[si] : kNoCost;
            if (occupied) {
                const uint32_t from = uint32_t(d + 1) & 15;
                const uint32_t rot = ((occupied | (occupied << 16)) >> from) & 0xFFFF;
                next = std::min(next, d + 1 + std::countr_zero(rot));
            }
            if (next == kNoCost) break;
            d = next;
        }
    }

    // Steps out of the block from its tiles whose cost fell. A neighbour whose key fell joins the
    // open list once, after every step into it.
    uint32_t stepped = 0;  // bit per neighbour stepped into
    int32_t keyBefore[9] = {};
    for (const CrossStep& step : kCrossSteps) {
        const uint64_t from = changed & step.from;
        if (!from) continue;
        uint64_t to = shiftBits(from, step.shift) & around[step.block] & shiftBits(around[step.blockA], step.shiftA) &
                      shiftBits(around[step.blockB], step.shiftB);
        if (!to) continue;
        BlockCosts*& n = near[step.block];
        if (!n) n = &costs(size_t(by + step.dy) * size_t(blocksW_) + size_t(bx + step.dx));
        if (!(stepped & (1u << step.block))) {
            stepped |= 1u << step.block;
            keyBefore[step.block] = n->key;
        }
        const size_t nb = n->block;
        for (; to; to &= to - 1) {
            const int t = std::countr_zero(to);
            const int32_t ng = c.g[t - step.shift] + step.cost;
            if (ng >= n->g[t]) continue;
            if (nb == goalBlock_ && size_t(t) == goalSlot_) {
                n->g[t] = best_ = ng;
                continue;
            }
            const int32_t f = ng + n->h[t];
            if (f >= best_) continue;
            n->g[t] = ng;
            n->pending |= uint64_t(1) << t;
            n->key = std::min(n->key, f);
        }
    }
    for (; stepped; stepped &= stepped - 1) {
        const int k = std::countr_zero(stepped);
        if (near[k]->key < keyBefore[k]) ringPush(uint32_t(near[k]->key), int32_t(blockSlot_[near[k]->block]));
    }
}

bool AstarPath::search(TilePos start, TilePos goal) {
    costsUsed_ = 0;
    best_ = kNoCost;
    goalBlock_ = blockOf(goal.x, goal.y);
    goalSlot_ = inBlock(goal.x, goal.y);
    const size_t sb = blockOf(start.x, start.y), ss = inBlock(start.x, start.y);
    BlockCosts& s0 = costs(sb);
    if (!isFree(start.x, start.y)) s0.h[ss] = octile(start, goal);
    s0.g[ss] = 0;
    s0.pending = uint64_t(1) << ss;
    s0.key = s0.h[ss];
    ringReset(uint32_t(s0.key));
    ringPush(uint32_t(s0.key), int32_t(blockSlot_[sb]));
    uint32_t key;
    int32_t item;
    while (ringPop(key, item)) {
        if (int32_t(key) >= best_) break;
        BlockCosts& c = costSlot(size_t(item));
        if (c.pending == 0 || uint32_t(c.key) != key) continue;
        expandBlock(c);
    }
    if (best_ == kNoCost) return false;
    lastCost_ = best_;
    buildSteps(start, goal);
    return true;
}

// The walk read back from the costs: from the goal, a step back to any neighbour it may be
// reached from whose cost plus the step's is the tile's cost. Every cost is that of a real walk
// and the goal's is the least, so each tile on the way back has its least cost too.
void AstarPath::buildSteps(TilePos start, TilePos goal) {
    TilePos at = goal;
    int32_t g = best_;
    while (!(at == start)) {
        steps_.push_back(at);
        bool stepped = false;
        for (int k = 0; k < 8 && !stepped; ++k) {
            static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
            const TilePos from{at.x + kDx[k], at.y + kDy[k]};
            if (from.x < 0 || from.y < 0 || from.x >= width_ || from.y >= height_) continue;
            const BlockCosts* c = findCosts(blockOf(from.x, from.y));
            if (!c) continue;
            const int32_t gf = c->g[inBlock(from.x, from.y)];
            const int32_t step = (kDx[k] && kDy[k]) ? kDiagonalCost : kStraightCost;
            if (gf + step != g || !canStep(from, at)) continue;
            at = from;
            g = gf;
            stepped = true;
        }
        if (!stepped) {  // cannot happen with consistent costs; no partial walk is handed out
            steps_.clear();
            return;
        }
    }
    std::reverse(steps_.begin(), steps_.end());
}

}  // namespace native
