/*
 * Computes the values and pictures the tower, sweep and dice screens show, without touching a
 * widget. Server fields pass through whole or shown first, so a number and a text holding that
 * number are treated alike. Bad input yields no value, null or an empty text rather than an error.
 */
#include "app/panels/battle/TowerRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ui/ItemSource.h"

using platform::Json;

namespace tower {

std::string expText(int64_t v) {
    // The division drops the remainder: 25000 gives "2万", while exactly 10000 is still written in
    // full.
    if (v > 10000) return std::to_string(v / 10000) + "万";
    return std::to_string(v);
}

ChestLook chestLook(const Json& v, int64_t pos, int k) {
    // Chest k sits at cell 10k - 5, so chest 3 is at 25. For value 0 the marker at 25 gives the
    // img_tgbx2 picture, before it a plain img_tgbx1 and past it a grey one.
    const int64_t cell = 10 * k - 5;
    const std::optional<int64_t> n = whole(v);
    if (!n) return {};
    if (*n == 1) return {"img_tgbx2.png", false};
    if (*n != 0) return {};
    if (pos == cell) return {"img_tgbx2.png", false};
    return {"img_tgbx1.png", pos > cell};
}

int rewardRows(int64_t vip) {
    if (vip <= 0) return 2;
    if (vip == 1) return 3;
    if (vip <= 3) return 4;
    return 5;
}

std::string diceFace(const Json& n) {
    const std::optional<int64_t> face = whole(n);
    return "incrementalpic/img_touzi" + (face ? std::to_string(*face) : std::string()) + ".png";
}

int towerFloor(int64_t c, int64_t m, int row, int pedestal) {
    // With c = 5 below the top, row 1 holds floors 4 and 5 and row 2 holds 6 and 7. For c = 0 the
    // shift makes row 1 start at floor 1, as it also does for c = 1.
    int64_t b = c + 2 * (row - 1);
    if (c == 0) b += 2;
    else if (c == 1) b += 1;
    if (c == m) b -= 1;
    return static_cast<int>(pedestal == 1 ? b - 1 : b);
}

bool pickedAtOnce(int floor, int64_t c, int64_t m) { return floor == c + 1 || floor == m; }

int bossOffset(int64_t floor) {
    static constexpr std::array<int, 11> kOffsets{0, 0, -20, 0, -15, -10, -10, -10, 0, -35, -10};
    // Adding 11 before the second remainder keeps the index in 0 to 10 even for a negative floor.
    // Floor 13 gives index 2, so -20.
    const int64_t i = ((floor % 11) + 11) % 11;
    return kOffsets[static_cast<size_t>(i)];
}

std::string percent(double hundredths) { return kit::numberText(hundredths / 100) + "%"; }

int64_t left(int64_t allowed, int64_t used) { return std::max<int64_t>(0, allowed - used); }

std::optional<int64_t> whole(const Json& v) {
    // Beyond this a double holds no exact whole number (and would not fit the cast).
    constexpr double kLimit = 9e15;
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        d = std::strtod(s.c_str(), &end);
        // The whole text must be a number: "12" passes, "12x" and "" do not.
        if (s.empty() || end == s.c_str() || *end != '\0') return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d) || std::fabs(d) > kLimit) return std::nullopt;
    // Rounds down, not toward zero: 2.7 gives 2 and -0.5 gives -1.
    return static_cast<int64_t>(std::floor(d));
}

std::optional<int64_t> whole(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return std::nullopt;
    return whole(d[key]);
}

Json itemName(const Json& items, size_t k) {
    // k counts from 0 here. A missing entry, or one that is no object, gives null, which shown()
    // turns into "".
    if (!items.is_array() || k >= items.size() || !items[k].is_object()) return nullptr;
    const Json& n = items[k].value("name", Json());
    return n.is_string() || n.is_number() ? n : Json();
}

std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return kit::numberText(v.get<double>());
    return "";
}

std::string shown(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return "";
    return shown(d[key]);
}

}  // namespace tower
