#include "native/AstarPath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <bit>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace native {

namespace {

// The 8 steps by direction (0 up, then clockwise), their costs, and for each 3 x 3 pattern of
// free tiles round a tile (bit 3 r + c, row r and column c from the top-left) the directions a
// step may take: its target free and, for a diagonal, both tiles beside it.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kCost[8] = {10, 14, 10, 14, 10, 14, 10, 14};
constexpr std::array<uint8_t, 512> kMoves = [] {
    std::array<uint8_t, 512> t{};
    for (unsigned m = 0; m < 512; ++m) {
        auto bit = [m](int dx, int dy) { return (m >> (3 * (dy + 1) + dx + 1)) & 1u; };
        unsigned moves = 0;
        for (int d = 0; d < 8; ++d) {
            bool ok = bit(kDx[d], kDy[d]) && (kDx[d] == 0 || kDy[d] == 0 || (bit(kDx[d], 0) && bit(0, kDy[d])));
            if (ok) moves |= 1u << d;
        }
        t[m] = uint8_t(moves);
    }
    return t;
}();

uint32_t pack(int x, int y) { return uint32_t(y) << 16 | uint32_t(x); }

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
std::vector<int32_t> labelRegions(int width, int height, int pw, const std::vector<uint8_t>& freePad) {
    size_t n = size_t(width) * size_t(height);
    std::vector<int32_t> region(n, -1);
    std::vector<int32_t> queue;
    queue.reserve(1024);
    int32_t next = 0;
    auto isFree = [&](int x, int y) { return freePad[size_t(y + 1) * size_t(pw) + size_t(x + 1)] != 0; };
    for (int y = 0; y < height; ++y) {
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
    for (uint32_t e : landmarkBase)
        if ((e & kWide) && size_t(e & ~kWide) >= wide.size() / 64) return false;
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
    std::vector<uint8_t> freePad(size_t(pw) * size_t(ph), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            freePad[size_t(y + 1) * size_t(pw) + size_t(x + 1)] = blocked[size_t(y) * size_t(width) + size_t(x)] ? 0 : 1;
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    t.width = width;
    t.height = height;
    const size_t blocks = t.blockCount();

    // Regions, one label per block where its free tiles agree.
    std::vector<int32_t> region = labelRegions(width, height, pw, freePad);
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
            else t.landmarkOffset[(b * 64 + size_t(slot)) * size_t(l) + size_t(k)] = uint8_t(d[i] - base);
        });
    }
    return t;
}

void AstarPath::clear() {
    width_ = height_ = blocksW_ = 0;
    rowWords_ = 0;
    rows_.clear();
    tables_.reset();
    landmarks_ = 0;
    blockSearch_.clear();
    blockSlot_.clear();
    states_.clear();
    statesUsed_ = 0;
    search_ = 0;
    for (auto& bucket : open_) bucket.clear();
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
    rowWords_ = size_t(width + 2 + 63) / 64;
    rows_.assign(rowWords_ * size_t(height + 2) + 1, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = blocked.data() + size_t(y) * size_t(width);
        uint64_t* bits = &rows_[size_t(y + 1) * rowWords_];
        for (int x = 0; x < width; ++x)
            if (!row[x]) bits[size_t(x + 1) >> 6] |= uint64_t(1) << ((x + 1) & 63);
    }
    blocksW_ = (width + 7) / 8;
    const size_t blocks = size_t(blocksW_) * size_t((height + 7) / 8);
    blockSearch_.assign(blocks, 0);
    blockSlot_.assign(blocks, 0);
    if (tables) setTables(std::move(tables));
}

bool AstarPath::setTables(std::shared_ptr<const PathTables> tables) {
    if (!tables || tables->width != width_ || tables->height != height_ || !tables->consistent()) return false;
    tables_ = std::move(tables);
    landmarks_ = tables_->landmarks;
    return true;
}

size_t AstarPath::memoryBytes() const {
    size_t b = rows_.capacity() * 8 + (blockSearch_.capacity() + blockSlot_.capacity()) * 4 +
               states_.capacity() * sizeof(BlockState) + steps_.capacity() * sizeof(TilePos);
    for (const auto& bucket : open_) b += bucket.capacity() * 8;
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
    const uint8_t off = tables_->landmarkOffset[(b * 64 + slot) * l + size_t(k)];
    return off == PathTables::kNoOffset ? PathTables::kUnreached : base + off;
}

