#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "native/map/LogicMap.h"

namespace native::mapfile {

// The text form of a logic map, written by hand for the maps the tests and the play command use
// and turned into the binary file by the map tool (docs/maps.md):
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
std::unique_ptr<LogicMap> parseText(std::string_view text, std::string mapId, std::string* error = nullptr);

// The switch id of a name such as "map_pkprohibit", or -1.
int switchByName(std::string_view name);

}  // namespace native::mapfile
