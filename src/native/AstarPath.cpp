#include "native/AstarPath.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace native {

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Fibonacci hashing: the high bits of the product mix neighbouring positions well.
size_t hashSlot(int32_t pos, size_t mask) {
    return size_t((uint64_t(uint32_t(pos)) * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

// First stop on a line of bits, scanning from bit `s` in direction `dir` (+1 or -1). A stop is a
// blocked tile, the goal bit (goalBit >= 0), or a tile with a forced neighbour: a side tile that
// is free while the side tile behind it is blocked. The caller's border guarantees a stop.
int scanLine(const uint64_t* side1, const uint64_t* center, const uint64_t* side2, size_t words, int s,
             int dir, int goalBit) {
    if (dir > 0) {
        for (size_t w = size_t(s >> 6); w < words; ++w) {
            uint64_t a = side1[w], b = side2[w];
            uint64_t aBehind = (a << 1) | (w > 0 ? side1[w - 1] >> 63 : 0);
            uint64_t bBehind = (b << 1) | (w > 0 ? side2[w - 1] >> 63 : 0);
            uint64_t stop = (a & ~aBehind) | (b & ~bBehind) | ~center[w];
            if (goalBit >= 0 && size_t(goalBit >> 6) == w) stop |= uint64_t(1) << (goalBit & 63);
            if (w == size_t(s >> 6)) stop &= ~uint64_t(0) << (s & 63);
            if (stop) return int(w * 64) + std::countr_zero(stop);
        }
        return -1;
    }
    for (size_t w = size_t(s >> 6) + 1; w-- > 0;) {
        uint64_t a = side1[w], b = side2[w];
        uint64_t aBehind = (a >> 1) | (w + 1 < words ? side1[w + 1] << 63 : 0);
        uint64_t bBehind = (b >> 1) | (w + 1 < words ? side2[w + 1] << 63 : 0);
        uint64_t stop = (a & ~aBehind) | (b & ~bBehind) | ~center[w];
        if (goalBit >= 0 && size_t(goalBit >> 6) == w) stop |= uint64_t(1) << (goalBit & 63);
        if (w == size_t(s >> 6)) stop &= ~uint64_t(0) >> (63 - (s & 63));
        if (stop) return int(w * 64) + 63 - std::countl_zero(stop);
    }
    return -1;
}

}  // namespace

void AstarPath::clear() {
    width_ = height_ = pw_ = ph_ = blocksW_ = blocksH_ = 0;
    rowWords_ = colWords_ = 0;
    rows_.clear();
    cols_.clear();
    region_.clear();
    landmarks_ = 0;
    stride_ = 0;
    landmarkDist_.clear();
    table_.clear();
    tableUsed_ = 0;
    buckets_.clear();
    bucketMask_ = 0;
    usedLow_ = 1;
    usedHigh_ = 0;
    steps_.clear();
    lastCost_ = -1;
    lastExpanded_ = 0;
    search_ = 0;
}

void AstarPath::setGrid(int width, int height, std::span<const uint8_t> blocked) {
    clear();
    // Positions are packed in 16 bits each.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return;
    if (blocked.size() < size_t(width) * size_t(height)) return;
    width_ = width;
    height_ = height;
    pw_ = width + 2;
    ph_ = height + 2;
    rowWords_ = size_t(pw_ + 63) / 64;
    colWords_ = size_t(ph_ + 63) / 64;
    rows_.assign(rowWords_ * size_t(ph_), 0);
    cols_.assign(colWords_ * size_t(pw_), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (blocked[size_t(y) * size_t(width) + size_t(x)]) continue;
            int px = x + 1, py = y + 1;
            rows_[size_t(py) * rowWords_ + size_t(px >> 6)] |= uint64_t(1) << (px & 63);
            cols_[size_t(px) * colWords_ + size_t(py >> 6)] |= uint64_t(1) << (py & 63);
        }
    }
    blocksW_ = (width + 7) / 8;
    blocksH_ = (height + 7) / 8;
    table_.assign(size_t(1) << 12, NodeState{0, 0, 0, -1});
    size_t span = size_t(2 * kDiagonalCost) * size_t(std::max(width, height)) + 1, ring = 64;
    while (ring < span) ring *= 2;
    buckets_.assign(ring, {});
    bucketMask_ = ring - 1;
    labelRegions();
    computeLandmarks();
}

void AstarPath::distancesFrom(int32_t source, const std::vector<uint8_t>& freePad, std::vector<uint32_t>& dist) const {
    // Dial's buckets over the padded grid (its border is blocked, so no bounds checks): step
    // costs are 10 and 14, so 15 rotating buckets hold every open distance.
    constexpr int kBuckets = kDiagonalCost + 1;
    const int32_t pw = pw_;
    dist.assign(freePad.size(), kUnreached);
    std::vector<int32_t> buckets[kBuckets];
    const int32_t start = (source / width_ + 1) * pw + (source % width_ + 1);
    dist[size_t(start)] = 0;
    buckets[0].push_back(start);
    size_t pending = 1;
    const int32_t straight[4] = {1, -1, pw, -pw};
    for (uint32_t d = 0; pending > 0; ++d) {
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
                if (freePad[size_t(cur + o)]) relax(cur + o, kStraightCost);
            for (int32_t dy : {-pw, pw})
                for (int32_t dx : {-1, 1})
                    if (freePad[size_t(cur + dx + dy)] && freePad[size_t(cur + dx)] && freePad[size_t(cur + dy)])
                        relax(cur + dx + dy, kDiagonalCost);
        }
        bucket.clear();
    }
}

