/*
 * Breaks a duration in seconds into day, hour, minute and second counts, then returns them as
 * numbers or as text. Both public functions start from partsOf, so they agree on rounding, which
 * is downwards.
 */
#include "app/util/Timer.h"

#include <cmath>

#include <fmt/format.h>

namespace util {

namespace {

struct Parts {
    int64_t D, H, M, S, T, h;
};

// H and T are totals, while h, M and S are remainders. 90061 seconds give D 1, H 25, T 1501, h 1,
// M 1 and S 1, so kind 2 prints "25:01:01" and kind 6 "01:01:01:01".
Parts partsOf(double s) {
    Parts p{};
    p.D = static_cast<int64_t>(std::floor(s / 86400));
    p.H = static_cast<int64_t>(std::floor(s / 3600));
    p.T = static_cast<int64_t>(std::floor(s / 60));
    p.M = p.T - 60 * p.H;
    p.S = static_cast<int64_t>(std::floor(std::fmod(s, 60.0)));
    if (p.S < 0) p.S += 60;  // floored modulo, as for the other fields
    // % keeps the sign of H, but h is printed only where D is above 0.
    p.h = p.H % 24;
    return p;
}

std::string two(int64_t v) { return fmt::format("{:02d}", v); }

}  // namespace

std::array<int64_t, 4> formatTimerNumbers(double seconds) {
    Parts p = partsOf(seconds);
    return {p.D, p.H, p.M, p.S};
}

std::string formatTimer(double seconds, std::optional<int> kind) {
    // Converting infinity or NaN to an integer is undefined, so they are turned away before
    // partsOf.
    if (!std::isfinite(seconds)) return {};
    Parts p = partsOf(seconds);
    const std::string D = two(p.D), H = two(p.H), M = two(p.M), S = two(p.S), T = two(p.T),
                      h = two(p.h);
    switch (kind.value_or(4)) {
        case 4: return H + "时" + M + "分" + S + "秒";
        case 1: return M + "分" + S + "秒";
        case 2: return H + ":" + M + ":" + S;
        case 3: return T + ":" + S;
        case 6: return p.D > 0 ? D + ":" + h + ":" + M + ":" + S : H + ":" + M + ":" + S;
        case 7: return H + "小时" + M + "分钟" + S + "秒";
        case 8: return T + "分" + S + "秒";
        case 9: return p.D > 0 ? D + "天" + h + "时" + M + "分" + S + "秒" : H + "时" + M + "分" + S + "秒";
        case 10:
            if (p.D > 0) return D + ":" + h + ":" + M + ":" + S;
            if (p.H > 0) return H + ":" + M + ":" + S;
            return M + ":" + S;
        default: return {};
    }
}

}  // namespace util
