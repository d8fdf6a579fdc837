/*
 * Keeps sprites for the ground pictures around the camera and swaps them as it moves. show() turns
 * the view into a range of rows and columns, drops the tiles outside it and adds those not yet
 * there. tiles_ holds plain pointers to child nodes, so an entry must go whenever its child does.
 */
#include "native/map/MapGround.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/display/AssetPaths.h"
#include "engine/display/Sprite.h"
#include "native/map/LogicMap.h"
#include "platform/Log.h"

namespace native {

std::string MapGround::tileName(const std::string& mapId, int row, int column) {
    return fmt::format("map/{}/{}_r{}_c{}.jpg", mapId, mapId, row, column);
}

void MapGround::show(const LogicMap* map, const engine::Rect& view) {
    // Compared by id and pixel size, not by address, so a map loaded again with both unchanged
    // keeps its tiles.
    const bool sameMap = map ? map_.id == map->mapId() && map_.width == map->pixelWidth() && map_.height == map->pixelHeight()
                             : map_.id.empty() && map_.width == 0;
    if (!sameMap) {
        removeAllChildren();
        tiles_.clear();
        map_ = map ? Shown{map->mapId(), map->pixelWidth(), map->pixelHeight()} : Shown{};
        missingReported_ = false;
    }
    if (!map) return;
    const float pw = map->pixelWidth(), ph = map->pixelHeight();
    // Rounded up, so a partly filled last tile counts: 1300 pixels need 3 columns.
    const int rows = int(std::ceil(ph / kTile)), cols = int(std::ceil(pw / kTile));
    // Rows count from the top of the map; node space has y upward from its bottom.
    const int c0 = std::max(1, int(std::floor(view.minX() / kTile))), c1 = std::min(cols, int(std::floor(view.maxX() / kTile)) + 2);
    // Rows start at 1, so the floored value is already one row before the view. On a map 2048
    // high, a view from y 600 to 1100 touches rows 2 and 3 and gives 1 to 4.
    const int r0 = std::max(1, int(std::floor((ph - view.maxY()) / kTile))),
              r1 = std::min(rows, int(std::floor((ph - view.minY()) / kTile)) + 2);
    // The tiles change only when the view enters another tile; a still or slowly moving camera
    // looks nothing up.
    const std::array<int, 4> range{r0, r1, c0, c1};
    if (sameMap && range == range_) return;
    range_ = range;
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        auto [r, c] = it->first;
        if (r < r0 || r > r1 || c < c0 || c > c1) {
            removeChild(it->second);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (tiles_.count({r, c})) continue;
            const std::string name = tileName(map->mapId(), r, c);
            if (engine::resolveAsset(name).empty()) {
                if (!missingReported_)
                    platform::log("map ground: no picture {} for map {}, its ground stays bare", name, map->mapId());
                missingReported_ = true;
                // Nothing is stored for a missing picture, so it is looked up again when the range
                // next changes.
                continue;
            }
            auto tile = engine::Sprite::create(name);
            tile->setAnchorPoint({0, 1});
            // The anchor is the tile's top left corner: on a map 2048 high, row 2 hangs from y
            // 1536.
            tile->setPosition(float((c - 1) * kTile), ph - float((r - 1) * kTile));
            addChild(tile);
            tiles_[{r, c}] = tile.get();
        }
}

}  // namespace native