// Landmarks are chosen far from each other (each the tile farthest from those chosen so far), which
// puts them round the rim of the map where their bounds are tight for most pairs. Large maps keep
// fewer of them, so the table stays within about 48 MB.
void AstarPath::computeLandmarks() {
    landmarks_ = 0;
    stride_ = 0;
    landmarkDist_.clear();
    size_t n = size_t(width_) * size_t(height_);
    if (n < 64) return;  // tiny maps: the octile estimate is enough
    stride_ = n <= 1'500'000 ? kMaxLandmarks : n <= 6'000'000 ? 4 : 0;
    if (stride_ == 0) return;
    // Biggest region first; its first tile seeds the choice.
    std::vector<int32_t> regionSize;
    int32_t seed = -1;
    for (size_t i = 0; i < n; ++i) {
        int32_t r = region_[i];
        if (r < 0) continue;
        if (size_t(r) >= regionSize.size()) regionSize.resize(size_t(r) + 1, 0);
        ++regionSize[size_t(r)];
    }
    if (regionSize.empty()) return;
    int32_t big = int32_t(std::max_element(regionSize.begin(), regionSize.end()) - regionSize.begin());
    for (size_t i = 0; i < n && seed < 0; ++i)
        if (region_[i] == big) seed = int32_t(i);

    std::vector<uint8_t> freePad(size_t(pw_) * size_t(ph_), 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) freePad[size_t(y + 1) * size_t(pw_) + size_t(x + 1)] = freeP(x + 1, y + 1) ? 1 : 0;
    auto at = [&](const std::vector<uint32_t>& padded, size_t i) {
        return padded[(i / size_t(width_) + 1) * size_t(pw_) + i % size_t(width_) + 1];
    };
    std::vector<uint32_t> dist, nearest(n, kUnreached);
    distancesFrom(seed, freePad, dist);
    landmarkDist_.assign(size_t(blocksW_) * size_t(blocksH_) * 64 * size_t(stride_), kFar);
    auto farthest = [&](auto&& value) {
        int32_t best = -1;
        uint32_t bestD = 0;
        for (size_t i = 0; i < n; ++i) {
            uint32_t v = value(i);
            if (v != kUnreached && v > bestD) bestD = v, best = int32_t(i);
        }
        return best;
    };
    int32_t next = farthest([&](size_t i) { return at(dist, i); });
    while (next >= 0 && landmarks_ < stride_) {
        distancesFrom(next, freePad, dist);
        for (size_t i = 0; i < n; ++i) {
            uint32_t d = at(dist, i);
            size_t c = cell(int(i % size_t(width_)), int(i / size_t(width_)));
            landmarkDist_[c * size_t(stride_) + size_t(landmarks_)] = d < kFar ? uint16_t(d) : kFar;
            nearest[i] = std::min(nearest[i], d);
        }
        ++landmarks_;
        next = farthest([&](size_t i) { return nearest[i]; });
    }
}

