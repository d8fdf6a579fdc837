// The role's sheet in the living world: the attributes of its level and job with those of its worn
// equipment, the power they make, and the record every answer showing the role reads.
#include <algorithm>

#include "testserver/Bag.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/SignIn.h"
#include "testserver/script/funopen.h"
#include "testserver/world/LiveWorld.h"

namespace testserver {

namespace {

// A number of an item definition by its place among the 74 of the definition message (as the
// definition message has it: `more` over the named fields).
int32_t defNumber(const state::Def& d, int place) {
    if (auto m = d.more.find(place); m != d.more.end()) return m->second;
    if (place == 13) return d.acMax;
    if (place == 15) return d.macMax;
    return 0;
}

// The definition's attack and defence pairs (places 12 to 21) and the attribute places they add
// to: (definition place, attribute place).
constexpr std::pair<int, int> kPairs[] = {
    {12, attr::kAC}, {13, attr::kMaxAC}, {14, attr::kMAC}, {15, attr::kMaxMAC}, {16, attr::kDC},
    {17, attr::kMaxDC}, {18, attr::kMC}, {19, attr::kMaxMC}, {20, attr::kSC}, {21, attr::kMaxSC},
};

// The low and high attack places of a job: warriors strike with DC, mages with MC, taoists with SC.
std::pair<int, int> attackPlaces(int job) {
    if (job == 101) return {attr::kMC, attr::kMaxMC};
    if (job == 102) return {attr::kSC, attr::kMaxSC};
    return {attr::kDC, attr::kMaxDC};
}

// The power of a sheet: the job's attack and both defences, and a tenth of the HP.
int32_t powerOf(const std::vector<int32_t>& a, int job) {
    const auto [low, high] = attackPlaces(job);
    return 2 * (a[size_t(low)] + a[size_t(high)]) + a[attr::kAC] + a[attr::kMaxAC] + a[attr::kMAC] + a[attr::kMaxMAC] +
           a[attr::kHpMax] / 10;
}

}  // namespace

std::vector<int32_t> LiveWorld::attributesOf(uint32_t roleId) const {
    std::vector<int32_t> a(attr::kCount, 0);
    const Progress* p = progress(roleId);
    const World::Actor* role = world_.actor(roleId);
    if (!p || !role) return a;
    const int grown = p->level - 1;
    a[attr::kHpMax] = p->maxHp;
    a[attr::kMpMax] = 50;
    const auto [low, high] = attackPlaces(role->job);
    a[size_t(low)] = data_.hit.low + data_.hitPerLevel * grown;
    a[size_t(high)] = data_.hit.high + data_.hitPerLevel * grown;
    a[attr::kAC] = p->level / 4;
    a[attr::kMaxAC] = p->level / 2;
    a[attr::kMAC] = p->level / 5;
    a[attr::kMaxMAC] = p->level / 3;
    // What it wears: the items at the worn places (below 0) of its connection's bag.
    Session* s = world_.sessionOfRole(roleId);
    if (std::shared_ptr<bag::Bags> bags = s ? bag::of(server_) : nullptr) {
        for (const auto& [pos, item] : bags->itemsOf(s->number())) {
            if (pos >= 0 || !bag::wornPosition(item.type)) continue;
            auto def = state::defTable().find(item.type);
            if (def == state::defTable().end()) continue;
            for (const auto& [from, to] : kPairs) a[size_t(to)] += defNumber(def->second, from);
        }
    }
    a[attr::kFightPoint] = powerOf(a, role->job);
    return a;
}

LiveWorldData::Range LiveWorld::attackOf(uint32_t roleId) const {
    const std::vector<int32_t> a = attributesOf(roleId);
    const World::Actor* role = world_.actor(roleId);
    const auto [low, high] = attackPlaces(role ? role->job : 100);
    return {std::max(0, a[size_t(low)]), std::max(a[size_t(low)], a[size_t(high)])};
}

std::optional<RoleView> LiveWorld::roleView(uint32_t roleId) const {
    const Progress* p = progress(roleId);
    const World::Actor* role = world_.actor(roleId);
    if (!p || !role) return std::nullopt;
    RoleView v;
    v.id = roleId;
    v.name = role->name;
    v.job = role->job;
    v.gender = role->gender;
    v.level = p->level;
    v.rebirth = p->rebirth;
    v.vip = p->vip;
    v.vipExp = p->vipExp;
    v.kills = p->kills;
    v.companion = p->companion;
    v.attrs = attributesOf(roleId);
    v.power = v.attrs[attr::kFightPoint];
    return v;
}

bool LiveWorld::setGrowth(Session& s, uint32_t roleId, int level, int rebirth) {
    auto it = progress_.find(roleId);
    World::Actor* role = world_.findActor(roleId);
    if (it == progress_.end() || !role || level < 1 || rebirth < 0) return false;
    Progress& p = it->second;
    const int rebirthBefore = p.rebirth;
    p.level = level;
    p.rebirth = rebirth;
    p.maxHp = data_.hp + data_.hpPerLevel * (level - 1);
    p.hp = std::min(std::max(p.hp, 1), p.maxHp);
    role->level = level;
    role->rebirth = rebirth;
    role->hp = p.hp;
    role->maxHp = p.maxHp;
    s.send(state::levelChange(p.level, p.rebirth, 0));
    s.send(state::hpmpChange(roleId, p.hp, 50, p.maxHp, 50));
    sendAttributes(s, roleId);
    for (int r = rebirthBefore + 1; r <= rebirth; ++r) {
        const platform::Json opened = script::funOpenAtRebirth(level, r);
        if (!opened.is_null()) sendScriptPush(s, "FunManager", platform::encodeJson(opened));
    }
    return true;
}

void LiveWorld::sendAttributes(Session& s, uint32_t roleId, int32_t flag) {
    s.send(state::attributeChange(attributesOf(roleId), flag));
}

}  // namespace testserver
