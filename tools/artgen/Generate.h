#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

struct Options {
    std::filesystem::path res;       // the shipped resources: uilayout/ and map/ are read
    std::filesystem::path manifest;  // names the code builds (may be empty)
    std::filesystem::path out;       // the generated folder
    std::string font;                // the CJK font file
};

struct Report {
    int files = 0, frames = 0, sheets = 0, groundTiles = 0, minimaps = 0;
    std::vector<std::string> uncovered;  // names no rule covers: the client draws placeholders
    std::vector<std::string> errors;     // unreadable inputs, unwritable outputs
};

// Makes every picture the layouts and the manifest name, the sprite sheets of the frames, and
// the ground tiles and minimaps of every logic map. The same inputs give the same bytes.
Report generate(const Options& options);

}  // namespace artgen
