#pragma once

namespace engine::ui {
class Widget;
}

namespace world {

// Draws the part of the current map's picture around the main role inside a box (the main
// screen's mini map), clipped to it, under the box's own children, with the role's mark at its
// centre; hides it while there is no map, picture or main role.
void showMiniMapPiece(engine::ui::Widget* box);

// Tiles the piece shows across the box's width.
inline constexpr float kMiniMapPieceTiles = 48;

}  // namespace world
