/*
 * Answers the script requests for recycling bag items, merging special rings and filling
 * collection sets, and enters the item definitions these need into the server's shared table.
 * Registration writes the definitions first, then wraps each handler so that it receives the
 * session's kept bag, or null when there is none. Handlers check the request and the bag before
 * they change anything, then tell the client the result. Collection progress lives in a ledger per
 * session: handing in raises its counts, and activating a set turns complete counts into a tier.
 */
#include "testserver/script/recycle.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/script/KeptBag.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

using keptbag::kBagEnd;
// Places in the definition record.
constexpr int kJob = 51, kDC = 16, kDCMax = 17, kMC = 18, kMCMax = 19, kSC = 20, kSCMax = 21, kRandAC = 65,
              kRandMAC = 66, kRandDC = 67, kRandMC = 68, kRandSC = 69, kHuishouExp = 71, kHuishouMoney = 72,
              kHuishouVcoin = 73;

// Requests may come without a reply channel, and then the notice is dropped while the handler's
// other effects stand.
void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// The default of 0 suits this area: ring indexes start at 1 and no set has number 0, so a missing
// or malformed field is refused by the normal checks.
int intField(const Request& r, const char* key, int otherwise = 0) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>()
                                                                                          : otherwise;
}

using Kept = std::map<int32_t, state::Item>*;

// Type 0 with number 0 reports the bag place as empty. This only informs the client; the kept bag
// is changed by the caller.
void tellGone(const Request& r, int pos) {
    if (r.reply) r.reply(state::itemChange({.pos = pos, .type = 0, .number = 0, .showFlag = 0}));
}

// ---- definitions ----

void defineDemoItems() {
    // A reference to the shared table, so the entries are visible to its other users. Assigning
    // through the index replaces an entry with the same id.
    auto& t = state::defTable();
    using recycledemo::kFabao, recycledemo::kHelmet, recycledemo::kMohe, recycledemo::kNecklace,
        recycledemo::kSword, recycledemo::kStone;
    t[kSword] = {.name = "破旧铁剑", .type = kSword, .icon = 21, .resource = 1010, .color = 0xffffff, .needLevel = 10,
                 .more = {{kJob, 100}, {kHuishouExp, 5}, {kHuishouMoney, 800}}};
    t[kHelmet] = {.name = "破旧头盔", .type = kHelmet, .icon = 8, .color = 0xffffff, .needLevel = 12,
                  .more = {{kHuishouExp, 3}, {kHuishouMoney, 500}, {kHuishouVcoin, 2}}};
    t[kNecklace] = {.name = "祖玛项链", .type = kNecklace, .icon = 30, .color = 0x00ff00, .needLevel = 80,
                    .more = {{kHuishouExp, 20}, {kHuishouMoney, 3000}}};
    // Sub-type 15 makes doRecycle count this item as essence and experience instead of points and
    // gold.
    t[kFabao] = {.name = "青云法宝", .type = kFabao, .icon = 40, .color = 0x3a9bff, .subType = 15,
                 .more = {{kHuishouExp, 10}, {kHuishouMoney, 2000}}};
    // Recycled like the item above, but because its id 10451 lies between 10410 and 10500, not
    // because of a sub-type.
    t[kMohe] = {.name = "火之魔核", .type = kMohe, .stackMax = 99, .icon = 41, .color = 0xff00ff,
                .more = {{kHuishouExp, 4}, {kHuishouMoney, 600}}};
    t[kStone] = {.name = "黑铁矿石", .type = kStone, .stackMax = 99, .icon = 18, .more = {{kHuishouMoney, 100}}};
    // The special rings: fragments 10187 to 10189 and the six stages of each kind.
    const char* kinds[] = {"麻痹", "复活", "护身"};
    const char* stages[] = {"", "无极", "神遗", "诛仙", "灭神", "虚空"};
    // One row per kind, one column per stage. These ids must equal kRingChains, from which the
    // merges take what they hand out. The step is 20 up to the fifth stage and 3 to the last, so
    // the ids are listed rather than computed.
    const int chains[3][6] = {{150901, 150921, 150941, 150961, 150981, 150984},
                              {150902, 150922, 150942, 150962, 150982, 150985},
                              {150903, 150923, 150943, 150963, 150983, 150986}};
    for (int k = 0; k < 3; ++k) {
        // tejieMerge reaches the same ids as 10186 + kind, with kind counted from 1.
        const int fragment = 10187 + k;
        t[fragment] = {.name = std::string(kinds[k]) + "戒指碎片", .type = fragment, .stackMax = 99, .icon = 36,
                       .color = 0xffa500};
        for (int s = 0; s < 6; ++s) {
            const int id = chains[k][s];
            state::Def d{.name = std::string(stages[s]) + kinds[k] + "戒指", .type = id, .icon = 14,
                         .color = s == 0 ? 0x00ff00 : 0xff00ff};
            // Both bounds grow with the stage: stage 0 has 0 to 4 and stage 5 has 10 to 24, the
            // same for all three pairs.
            d.more = {{kDC, 2 * s}, {kDCMax, 4 + 4 * s}, {kMC, 2 * s}, {kMCMax, 4 + 4 * s}, {kSC, 2 * s}, {kSCMax, 4 + 4 * s}};
            if (k == 0) d.more.insert({{kRandAC, 1000 + 250 * s}, {kRandMAC, 1000 + 500 * s}});
            // The two places run in opposite directions: from stage 0 to 5 the first rises from
            // 2000 to 4750 while the second falls from 60000 to 35000.
            if (k == 1) d.more.insert({{kRandMC, 2000 + 550 * s}, {kRandSC, 60000 - 5000 * s}});
            if (k == 2) d.more.insert({{kRandDC, 1500 + 500 * s}});
            t[id] = d;
        }
    }
}