int AstarPath::heuristic(size_t cellIdx, TilePos at, TilePos goal) const {
    int h = octile(at, goal);
    const uint16_t* d = landmarkDist_.data() + cellIdx * size_t(stride_);
    for (int k = 0; k < landmarks_; ++k) {
        int a = d[k], b = goalLandmark_[k];
        if (a == kFar || b == kFar) continue;
        int bound = a > b ? a - b : b - a;
        if (bound > h) h = bound;
    }
    return h;
}

// Without corner cutting a diagonal step always has a straight detour through free tiles, so the
// regions of 8-direction walking are the 4-connected regions.
void AstarPath::labelRegions() {
    size_t n = size_t(width_) * size_t(height_);
    region_.assign(n, -1);
    std::vector<int32_t> queue;
    queue.reserve(1024);
    int32_t next = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            int32_t idx = y * width_ + x;
            if (region_[size_t(idx)] >= 0 || !isFree(x, y)) continue;
            region_[size_t(idx)] = next;
            queue.clear();
            queue.push_back(idx);
            for (size_t head = 0; head < queue.size(); ++head) {
                int32_t cur = queue[head];
                int cx = cur % width_, cy = cur / width_;
                const int nx[4] = {cx + 1, cx - 1, cx, cx};
                const int ny[4] = {cy, cy, cy + 1, cy - 1};
                for (int k = 0; k < 4; ++k) {
                    if (!isFree(nx[k], ny[k])) continue;
                    int32_t ni = ny[k] * width_ + nx[k];
                    if (region_[size_t(ni)] >= 0) continue;
                    region_[size_t(ni)] = next;
                    queue.push_back(ni);
                }
            }
            ++next;
        }
    }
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

int AstarPath::jumpH(int px, int py, int dx) const {
    const uint64_t* up = &rows_[size_t(py - 1) * rowWords_];
    const uint64_t* mid = &rows_[size_t(py) * rowWords_];
    const uint64_t* down = &rows_[size_t(py + 1) * rowWords_];
    int p = scanLine(up, mid, down, rowWords_, px + dx, dx, py == goalPY_ ? goalPX_ : -1);
    if (p < 0 || !freeP(p, py)) return -1;
    return p;
}

int AstarPath::jumpV(int px, int py, int dy) const {
    const uint64_t* left = &cols_[size_t(px - 1) * colWords_];
    const uint64_t* mid = &cols_[size_t(px) * colWords_];
    const uint64_t* right = &cols_[size_t(px + 1) * colWords_];
    int p = scanLine(left, mid, right, colWords_, py + dy, dy, px == goalPX_ ? goalPY_ : -1);
    if (p < 0 || !freeP(px, p)) return -1;
    return p;
}

bool AstarPath::jumpD(int px, int py, int dx, int dy, int& outX, int& outY) const {
    for (;;) {
        int nx = px + dx, ny = py + dy;
        if (!freeP(nx, ny) || !freeP(nx, py) || !freeP(px, ny)) return false;
        px = nx;
        py = ny;
        if ((px == goalPX_ && py == goalPY_) || jumpH(px, py, dx) >= 0 || jumpV(px, py, dy) >= 0) {
            outX = px;
            outY = py;
            return true;
        }
    }
}

