#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

// What the rebirth page keeps of a role besides its level and rebirth: the rebirth experience
// held, the level exchanges of the day and the cultivation they earned, and the page's shop goods
// bought.
struct RebirthPage {
    int lvmax = 5;
    int64_t exp = 25000;
    int dhDone = 0, dhMax = 5;
    int64_t xiuwei = 0;
    std::vector<std::pair<std::string, int>> held;
};

}  // namespace testserver