// ---- recycling ----

void doRecycle(const Request& r, Kept kept) {
    const Json table = r.data.is_object() ? r.data.value("posTable", Json()) : Json();
    if (!table.is_array()) return notice(r, "回收数据有误");
    // Keeps positions inside the bag and drops repeats, in the order sent: [3, 3, 7] becomes {3,
    // 7}. Without a kept bag the size of this list is the reported count, so a repeat would be
    // counted twice.
    std::vector<int> positions;
    for (const Json& p : table)
        if (p.is_number_integer() && p.get<int>() >= 0 && p.get<int>() < kBagEnd &&
            std::find(positions.begin(), positions.end(), p.get<int>()) == positions.end())
            positions.push_back(p.get<int>());
    // With no kept bag there are no items to value, so every position left is reported as emptied.
    if (!kept) {
        for (int pos : positions) tellGone(r, pos);
        return notice(r, "回收了" + std::to_string(positions.size()) + "件物品");
    }
    int64_t points = 0, gold = 0, vcoinBind = 0, essence = 0, exp = 0;
    int count = 0;
    for (int pos : positions) {
        auto it = kept->find(pos);
        if (it == kept->end()) continue;
        auto def = state::defTable().find(it->second.type);
        // Gives 0 both for an item without a definition and for a definition without that place.
        auto value = [&](int place) {
            if (def == state::defTable().end()) return 0;
            auto m = def->second.more.find(place);
            return m == def->second.more.end() ? 0 : m->second;
        };
        // Skips items that recycle to nothing. Items without a definition also stop here, as all
        // three values are 0, and that makes the use of def->second below valid.
        if (value(kHuishouExp) <= 0 && value(kHuishouMoney) <= 0 && value(kHuishouVcoin) <= 0) continue;
        const int n = it->second.number;
        // Chooses which totals the item feeds. Five of the item 10451 add 5 * 4 = 20 essence and 5
        // * 600 = 3000 experience; one helmet adds 3 points, 500 gold and 2 bound yuanbao.
        const bool magic = def->second.subType == 15 || (it->second.type > 10410 && it->second.type < 10500);
        (magic ? essence : points) += int64_t(value(kHuishouExp)) * n;
        (magic ? exp : gold) += int64_t(value(kHuishouMoney)) * n;
        if (!magic) vcoinBind += int64_t(value(kHuishouVcoin)) * n;
        // Erasing ends the iterator, so the number and type had to be read above.
        kept->erase(it);
        tellGone(r, pos);
        ++count;
    }
    if (count == 0) return notice(r, "没有可回收的物品");
    notice(r, "回收" + std::to_string(count) + "件: 装备积分+" + std::to_string(points) + " 元素精华+" +
                  std::to_string(essence) + " 金币+" + std::to_string(gold) + " 绑定元宝+" + std::to_string(vcoinBind) +
                  " 经验+" + std::to_string(exp));
}

// ---- special rings ----

constexpr int kRingChains[3][6] = {{150901, 150921, 150941, 150961, 150981, 150984},
                                   {150902, 150922, 150942, 150962, 150982, 150985},
                                   {150903, 150923, 150943, 150963, 150983, 150986}};

// A merge of `need` of `from` into one `to`.
void merge(const Request& r, Kept kept, int from, int need, int to, const char* reply) {
    // Gives the product before taking the material, so when the bag cannot hold the product the
    // material is still there.
    if (kept) {
        if (keptbag::count(*kept, from) < need) {
            notice(r, "材料不足");
        } else if (!keptbag::give(r, *kept, to)) {
            notice(r, "背包已满");
        } else {
            keptbag::take(r, *kept, from, need);
            notice(r, "合成成功");
        }
    }
    // Sent after a refusal as well as after a merge, so the screen redraws either way.
    r.push("Panel_tejie", {{"actionid", reply}});
}