bool AstarPath::findPath(TilePos start, TilePos goal) {
    steps_.clear();
    lastCost_ = -1;
    lastExpanded_ = 0;
    if (width_ == 0 || !isFree(goal.x, goal.y)) return false;
    if (start.x < 0 || start.y < 0 || start.x >= width_ || start.y >= height_) return false;
    if (start == goal) {
        lastCost_ = 0;
        return true;
    }
    int32_t startIdx = start.y * width_ + start.x;
    int32_t goalIdx = goal.y * width_ + goal.x;
    // A start on a blocked tile (placed there by the server) may still step off it.
    if (region_[size_t(startIdx)] >= 0 && region_[size_t(startIdx)] != region_[size_t(goalIdx)]) return false;

    if (++search_ >= 0x7FFFFFFFu) {
        for (auto& entry : table_) entry.stamp = 0;
        search_ = 1;
    }
    const uint32_t openStamp = search_ * 2, closedStamp = openStamp + 1;
    goalPX_ = goal.x + 1;
    goalPY_ = goal.y + 1;
    const size_t goalCell = cell(goal.x, goal.y);
    for (int k = 0; k < landmarks_; ++k) goalLandmark_[k] = landmarkDist_[goalCell * size_t(stride_) + size_t(k)];
    // Only the buckets the last search filled can hold leftovers.
    if (usedHigh_ >= usedLow_) {
        for (uint64_t f = usedLow_; f <= usedHigh_ && f - usedLow_ <= bucketMask_; ++f) buckets_[f & bucketMask_].clear();
    }
    size_t pending = 0;
    uint32_t curF = 0;
    {
        tableUsed_ = 0;
        bool fresh;
        NodeState& s0 = node(pack(start.x, start.y), fresh);
        s0.g = 0;
        s0.parent = -1;
        curF = uint32_t(heuristic(cell(start.x, start.y), start, goal));
        usedLow_ = usedHigh_ = curF;
        buckets_[curF & bucketMask_].push_back({pack(start.x, start.y), 0});
        pending = 1;
    }
    const int32_t goalPos = pack(goal.x, goal.y);

    auto relax = [&](int px, int py, int32_t fromPos, int gNew) {
        const TilePos at{px - 1, py - 1};
        bool fresh;
        NodeState& entry = node(pack(at.x, at.y), fresh);
        if (!fresh && (entry.stamp == closedStamp || entry.g <= gNew)) return;
        entry.g = gNew;
        entry.parent = fromPos;
        // Recomputed for the rare better path to an open tile: the entry stays 16 bytes.
        const uint32_t f = uint32_t(gNew + heuristic(cell(at.x, at.y), at, goal));
        usedHigh_ = std::max<uint64_t>(usedHigh_, f);
        buckets_[f & bucketMask_].push_back({pack(at.x, at.y), gNew});
        ++pending;
    };

    while (pending > 0) {
        auto* bucket = &buckets_[curF & bucketMask_];
        while (bucket->empty()) bucket = &buckets_[++curF & bucketMask_];
        OpenEntry cur = bucket->back();
        bucket->pop_back();
        --pending;
        const TilePos at = unpack(cur.pos);
        NodeState& curNode = *find(cur.pos);
        if (curNode.stamp == closedStamp || cur.g != curNode.g) continue;
        curNode.stamp = closedStamp;
        ++lastExpanded_;
        if (cur.pos == goalPos) {
            lastCost_ = cur.g;
            buildSteps(goal);
            return true;
        }
        const int x = at.x, y = at.y;
        int px = x + 1, py = y + 1;

        // Directions to search from this node, pruned by the direction it was reached in.
        int dirs[8][2];
        int nd = 0;
        auto add = [&](int dx, int dy) {
            dirs[nd][0] = dx;
            dirs[nd][1] = dy;
            ++nd;
        };
        int32_t par = curNode.parent;
        if (par < 0) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy) add(dx, dy);
        } else {
            const TilePos from = unpack(par);
            int dx = sign(x - from.x), dy = sign(y - from.y);
            if (dx && dy) {
                add(dx, 0);
                add(0, dy);
                add(dx, dy);
            } else if (dx) {
                add(dx, 0);
                for (int s = -1; s <= 1; s += 2) {
                    if (freeP(px, py + s) && !freeP(px - dx, py + s)) {
                        add(0, s);
                        add(dx, s);
                    }
                }
            } else {
                add(0, dy);
                for (int s = -1; s <= 1; s += 2) {
                    if (freeP(px + s, py) && !freeP(px + s, py - dy)) {
                        add(s, 0);
                        add(s, dy);
                    }
                }
            }
        }

        // Jump points first, then their table slots and landmark rows are fetched together, so
        // the cache misses of one expansion overlap instead of following one another.
        int jp[8][3];
        int nj = 0;
        const size_t mask = table_.size() - 1;
        auto fetch = [&](int jx, int jy) {
            __builtin_prefetch(&table_[hashSlot(pack(jx - 1, jy - 1), mask)]);
            if (landmarks_ > 0) __builtin_prefetch(&landmarkDist_[cell(jx - 1, jy - 1) * size_t(stride_)]);
        };
        for (int k = 0; k < nd; ++k) {
            int dx = dirs[k][0], dy = dirs[k][1];
            if (dx && dy) {
                int jx, jy;
                if (jumpD(px, py, dx, dy, jx, jy)) {
                    fetch(jx, jy);
                    jp[nj][0] = jx, jp[nj][1] = jy, jp[nj][2] = cur.g + kDiagonalCost * std::abs(jx - px);
                    ++nj;
                }
            } else if (dx) {
                int jx = jumpH(px, py, dx);
                if (jx >= 0) {
                    fetch(jx, py);
                    jp[nj][0] = jx, jp[nj][1] = py, jp[nj][2] = cur.g + kStraightCost * std::abs(jx - px);
                    ++nj;
                }
            } else {
                int jy = jumpV(px, py, dy);
                if (jy >= 0) {
                    fetch(px, jy);
                    jp[nj][0] = px, jp[nj][1] = jy, jp[nj][2] = cur.g + kStraightCost * std::abs(jy - py);
                    ++nj;
                }
            }
        }
        for (int k = 0; k < nj; ++k) relax(jp[k][0], jp[k][1], cur.pos, jp[k][2]);
    }
    return false;
}

