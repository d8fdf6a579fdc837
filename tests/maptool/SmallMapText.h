#pragma once

// A small map in the map tool's text form: a name, a tile size, two switches, an exit of size 1
// and three rows with blocks.
inline constexpr const char* kSmallMapText = R"(# comment before the rows
name 测试
tile 40 20
switch map_pkallow 1
switch 8 7
gate 4 0 other 3 9 1 别处
rows
#...#
..#..
.....
)";