// max over the landmarks of |d(L, goal) - d(L, tile)|, lanes without a walk counting 0.
int AstarPath::landmarkBound(int x, int y) const {
    const size_t b = blockOf(x, y), slot = inBlock(x, y), l = size_t(landmarks_);
    const size_t baseAt = b * l, offAt = (b * 64 + slot) * l;
    const uint32_t* base = tables_->landmarkBase.data() + baseAt;
#if defined(__SSE2__)
    // The tile's landmark bytes are side by side: one 16-byte load, widened to four lanes of four.
    // Lanes past the landmarks read the next tile's bytes and are masked off by goalValid_.
    const size_t quads = (l + 3) / 4;
    if (offAt + 16 <= tables_->landmarkOffset.size() && baseAt + 4 * quads <= tables_->landmarkBase.size()) {
        const __m128i zero = _mm_setzero_si128(), noOffset = _mm_set1_epi32(PathTables::kNoOffset);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables_->landmarkOffset.data() + offAt));
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
        const __m128i off[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero), _mm_unpacklo_epi16(hi, zero),
                                _mm_unpackhi_epi16(hi, zero)};
        __m128i best = zero, wide = zero;
        for (size_t q = 0; q < quads; ++q) {
            const __m128i bq = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 4 * q));
            const __m128i valid = _mm_load_si128(reinterpret_cast<const __m128i*>(goalValid_ + 4 * q));
            wide = _mm_or_si128(wide, _mm_and_si128(bq, valid));
            const __m128i diff = _mm_sub_epi32(_mm_add_epi32(bq, off[q]),
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(goalLandmark_ + 4 * q)));
            const __m128i sign = _mm_srai_epi32(diff, 31);
            __m128i bound = _mm_sub_epi32(_mm_xor_si128(diff, sign), sign);
            bound = _mm_and_si128(_mm_andnot_si128(_mm_cmpeq_epi32(off[q], noOffset), valid), bound);
            const __m128i more = _mm_cmpgt_epi32(bound, best);
            best = _mm_or_si128(_mm_and_si128(more, bound), _mm_andnot_si128(more, best));
        }
        // A wide entry (its base's top bit) keeps its distances elsewhere: the plain loop below.
        if (_mm_movemask_ps(_mm_castsi128_ps(wide)) == 0) {
            alignas(16) int32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), best);
            return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
        }
    }
#endif
    const uint8_t* off = tables_->landmarkOffset.data() + offAt;
    int h = 0;
    for (size_t k = 0; k < l; ++k) {
        if (!goalValid_[k]) continue;
        uint32_t d;
        if (base[k] & PathTables::kWide) {
            d = tables_->wide[size_t(base[k] & ~PathTables::kWide) * 64 + slot];
            if (d == PathTables::kUnreached) continue;
        } else {
            if (off[k] == PathTables::kNoOffset) continue;
            d = base[k] + off[k];
        }
        h = std::max(h, std::abs(int32_t(d) - goalLandmark_[k]));
    }
    return h;
}

int AstarPath::heuristic(int x, int y) const {
    const int h = octile({x, y}, goal_);
    return landmarks_ == 0 ? h : std::max(h, landmarkBound(x, y));
}

bool AstarPath::isFree(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return freeP(x + 1, y + 1);
}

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

unsigned AstarPath::around(int px, int py) const {
    const size_t word = size_t(px - 1) >> 6;
    const int shift = (px - 1) & 63;
    unsigned m = 0;
    for (int r = 0; r < 3; ++r) {
        const uint64_t* row = &rows_[size_t(py - 1 + r) * rowWords_ + word];
        uint64_t v = row[0] >> shift;
        if (shift > 61) v |= row[1] << (64 - shift);  // the spare word keeps the last row's read inside
        m |= unsigned(v & 7u) << (3 * r);
    }
    return m;
}

AstarPath::BlockState& AstarPath::state(size_t block) {
    if (blockSearch_[block] == search_) return states_[blockSlot_[block]];
    blockSearch_[block] = search_;
    blockSlot_[block] = uint32_t(statesUsed_);
    if (statesUsed_ == states_.size()) states_.emplace_back();
    BlockState& s = states_[statesUsed_++];
    if (landmarks_ > 0) {
        // A block the search reaches is mostly walked through: its landmark bytes are fetched
        // now, while its first tiles are looked at, rather than one miss a tile later.
        const size_t l = size_t(landmarks_);
        const uint8_t* bytes = tables_->landmarkOffset.data() + block * 64 * l;
        for (size_t at = 0; at < 64 * l; at += 64) __builtin_prefetch(bytes + at);
        __builtin_prefetch(tables_->landmarkBase.data() + block * l);
    }
    std::memset(s.g, 0x7F, sizeof s.g);
    std::memset(s.info, 0, sizeof s.info);
    return s;
}

bool AstarPath::findPath(TilePos start, TilePos goal) {
    bool found = search(start, goal);
    // A flood of a big region leaves big search state; it is not kept for the next search.
    constexpr size_t kKeepBlocks = 2048, kKeepOpen = 4096;
    if (states_.size() > kKeepBlocks) {
        states_.resize(kKeepBlocks);
        states_.shrink_to_fit();
    }
    for (auto& bucket : open_) {
        bucket.clear();
        if (bucket.capacity() > kKeepOpen) bucket.shrink_to_fit();
    }
    return found;
}