AstarPath::NodeState* AstarPath::find(int32_t pos) {
    size_t mask = table_.size() - 1;
    for (size_t i = hashSlot(pos, mask);; i = (i + 1) & mask) {
        NodeState& e = table_[i];
        if ((e.stamp >> 1) != search_) return nullptr;
        if (e.pos == pos) return &e;
    }
}

AstarPath::NodeState& AstarPath::node(int32_t pos, bool& fresh) {
    if ((tableUsed_ + 1) * 2 > table_.size()) growTable();
    size_t mask = table_.size() - 1;
    for (size_t i = hashSlot(pos, mask);; i = (i + 1) & mask) {
        NodeState& e = table_[i];
        if ((e.stamp >> 1) != search_) {
            e = {search_ * 2, pos, 0, -1};
            ++tableUsed_;
            fresh = true;
            return e;
        }
        if (e.pos == pos) {
            fresh = false;
            return e;
        }
    }
}

void AstarPath::growTable() {
    std::vector<NodeState> old(table_.size() * 2, NodeState{0, 0, 0, -1});
    old.swap(table_);
    size_t mask = table_.size() - 1;
    for (const NodeState& e : old) {
        if ((e.stamp >> 1) != search_) continue;
        size_t i = hashSlot(e.pos, mask);
        while ((table_[i].stamp >> 1) == search_) i = (i + 1) & mask;
        table_[i] = e;
    }
}

void AstarPath::buildSteps(TilePos goal) {
    std::vector<TilePos> points;
    for (int32_t p = pack(goal.x, goal.y); p >= 0;) {
        TilePos at = unpack(p);
        points.push_back(at);
        p = find(p)->parent;
    }
    std::reverse(points.begin(), points.end());
    for (size_t i = 1; i < points.size(); ++i) {
        TilePos at = points[i - 1];
        const TilePos to = points[i];
        int dx = sign(to.x - at.x), dy = sign(to.y - at.y);
        while (!(at == to)) {
            at.x += dx;
            at.y += dy;
            steps_.push_back(at);
        }
    }
}

}  // namespace native
