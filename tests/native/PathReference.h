// The reference for path costs: a plain Dijkstra over the finder's own step rule and costs.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "native/AstarPath.h"

namespace pathtest {

// The least cost of a walk from s to t under `rules`, -1 when there is none.
inline int dijkstra(const native::AstarPath& rules, native::TilePos s, native::TilePos t) {
    using native::AstarPath;
    using native::TilePos;
    if (!rules.isFree(t.x, t.y)) return -1;
    const int w = rules.width(), h = rules.height();
    std::vector<int> dist(size_t(w) * size_t(h), INT32_MAX);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[size_t(s.y * w + s.x)] = 0;
    open.push({0, s.y * w + s.x});
    while (!open.empty()) {
        auto [d, idx] = open.top();
        open.pop();
        if (d != dist[size_t(idx)]) continue;
        TilePos at{idx % w, idx / w};
        if (at == t) return d;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                TilePos to{at.x + dx, at.y + dy};
                if (!rules.canStep(at, to)) continue;
                int nd = d + ((dx && dy) ? AstarPath::kDiagonalCost : AstarPath::kStraightCost);
                int ni = to.y * w + to.x;
                if (nd < dist[size_t(ni)]) {
                    dist[size_t(ni)] = nd;
                    open.push({nd, ni});
                }
            }
        }
    }
    return -1;
}

}  // namespace pathtest
