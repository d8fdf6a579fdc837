#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace util {

// Whole days, whole hours (not limited to a day), minutes within the hour and seconds within the
// minute of a duration in seconds: the numbers of format kind 5.
std::array<int64_t, 4> formatTimerNumbers(double seconds);

// The duration as text in the format of `kind` (none or 4: H时M分S秒; 1: M分S秒; 2: H:M:S;
// 3: T:S; 6: D:h:M:S or H:M:S; 7: H小时M分钟S秒; 8: T分S秒; 9: D天h时M分S秒 or H时M分S秒;
// 10: D:h:M:S, H:M:S or M:S). Numbers have at least two digits. Kind 5 is a list of numbers,
// given by formatTimerNumbers; here it and every unknown kind give the empty text.
std::string formatTimer(double seconds, std::optional<int> kind = std::nullopt);

}  // namespace util
