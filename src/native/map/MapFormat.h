#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/map/LogicMap.h"

namespace native {

// The logic map file ("res/map/<map id>.map"); the layout is described in docs/maps.md.
namespace mapfile {

inline constexpr uint16_t kVersion = 2;  // 1: the same without the path section (still read)
inline constexpr int kMaxSide = 4096;      // tiles per side
inline constexpr int kMaxTileSide = 1024;  // pixels per tile side
inline constexpr int kMaxSwitches = 32;

// The map's path tables, when it has them, go into the file's path section.
std::vector<uint8_t> encode(const LogicMap& map);
// Nothing on a malformed file; `error` (when given) says what was wrong. A path section is checked
// like the rest and handed to the map with the blocks.
std::unique_ptr<LogicMap> decode(std::span<const uint8_t> bytes, std::string mapId, std::string* error = nullptr);

// Map ids come from the server: only letters, digits, '_' and '-' may name a file.
bool isSafeMapId(std::string_view mapId);

// Reads "<dir>/<mapId>.map"; a missing or broken file gives a console line and nothing.
std::unique_ptr<LogicMap> load(const std::string& dir, const std::string& mapId);
// Writes through a temporary file renamed into place; false (with a console line) on failure.
bool save(const LogicMap& map, const std::string& path);

// 32-bit check of the map part of a file (FNV-1a), the last four bytes of the file.
uint32_t check32(std::span<const uint8_t> bytes);

// 64-bit check of a byte run (the path section's): four lanes of 8-byte words, fast enough for
// tens of megabytes at load time.
uint64_t check64(std::span<const uint8_t> bytes);

// The folder of the shipped maps: $CLIENT_RES_DIR/map when set, else "res/map".
std::string defaultDir();

}  // namespace mapfile
}  // namespace native
