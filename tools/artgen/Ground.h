#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Paint.h"
#include "native/map/LogicMap.h"

namespace artgen {

// Ground tiles are square pictures of this many map pixels.
inline constexpr int kGroundTile = 512;

// Rows and columns of ground tiles that cover a map (numbered from 1, row 1 at the top).
int groundRows(const native::LogicMap& map);
int groundColumns(const native::LogicMap& map);

// The resource name of one ground tile: "map/<id>/<id>_r<row>_c<column>.jpg".
std::string groundTileName(const std::string& mapId, int row, int column);

// What each blocked tile is drawn as, from the shape of the blocked area (4-connected) it belongs
// to: a house for a solid block of at least 3 x 3 tiles off the map's edge, a rock for an area of
// at most 6 tiles, a stone wall otherwise.
class GroundPlan {
public:
    enum class Part : uint8_t { Free, Rock, Wall, House };
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive tile bounds
    };
    explicit GroundPlan(const native::LogicMap& map);
    Part at(int x, int y) const;
    // The bounds of the area the tile belongs to (blocked tiles only).
    const Box& areaOf(int x, int y) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<int> area_;  // area index per tile, -1 when free
    std::vector<Box> boxes_;
    std::vector<Part> parts_;
};

// Draws ground tile (row, column) of the map on a kGroundTile square surface: free ground with a
// gentle texture, houses with tiled roofs and a door, stone walls and rocks with lit and shaded
// edges, exits as glowing rings with the name of the map they lead to. Pixels outside the map are
// dark.
void drawGroundTile(cairo_surface_t* surface, const native::LogicMap& map, const GroundPlan& plan, int row, int column,
                    const Face& face);

// The overview picture of a whole map, at most `longSide` pixels on its longer side.
cairo_surface_t* drawMinimap(const native::LogicMap& map, int longSide);

}  // namespace artgen
