/*
 * Works out the drop rate, the order of the gift days and the look of their buttons from plain
 * numbers, without keeping state.
 */
#include "app/panels/hequ/HequRules.h"

using platform::Json;

namespace hequ {

std::optional<std::string> dropRate(int day) {
    if (day < 8) return "10";
    if (day <= 15) return "15";
    return std::nullopt;
}

std::vector<int> giftOrder(const Json& awards) {
    const int n = awards.is_array() ? int(awards.size()) : 0;
    int first = 1;
    // With con values 1, 1, 0, 0 the loop stops at first = 3, giving the order 3, 4, 1, 2.
    for (int d = 1; d <= n; ++d)
        if (activity::num(awards[size_t(d - 1)], "con") == 0) {
            first = d;
            break;
        }
    return activity::rotated(n, first);
}

GiftRow giftRow(int day, int today, int con) {
    GiftRow r;
    // Claimed outranks the day: even today's row is disabled.
    if (con > 0) {
        r.title = "已领取";
        r.look = activity::Look::Disabled;
        return r;
    }
    r.claimable = true;
    if (day < today) {
        r.title = "可补领";
        r.glow = true;
        r.makeUp = true;
    } else if (day == today) {
        r.title = "领 取";
        r.glow = true;
        r.today = true;
    } else {
        // A later day: dimmed, the claim's own title.
        r.title = "领 取";
        r.look = activity::Look::Dimmed;
    }
    return r;
}

}  // namespace hequ
