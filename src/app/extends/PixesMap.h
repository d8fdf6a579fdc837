#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

// The tiled backdrop layer of the opening story: one of nine fixed views of a map's 512 x 512
// tile images. When it enters the scene it adds the screen-sized image "imgMap" (opacity
// cascades from the layer to every tile) and draws its backdrop.
class PixesMap : public engine::Node {
public:
    explicit PixesMap(int backdrop);
    static std::shared_ptr<PixesMap> create(int backdrop);
    std::string getDescription() const override { return "PixesMap"; }

    void onEnter() override;
    // Removes every tile, then shows the tiles of the backdrop (nothing for a number outside
    // the table).
    void drawMap(int backdrop);
    // The image paths of a backdrop in row-then-column order; empty outside the table.
    static std::vector<std::string> getDrawMaps(int backdrop);

    static constexpr float kTileSize = 512;
    int backdrop() const { return backdrop_; }
    engine::Node* image() const { return image_; }

private:
    int backdrop_;
    engine::Node* image_ = nullptr;
};
