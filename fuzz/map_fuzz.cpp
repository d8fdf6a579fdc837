// Map files through the map reader, its path section included; a map read is then asked what the
// client asks of one: blocks, exits, tiles under pixels and walks across it, over the path tables
// it carried or, for a small map, built here. A file refused for a
// check that does not match is read again with its checks made to match, so mutations reach the
// sections behind them. A map read is written again, as the map tool writes the shipped maps, and
// must read back as the same map.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "native/AstarPath.h"
#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"
#include "platform/Log.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Rewrites the checks of a version 1 or 2 file to match its bytes, where its lengths allow.
void repairChecks(std::vector<uint8_t>& b) {
    if (b.size() < 12) return;
    const unsigned version = b[4] | (b[5] << 8);
    size_t base = b.size() - 4;
    if (version == 2) {
        base = le32(b, b.size() - 8);
        if (base < 6 || base > b.size() - 8) return;
        const size_t sectionAt = base, sectionSize = b.size() - 8 - base;
        if (sectionSize >= 16 && b[sectionAt] == 'P' && b[sectionAt + 1] == 'A') {
            const size_t length = le32(b, sectionAt + 4);
            if (length == sectionSize - 16) {
                const uint64_t check = native::mapfile::check64(std::span<const uint8_t>(b).subspan(sectionAt + 8, length));
                put32(b, sectionAt + 8 + length, uint32_t(check));
                put32(b, sectionAt + 12 + length, uint32_t(check >> 32));
            }
        }
    }
    put32(b, b.size() - 4, native::mapfile::check32(std::span<const uint8_t>(b).first(base)));
}

// Tiles of a map whose tables the target builds itself.
constexpr size_t kBuildTiles = 32 * 32;

void exercise(native::LogicMap& map, uint32_t pick) {
    const int w = map.LogicWidth(), h = map.LogicHeight();
    for (int i = 0; i < 16; ++i) map.getLogicBlock((i * 7919) % (w + 2) - 1, (i * 104729) % (h + 2) - 1);
    for (const auto& gate : map.gates()) map.gateAt(gate.x, gate.y);
    map.pixesToLogic(map.pixelWidth() / 2, map.pixelHeight() / 2);
    map.tileCenterY(h - 1);
    // A small map without tables gets them built here and now, as the client's background build
    // makes them (a large one would cost the fuzzer seconds an input).
    if (!map.pathTables() && size_t(w) * size_t(h) <= kBuildTiles) map.buildPathTables();
    if (!map.pathTables()) return;
    // Walks over the tables: corner to corner, and between tiles picked by the map's own bytes.
    native::AstarPath& path = map.pathFinder();
    path.findPath({0, 0}, {w - 1, h - 1});
    for (int i = 0; i < 3; ++i) {
        const uint32_t a = pick + uint32_t(i) * 2654435761u, b = a * 40503u + 7u;
        path.findPath({int(a % uint32_t(w)), int(a / 7u % uint32_t(h))}, {int(b % uint32_t(w)), int(b / 13u % uint32_t(h))});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::LogCapture quiet;
    std::string why;
    auto map = native::mapfile::decode(std::span<const uint8_t>(data, size), "fuzz", &why);
    if (!map && why.find("checksum") != std::string::npos) {
        std::vector<uint8_t> repaired(data, data + size);
        repairChecks(repaired);
        map = native::mapfile::decode(repaired, "fuzz");
    }
    uint32_t pick = 2166136261u;
    for (size_t i = 0; i < size; i += 1 + size / 64) pick = (pick ^ data[i]) * 16777619u;
    if (map) {
        exercise(*map, pick);
        // Its tables too, where it carried them or the walks built them.
        const std::vector<uint8_t> written = native::mapfile::encode(*map);
        std::string again;
        auto back = native::mapfile::decode(written, "fuzz", &again);
        if (!back) {
            std::fprintf(stderr, "a written map did not read back: %s\n", again.c_str());
            std::abort();
        }
        if (native::mapfile::encode(*back) != written) {
            std::fprintf(stderr, "a written map read back as another map\n");
            std::abort();
        }
    }
    return 0;
}
