#pragma once

#include <optional>

#include "engine/Geometry.h"
#include "native/AstarPath.h"

namespace engine::ui {
class Widget;
}

namespace world {

// A map of W x H tiles drawn w x h at scale s: tile positions to points of the drawing (y up)
// and back. An empty map or drawing gives the origin, or none.
struct MiniMapGeometry {
    int W = 0, H = 0;
    float w = 0, h = 0;
    float s = 1;
};
engine::Vec2 mapPosToMini(const MiniMapGeometry& g, int x, int y);
std::optional<native::TilePos> miniPosToMap(const MiniMapGeometry& g, engine::Vec2 p);

// Draws the part of the current map's picture around the main role inside a box (the main
// screen's mini map), clipped to it, under the box's own children, with the role's mark at its
// centre; hides it while there is no map, picture or main role.
void showMiniMapPiece(engine::ui::Widget* box);

// Tiles the piece shows across the box's width.
inline constexpr float kMiniMapPieceTiles = 48;

}  // namespace world
