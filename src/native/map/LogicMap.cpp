/*
 * Holds one map's block grid, switches and exits, and keeps its path finder in step with the
 * blocks. A block change drops the tables and marks the finder stale; the next pathFinder() call
 * hands it the new grid and, lacking tables, starts a build whose result a later call picks up.
 * The worker sees only copies and a shared cancel flag, so the members need no lock.
 */
#include "native/map/LogicMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/Log.h"

namespace native {

// The grid is sized from the clamped width_ and height_, so those members must stay declared
// before blocked_.
LogicMap::LogicMap(std::string mapId, int width, int height, int tileWidth, int tileHeight)
    : mapId_(std::move(mapId)),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      tileW_(std::max(1, tileWidth)),
      tileH_(std::max(1, tileHeight)),
      blocked_(size_t(width_) * size_t(height_), 0) {}

LogicMap::~LogicMap() {
    cancelTableBuild();
    retired_.clear();  // each waits for its (cancelled) build
}

bool LogicMap::getLogicBlock(int x, int y) const {
    if (!contains(x, y)) return true;
    return blocked_[size_t(y) * size_t(width_) + size_t(x)] != 0;
}

void LogicMap::setLogicBlock(int x, int y, bool blocked) {
    if (!contains(x, y)) return;
    uint8_t& b = blocked_[size_t(y) * size_t(width_) + size_t(x)];
    // Writing the value a tile already has keeps the tables and any running build.
    if ((b != 0) == blocked) return;
    b = blocked ? 1 : 0;
    pathDirty_ = true;
    tables_.reset();
    cancelTableBuild();
}

int LogicMap::getSwitch(int id) const {
    if (id < 0 || id >= map_count) return 0;
    return switches_[size_t(id)];
}

void LogicMap::setSwitch(int id, int value) {
    if (id < 0 || id >= map_count) return;
    switches_[size_t(id)] = value;
}

void LogicMap::addGate(MapGate gate) {
    for (auto& g : gates_) {
        if (g.x == gate.x && g.y == gate.y) {
            g = std::move(gate);
            return;
        }
    }
    gates_.push_back(std::move(gate));
}

const MapGate* LogicMap::gateAt(int x, int y) const {
    for (const auto& g : gates_) {
        // A size of 1 covers 3 by 3 tiles and a negative size counts as 0; where exits overlap,
        // the one added first wins.
        if (std::max(std::abs(g.x - x), std::abs(g.y - y)) <= std::max(0, g.size)) return &g;
    }
    return nullptr;
}

TilePos LogicMap::pixesToLogic(float px, float py) const {
    int x = int(std::floor(px / float(tileW_)));
    // With 10 rows of 32 pixels, py 40 is in the second row from the bottom: 10 - 1 - 1 = 8.
    // Flooring sends negative pixels to tiles outside the map instead of to tile 0.
    int y = height_ - 1 - int(std::floor(py / float(tileH_)));
    return {x, y};
}

AstarPath& LogicMap::pathFinder() {
    if (!path_) path_ = std::make_unique<AstarPath>();
    if (pathDirty_) {
        path_->setGrid(width_, height_, blocked_, tables_);
        // Cleared before the build starts, because setPathTables() passes tables to the finder
        // only when it is not stale, and a small map builds at once.
        pathDirty_ = false;
        if (!tables_) startTableBuild();
    }
    collectTableBuild(false);
    return *path_;
}

bool LogicMap::setPathTables(std::shared_ptr<const PathTables> tables) {
    if (!tables || tables->width != width_ || tables->height != height_ || !tables->consistent()) return false;
    cancelTableBuild();
    tables_ = std::move(tables);
    if (path_ && !pathDirty_) path_->setTables(tables_);
    return true;
}

void LogicMap::buildPathTables() {
    setPathTables(std::make_shared<const PathTables>(AstarPath::buildTables(width_, height_, blocked_)));
}

void LogicMap::waitForPathTables() { collectTableBuild(true); }

void LogicMap::startTableBuild() {
    cancelTableBuild();
    // Small maps take well under a millisecond.
    if (size_t(width_) * size_t(height_) <= 4096) {
        buildPathTables();
        return;
    }
    buildCancel_ = std::make_shared<std::atomic<bool>>(false);
    try {
        build_ = std::async(std::launch::async, [w = width_, h = height_, blocks = blocked_, cancel = buildCancel_] {
            return std::make_shared<const PathTables>(AstarPath::buildTables(w, h, blocks, cancel.get()));
        });
    } catch (const std::system_error& e) {
        // No thread to be had: paths keep the plain search on this map.
        platform::log("map: no path table build for {} ({})", mapId_, e.what());
        buildCancel_.reset();
    }
}

void LogicMap::cancelTableBuild() {
    if (!build_.valid()) return;
    buildCancel_->store(true, std::memory_order_relaxed);
    // Destroying a future from std::async waits for its thread, so the cancelled build is parked
    // here instead of stalling the caller.
    retired_.push_back(std::move(build_));
    buildCancel_.reset();
}

void LogicMap::collectTableBuild(bool wait) {
    std::erase_if(retired_, [](auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (!build_.valid()) return;
    if (!wait && build_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // get() leaves build_ invalid, so the cancel inside setPathTables() finds nothing to do.
    std::shared_ptr<const PathTables> tables = build_.get();
    buildCancel_.reset();
    setPathTables(std::move(tables));
}

}  // namespace native
