// Map files through the map reader, its path section included; a map read is then asked what the
// client asks of one: blocks, exits, tiles under pixels and a walk across it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "native/AstarPath.h"
#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    auto map = native::mapfile::decode(std::span<const uint8_t>(data, size), "fuzz");
    if (!map) return 0;
    const int w = map->LogicWidth(), h = map->LogicHeight();
    for (int i = 0; i < 16; ++i) map->getLogicBlock((i * 7919) % (w + 2) - 1, (i * 104729) % (h + 2) - 1);
    for (const auto& gate : map->gates()) map->gateAt(gate.x, gate.y);
    map->pixesToLogic(map->pixelWidth() / 2, map->pixelHeight() / 2);
    map->tileCenterY(h - 1);
    // A walk corner to corner, over the tables the file carried (or the plain search).
    if (map->pathTables()) map->pathFinder().findPath({0, 0}, {w - 1, h - 1});
    return 0;
}
