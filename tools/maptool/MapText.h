#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "native/map/LogicMap.h"

namespace maptool {

// The text form of a logic map, written by hand for the shipped maps (tools/maptool/maps) and the
// tests' maps, and turned into the binary file by the map tool (docs/maps.md); the client reads
// only the binary files:
//
//   name <display name>
//   tile <width> <height>
//   switch <switch name or index> <value>
//   gate <x> <y> <target map> <target x> <target y> [<size> [<target name>]]
//   rows
//   #######
//   #.....#        '#' is a blocked tile, every other character a free one
//
// Nothing on a malformed text; `error` (when given) names the line.
std::unique_ptr<native::LogicMap> parseText(std::string_view text, std::string mapId, std::string* error = nullptr);

// The switch id of a name such as "map_pkprohibit", or -1.
int switchByName(std::string_view name);

}  // namespace maptool
