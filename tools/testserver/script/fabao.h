#pragma once

#include <array>

#include "testserver/script/ScriptRouter.h"

// The answers of the magic-weapon and war-god screens from a small state per connection: the
// boost level with its essences and the five enchant slots; the companion's tier, material,
// summon state and meridians. Each router keeps its own state.
namespace testserver::script {

struct FabaoLedger {
    int jie = 5;                           // boost level
    int essences = 12;                     // element essences held
    std::array<int, 5> fumo{23, 0, 0, 0, 0};  // core code per slot (0 empty)
};
struct HeroLedger {
    int tier = 4;
    int material = 3;
    bool out = false;
    int jmc = 1, jmt = 3;  // meridian stage and points lit
    int jmlv = 5;
};
inline constexpr int kHeroTop = 10, kMeridianTop = 200;
FabaoLedger& fabaoLedger(Router& router, int session);
HeroLedger& heroLedger(Router& router, int session);

// The material a tier needs for the next one.
inline int heroNeed(int tier) { return 2 * tier; }

}  // namespace testserver::script