void tejieMerge(const Request& r, Kept kept) {
    const int kind = intField(r, "index");
    if (kind < 1 || kind > 3) return notice(r, "特戒数据有误");
    // Ten fragments make the first ring of the kind: kind 2 takes ten of 10188 and gives 150902.
    merge(r, kept, 10186 + kind, 10, kRingChains[kind - 1][0], "resTejieInfo");
}

void tejieUp(const Request& r, Kept kept) {
    const int index = intField(r, "index");
    // Three kinds with five upgrades each make 15 indexes. The bound keeps tier at 5 or less, so
    // the product's column stays inside the six stages.
    if (index < 1 || index > 15) return notice(r, "特戒数据有误");
    // The index runs through the kinds first, then the tiers. Index 5 is kind 2 at tier 2: two of
    // 150922 become one 150942.
    const int kind = (index - 1) % 3 + 1, tier = (index - 1) / 3 + 1;
    merge(r, kept, kRingChains[kind - 1][tier - 1], 2, kRingChains[kind - 1][tier], "resTejieUp");
}

// ---- collection sets ----

struct SetDef {
    // The set's number. Its parity also tells the half, see halfOfSet, so a new set needs an even
    // number in the first list and an odd one in the second.
    int ind;
    const char* name;
    std::vector<std::pair<int, int>> pieces;  // (type id, needed)
};

constexpr int kMaxTier = 3;

const std::vector<SetDef>& sets(int half) {
    static const std::vector<SetDef> weapon{{6, "赤月", {{20011, 1}, {30031, 1}}}, {8, "魔龙", {{20021, 1}, {30031, 2}}}};
    static const std::vector<SetDef> jewel{{7, "赤月", {{40011, 1}, {recycledemo::kNecklace, 1}}},
                                           {9, "魔龙", {{40051, 2}, {70051, 1}}}};
    return half == 1 ? weapon : jewel;
}

// The pointer leads into the static lists, so it stays valid. It is null for a number that no set
// has.
const SetDef* setOf(int ind) {
    for (int half : {1, 2})
        for (const SetDef& s : sets(half))
            if (s.ind == ind) return &s;
    return nullptr;
}

int halfOfSet(int ind) { return ind % 2 == 0 ? 1 : 2; }

Json needsOf(int tier) { return Json::array({{{"name", "金币"}, {"num", 10000 * (tier + 1)}}, {{"name", "强化石"}, {"num", 2}}}); }

// The tier is filled in only for the half the set belongs to, and the other half is sent as 0.
// Pieces nobody handed in yet are read with find and shown as 0.
void pushInfo(const Request& r, const SetDef& set) {
    TujianLedger& l = tujianLedger(r.session);
    Json pieces = Json::array();
    for (const auto& [id, need] : set.pieces) {
        auto h = l.handedIn.find({set.ind, id});
        pieces.push_back({{"id", id}, {"num", h == l.handedIn.end() ? 0 : h->second}, {"need", need}});
    }
    const int half = halfOfSet(set.ind);
    const int tier = l.tiers[{set.ind, half}];
    r.push("Panel_tujian", {{"cmd", "tzInfo"},
                            {"ind", set.ind},
                            {"eqInfo", pieces},
                            {"tzWeapon", half == 1 ? tier : 0},
                            {"tzShouShi", half == 2 ? tier : 0},
                            {"maxTz", kMaxTier},
                            {"weaponZslv", 0},
                            {"shouShiZslv", 0},
                            {"myZslv", 0},
                            {"weaponJhNeed", needsOf(tier)},
                            {"shoushiJhNeed", needsOf(tier)}});
}

Json attrsOf(int tier) {
    return Json::array({{{"k", "mHpMax"}, {"v", 100 * tier}}, {{"k", "mDC"}, {"v", 5 * tier}}});
}

// Adds the tiers of all sets before computing the attributes: tiers 2 and 1 make 3, which gives
// mHpMax 300 and mDC 15.
void pushAllAttr(const Request& r) {
    int total = 0;
    for (const auto& [key, tier] : tujianLedger(r.session).tiers) total += tier;
    r.push("Panel_tujian", {{"cmd", "getAllAttr"}, {"attr", attrsOf(total)}});
}

void tujianOpen(const Request& r, Kept) {
    Json halves = Json::array();
    for (int half : {1, 2}) {
        Json rows = Json::array();
        for (const SetDef& s : sets(half)) rows.push_back({{"name", s.name}, {"ind", s.ind}});
        halves.push_back(rows);
    }
    r.push("Panel_tujian", {{"cmd", "showList"}, {"list", halves}});
    Json red = Json::array();
    // Nine marks in set order, where position ind - 1 belongs to set ind. Only set 9 is marked.
    for (int ind = 1; ind <= 9; ++ind) red.push_back(ind == 9);
    r.push("Panel_tujian", {{"cmd", "getListRed"}, {"redData", red}});
    pushAllAttr(r);
}

