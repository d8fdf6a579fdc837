#pragma once

#include <cairo.h>

#include <string>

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

// Draws ground tile (row, column) of the map on a kGroundTile square surface: free ground with a
// gentle texture, blocked tiles as stone with lit and shaded edges, exits as glowing rings with
// the name of the map they lead to. Pixels outside the map are dark.
void drawGroundTile(cairo_surface_t* surface, const native::LogicMap& map, int row, int column, const Face& face);

// The overview picture of a whole map, at most `longSide` pixels on its longer side.
cairo_surface_t* drawMinimap(const native::LogicMap& map, int longSide);

}  // namespace artgen
