#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testserver {

// The own role as every answer that shows it reads it: one record drawn from the play world's
// state of the role (level, rebirth, VIP, the attributes of its level and worn equipment, the
// power they make, its kills).
struct RoleView {
    uint32_t id = 0;
    std::string name;
    int job = 100, gender = 200, level = 1, rebirth = 0;
    int vip = 0;
    int64_t vipExp = 0;  // the VIP experience gathered (recharged yuan x 100)
    int power = 0;
    int kills = 0;  // monsters killed since the role was made
    int companion = 0;  // the level of its war-god companion (0 none)
    std::vector<int32_t> attrs;  // the 40 attributes of the attribute message, in wire order
};

// Places in the attribute message.
namespace attr {
inline constexpr int kHpMax = 0, kMpMax = 1, kMaxAC = 8, kAC = 9, kMaxMAC = 10, kMAC = 11, kMaxDC = 12, kDC = 13,
                     kMaxMC = 14, kMC = 15, kMaxSC = 16, kSC = 17, kFightPoint = 23;
inline constexpr int kCount = 40;
}  // namespace attr

}  // namespace testserver