bool AstarPath::search(TilePos start, TilePos goal) {
    steps_.clear();
    lastCost_ = -1;
    lastExpanded_ = 0;
    lastTouched_ = 0;
    if (width_ == 0 || !isFree(goal.x, goal.y)) return false;
    if (start.x < 0 || start.y < 0 || start.x >= width_ || start.y >= height_) return false;
    if (start == goal) {
        lastCost_ = 0;
        return true;
    }
    // A start on a blocked tile (placed there by the server) may still step off it.
    if (tables_) {
        int32_t from = regionOf(start.x, start.y);
        if (from >= 0 && from != regionOf(goal.x, goal.y)) return false;
    }

    if (++search_ == 0) {
        std::fill(blockSearch_.begin(), blockSearch_.end(), 0);
        search_ = 1;
    }
    statesUsed_ = 0;
    goal_ = goal;
    for (int k = 0; k < PathTables::kMaxLandmarks; ++k) {
        const uint32_t d = k < landmarks_ ? landmarkDistance(k, goal.x, goal.y) : PathTables::kUnreached;
        goalValid_[k] = d == PathTables::kUnreached ? 0 : -1;
        goalLandmark_[k] = d == PathTables::kUnreached ? 0 : int32_t(d);
    }

    // Open entries: g << 32 | packed position. An entry whose f lies past the ring (only after a
    // start on a blocked tile, whose estimate need not agree with its neighbours') waits in far.
    std::vector<std::pair<uint32_t, uint64_t>> far;
    uint32_t farMin = UINT32_MAX;
    size_t inRing = 0;
    uint32_t curF = uint32_t(heuristic(start.x, start.y));
    auto push = [&](uint32_t f, uint64_t entry) {
        f = std::max(f, curF);
        if (f - curF < kRing) {
            open_[f & (kRing - 1)].push_back(entry);
            ++inRing;
        } else {
            far.push_back({f, entry});
            farMin = std::min(farMin, f);
        }
    };
    auto pullFar = [&] {
        farMin = UINT32_MAX;
        std::erase_if(far, [&](const std::pair<uint32_t, uint64_t>& e) {
            if (e.first - curF < kRing) {
                open_[e.first & (kRing - 1)].push_back(e.second);
                ++inRing;
                return true;
            }
            farMin = std::min(farMin, e.first);
            return false;
        });
    };
    {
        BlockState& s0 = state(blockOf(start.x, start.y));
        s0.g[inBlock(start.x, start.y)] = 0;
        lastTouched_ = 1;
        push(curF, pack(start.x, start.y));
    }
    const uint32_t goalPos = pack(goal.x, goal.y);

    while (inRing > 0 || !far.empty()) {
        if (inRing == 0) {
            curF = farMin;
            pullFar();
        }
        while (open_[curF & (kRing - 1)].empty()) {
            ++curF;
            if (farMin - curF < kRing) pullFar();
        }
        std::vector<uint64_t>& bucket = open_[curF & (kRing - 1)];
        const uint64_t entry = bucket.back();
        bucket.pop_back();
        --inRing;
        const uint32_t pos = uint32_t(entry);
        const int32_t g = int32_t(entry >> 32);
        const int x = int(pos & 0xFFFF), y = int(pos >> 16);
        {
            BlockState& s = states_[blockSlot_[blockOf(x, y)]];
            const size_t slot = inBlock(x, y);
            if ((s.info[slot] & kClosed) || s.g[slot] != g) continue;
            s.info[slot] |= kClosed;
        }
        ++lastExpanded_;
        if (pos == goalPos) {
            lastCost_ = g;
            buildSteps(start, goal);
            return true;
        }
        for (unsigned moves = kMoves[around(x + 1, y + 1)]; moves; moves &= moves - 1) {
            const int d = std::countr_zero(moves);
            const int nx = x + kDx[d], ny = y + kDy[d];
            const int32_t ng = g + kCost[d];
            BlockState& s = state(blockOf(nx, ny));
            const size_t slot = inBlock(nx, ny);
            if ((s.info[slot] & kClosed) || ng >= s.g[slot]) continue;
            lastTouched_ += s.g[slot] == kNoCost;
            s.g[slot] = ng;
            s.info[slot] = uint8_t(d | kHasParent);
            push(uint32_t(ng + heuristic(nx, ny)), uint64_t(uint32_t(ng)) << 32 | pack(nx, ny));
        }
    }
    return false;
}

void AstarPath::buildSteps(TilePos start, TilePos goal) {
    for (TilePos at = goal; !(at == start);) {
        steps_.push_back(at);
        const uint8_t info = stateIfTouched(blockOf(at.x, at.y))->info[inBlock(at.x, at.y)];
        const int d = info & 7;
        at.x -= kDx[d];
        at.y -= kDy[d];
    }
    std::reverse(steps_.begin(), steps_.end());
}

}  // namespace native
