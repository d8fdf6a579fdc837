#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Json.h"

// Rules without widgets of the dice pass, the tower and its sweep and inspire screens.
namespace tower {

// ---- dice pass ----
inline constexpr int kCells = 50;
inline constexpr int kRolls = 10;
inline constexpr int kRuns = 3;
inline constexpr double kStepSeconds = 0.2;
inline constexpr const char* kBusyDie = "请等本次骰子转完!";

// Experience as the pass writes it: above 10000 its whole ten-thousands and "万", else in full.
std::string expText(int64_t v);
// The look of chest k (1 to 5) for value v at marker cell pos; an unset field stays unchanged.
struct ChestLook {
    std::optional<std::string> image;
    std::optional<bool> grey;
};
ChestLook chestLook(const platform::Json& v, int64_t pos, int k);
// Reward rows shown for a VIP level (2 to 5); the last shown row's condition is red.
int rewardRows(int64_t vip);
// The face picture of the die.
std::string diceFace(const platform::Json& n);

// ---- tower ----
// The floor on pedestal `pedestal` (1 or 2) of row `row` (1 lower, 2 upper) at progress c of M.
int towerFloor(int64_t c, int64_t m, int row, int pedestal);
// The floor picked at once when the rows are drawn: c + 1, or M at the top.
bool pickedAtOnce(int floor, int64_t c, int64_t m);
// The boss sprite's vertical offset on a floor.
int bossOffset(int64_t floor);

// ---- sweep and inspire ----
// Hundredths of a percent as a percentage in its shortest form ("2.5%").
std::string percent(double hundredths);
// Uses or sweeps left, never below 0.
int64_t left(int64_t allowed, int64_t used);

// A field as a whole number: numbers, and texts that are numbers; none otherwise.
std::optional<int64_t> whole(const platform::Json& d, const char* key);
std::optional<int64_t> whole(const platform::Json& v);
// The `name` of entry k of a list of items; null when there is none.
platform::Json itemName(const platform::Json& items, size_t k);
// A field as shown: texts as they are, numbers in their shortest form, else "".
std::string shown(const platform::Json& d, const char* key);
std::string shown(const platform::Json& v);

}  // namespace tower
