#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/Node.h"

namespace native {

class LogicMap;

// The ground art of the current map under the actor views: square pictures of kTile map pixels
// named "map/<id>/<id>_r<row>_c<column>.jpg", row 1 at the top of the map and column 1 at its
// left. Only the tiles around the view are kept, and pictures are looked up only when the view
// enters other tiles; a map without its pictures shows no ground and says so once on the console.
class MapGround : public engine::Node {
public:
    static constexpr int kTile = 512;
    static std::shared_ptr<MapGround> create() { return std::make_shared<MapGround>(); }
    std::string getDescription() const override { return "MapGround"; }

    static std::string tileName(const std::string& mapId, int row, int column);

    // Shows the tiles of the map meeting the view rectangle (map pixels) and one tile around it,
    // and drops the rest; another map (or none) drops every tile first.
    void show(const LogicMap* map, const engine::Rect& view);
    size_t tileCount() const { return tiles_.size(); }

private:
    // The map the tiles belong to and the rows and columns last shown.
    struct Shown {
        std::string id;
        float width = 0, height = 0;
    };
    Shown map_;
    std::array<int, 4> range_{};
    std::map<std::pair<int, int>, engine::Node*> tiles_;
    bool missingReported_ = false;
};

}  // namespace native
