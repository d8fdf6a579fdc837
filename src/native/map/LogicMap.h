#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "native/AstarPath.h"

namespace native {

// Map switch ids (the order the server and the client share).
enum MapSwitch : int {
    map_runplayer = 0,
    map_runmonster,
    map_pkprohibit,
    map_pkallow,
    map_autoalive,
    map_nointeract,
    map_lockaction,
    map_wanderfight,
    map_fightstate,
    map_count,
};

// One exit of a map: standing on (x, y) takes the walker to (targetX, targetY) of the target map.
// `size` tiles around the exit tile (Chebyshev distance) count as the exit too.
struct MapGate {
    int x = 0, y = 0;
    std::string targetMap;
    std::string targetName;
    int targetX = 0, targetY = 0;
    int size = 0;
    bool operator==(const MapGate&) const = default;
};

// The logic layer of one map: its size in tiles, the tile size in map pixels, the blocked tiles,
// the switches and the exits.
//
// Map pixel space (the node space of the map layer) has its origin at the bottom left of the map
// with y upward, like every engine node; tile y grows downward from the top row. Tile (x, y)
// covers pixels [x * tw, (x + 1) * tw) by [(h - 1 - y) * th, (h - y) * th).
class LogicMap {
public:
    LogicMap(std::string mapId, int width, int height, int tileWidth, int tileHeight);
    ~LogicMap();
    LogicMap(const LogicMap&) = delete;
    LogicMap& operator=(const LogicMap&) = delete;

    const std::string& mapId() const { return mapId_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    int LogicWidth() const { return width_; }
    int LogicHeight() const { return height_; }
    int tileWidth() const { return tileW_; }
    int tileHeight() const { return tileH_; }
    float pixelWidth() const { return float(width_ * tileW_); }
    float pixelHeight() const { return float(height_ * tileH_); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // True for a tile that cannot be stood on, and for every tile outside the map.
    bool getLogicBlock(int x, int y) const;
    void setLogicBlock(int x, int y, bool blocked);
    const std::vector<uint8_t>& blocks() const { return blocked_; }

    // Switch values by `MapSwitch` id; 0 for an id out of range.
    int getSwitch(int id) const;
    void setSwitch(int id, int value);

    const std::vector<MapGate>& gates() const { return gates_; }
    // Adds an exit, replacing one on the same tile.
    void addGate(MapGate gate);
    // The exit covering the tile, or nullptr.
    const MapGate* gateAt(int x, int y) const;

    // The centre of a tile in map pixels, and the tile under a map pixel.
    float tileCenterX(int x) const { return (float(x) + 0.5f) * float(tileW_); }
    float tileCenterY(int y) const { return (float(height_ - 1 - y) + 0.5f) * float(tileH_); }
    TilePos pixesToLogic(float px, float py) const;

    // The path finder over this map's blocks, set up on first use (and after a block changes).
    // Its path tables come from the map file; without them they are built off the main thread
    // (at once on small maps) and the finder answers with a plain search until they are in.
    AstarPath& pathFinder();

    // The path tables for the current blocks, or null while there are none (yet).
    const std::shared_ptr<const PathTables>& pathTables() const { return tables_; }
    // Tables read with the map; refused (false) when they were not made for its size.
    bool setPathTables(std::shared_ptr<const PathTables> tables);
    // Builds the tables now on this thread (the map tool, before writing the file).
    void buildPathTables();
    // Blocks until a build running off the main thread is in (measurements and tests).
    void waitForPathTables();

private:
    void startTableBuild();
    void cancelTableBuild();
    void collectTableBuild(bool wait);

    std::string mapId_, name_;
    int width_, height_, tileW_, tileH_;
    std::vector<uint8_t> blocked_;
    std::array<int, map_count> switches_{};
    std::vector<MapGate> gates_;
    std::unique_ptr<AstarPath> path_;
    bool pathDirty_ = true;
    std::shared_ptr<const PathTables> tables_;
    // The build in flight, its cancel flag, and cancelled builds not yet finished.
    std::future<std::shared_ptr<const PathTables>> build_;
    std::shared_ptr<std::atomic<bool>> buildCancel_;
    std::vector<std::future<std::shared_ptr<const PathTables>>> retired_;
};

}  // namespace native