void tujianSet(const Request& r, Kept) {
    const SetDef* set = setOf(intField(r, "ind"));
    if (!set) return notice(r, "图鉴数据有误");
    pushInfo(r, *set);
}

// A pair without a tier reads as 0, which yields attributes of 0.
void tujianAttr(const Request& r, Kept) {
    const int ind = intField(r, "ind"), half = intField(r, "mType");
    r.push("Panel_tujian", {{"cmd", "getAttr"}, {"attr", attrsOf(tujianLedger(r.session).tiers[{ind, half}])}});
}

void tujianHandIn(const Request& r, Kept kept) {
    const SetDef* set = setOf(intField(r, "ind"));
    const Json equips = r.data.is_object() ? r.data.value("equips", Json()) : Json();
    if (!set || !equips.is_array()) return notice(r, "图鉴数据有误");
    TujianLedger& l = tujianLedger(r.session);
    int handed = 0;
    for (const Json& e : equips) {
        // A malformed entry becomes id 0, which matches no piece and is skipped, so the other
        // entries still count.
        const int id = e.is_object() && e.contains("id") && e["id"].is_number_integer() ? e["id"].get<int>() : 0;
        auto piece = std::find_if(set->pieces.begin(), set->pieces.end(), [id](const auto& p) { return p.first == id; });
        if (piece == set->pieces.end() || !kept) continue;
        int& num = l.handedIn[{set->ind, id}];
        // Takes no more than is still missing and no more than the bag holds: needing 2 with 1
        // handed in and 5 held gives 1. As num refers to the ledger, a repeated id in the same
        // request sees the updated count.
        const int n = std::min(piece->second - num, keptbag::count(*kept, id));
        if (n <= 0) continue;
        keptbag::take(r, *kept, id, n);
        num += n;
        handed += n;
    }
    notice(r, handed > 0 ? "提交成功" : "没有可提交的装备");
    pushInfo(r, *set);
}

void tujianActivate(const Request& r, Kept) {
    const SetDef* set = setOf(intField(r, "ind"));
    if (!set) return notice(r, "图鉴数据有误");
    TujianLedger& l = tujianLedger(r.session);
    int& tier = l.tiers[{set->ind, halfOfSet(set->ind)}];
    // Pieces never handed in read as 0 through the index operator, so they count as incomplete.
    const bool complete = std::all_of(set->pieces.begin(), set->pieces.end(),
                                      [&](const auto& p) { return l.handedIn[{set->ind, p.first}] >= p.second; });
    if (tier >= kMaxTier || !complete) {
        notice(r, "尚未集齐");
    } else {
        ++tier;
        // The next tier asks for the pieces again.
        for (const auto& p : set->pieces) l.handedIn[{set->ind, p.first}] = 0;
        notice(r, "激活成功");
    }
    pushInfo(r, *set);
    pushAllAttr(r);
}

}  // namespace

// One store for the whole process, with a ledger for each session. Callers get a reference and
// change the ledger in place.
TujianLedger& tujianLedger(int session) {
    static SessionRecords<TujianLedger> ledgers;
    return ledgers[session];
}

void registerScriptArea_recycle(Router& router) {
    defineDemoItems();
    using Answer = void (*)(const Request&, Kept);
    // The router outlives its answers; its kept bags are read at each request.
    auto add = [&router](const char* entry, const char* action, Answer answer) {
        // The stored handler outlives this helper, so it copies a plain pointer and the answer
        // instead of holding on to the helper's own captures.
        Router* self = &router;
        router.add(entry, action, [self, answer](const Request& r) {
            answer(r, self->keptItems ? self->keptItems(r.session) : nullptr);
        });
    };
    add("newgui.PanelRecycle.onPanelData", "doRecycle", doRecycle);
    add("newgui.PanelDuanzao.handlePanelData", "reqTejieHecheng", tejieMerge);
    add("newgui.PanelDuanzao.handlePanelData", "reqTejieUp", tejieUp);
    const std::pair<const char*, Answer> tujian[] = {
        {"onOpen", tujianOpen}, {"getTaoZhuang", tujianSet}, {"getAttr", tujianAttr},
        {"tjEquip", tujianHandIn}, {"tjJihuo", tujianActivate},
    };
    for (const auto& [cmd, answer] : tujian) add("newgui.PanelTujian.onPanelData", cmd, answer);
}

}  // namespace testserver::script
