#pragma once

// The gender filter of the festival and Halloween shops and the Halloween purchase index, kept
// in a header so that the test server reads purchases back the same way the screen sends them.
#include "platform/Json.h"

namespace shop {

// The goods shown to a role of that gender (200 or 201): those without `gender` and those of
// its gender, in the server's order. Anything but a list shows nothing.
inline platform::Json goodsForGender(const platform::Json& goods, int gender) {
    platform::Json out = platform::Json::array();
    if (!goods.is_array()) return out;
    for (const auto& g : goods) {
        if (!g.is_object()) continue;
        auto it = g.find("gender");
        if (it == g.end() || it->is_null() || (it->is_number() && it->get<double>() == gender)) out.push_back(g);
    }
    return out;
}

// The Halloween shop names a purchase by the good's place (from 1) in the gender-filtered list,
// not by a key of the good: the good of that index, or null when it names none.
inline platform::Json halloweenGoodAt(const platform::Json& goods, int gender, int index) {
    const platform::Json shown = goodsForGender(goods, gender);
    if (index < 1 || size_t(index) > shown.size()) return nullptr;
    return shown[size_t(index - 1)];
}

}  // namespace shop
