#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace artgen {

// One picture to make: its resource name, how the client asks for it, the size a widget gives it
// and any hints a manifest line adds ("item=weapon", "quality=3").
struct Request {
    std::string name;
    bool frame = false;  // asked for as a sprite frame of a loaded sheet
    bool file = false;   // asked for as an image file
    int width = 0, height = 0;     // the size a widget draws it at (0: none given)
    bool stretched = false;        // drawn as a nine-slice or stretched picture
    std::string widget;            // the widget kind that names it ("Button", "ImageView", ...)
    bool mainScreen = false;       // a frame of a main-screen layout
    bool elsewhere = false;        // a frame of another layout
    std::map<std::string, std::string> hints;
};

// The sprite sheet a frame joins: its `sheet` hint, "ui_main" for one only the main screen's
// layouts name, else "ui_com".
std::string sheetOf(const Request& r);

// Names merged by resource name, in name order.
using Requests = std::map<std::string, Request>;

// Every picture named by the layouts (*.json) of a folder, with where frames are named (main-screen
// layouts are "UI_main*"). A malformed layout adds a line to `errors` and nothing else.
void collectLayouts(const std::filesystem::path& folder, Requests& out, std::vector<std::string>& errors);

// The pictures a manifest lists: one pattern a line, "file" or "frame" (or both) before it and
// key=value hints after it; '#' starts a comment. Patterns expand "{a..b}" to a number range (kept
// zero-padded to the width of a) and "{x,y}" to alternatives. Malformed lines go to `errors`.
void readManifest(std::string_view text, Requests& out, std::vector<std::string>& errors);

// The names a pattern stands for; nothing when a brace is malformed or a range is reversed or
// larger than 10,000.
std::vector<std::string> expandPattern(std::string_view pattern);

// Minimap numbers by map id ("minimap novice 1" lines of the manifest).
std::map<std::string, int> manifestMinimaps(std::string_view text);

}  // namespace artgen
