/*
 * Answers the forge screens' requests: merging pieces, gems, equipment and materials, enhancing
 * slots for gold and stones, and setting gems into slots. Handlers registered on the router fetch
 * the session's forge state through one helper that also defines the demo items and sends the
 * starting gems, then they check the request, change the state and push the panel's new data.
 * Pieces, gems and stones are counts in that state, gold and ingots come from the connection's
 * purse, and equipment and material merges work on the kept bag when the router supplies one.
 * Amounts are checked before anything is taken, so a refused request leaves the holdings as they
 * were.
 */
#include "testserver/script/forge.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/script/KeptBag.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kSynthesis = "newgui.PanelHecheng.handlePanelData";
// Enhancement and inlay both register under this one name, so their action names must not clash.
constexpr const char* kForge = "newgui.PanelDuanzao.handlePanelData";
// The store covers positions 3500 to 3639; a position outside that range is never given to a new
// gem type.
constexpr int kGemBegin = 3500, kGemSize = 140;
constexpr int kStoneVcoins = 100;  // ingots per stone bought with autoBuy
const char* const kGemClasses[] = {"攻击宝石", "物防宝石", "魔防宝石", "生命宝石"};

// ---- generated picture classes (tools/artgen): icon id mod 11, quality id / 11 mod 6 ----
enum Look { kSword = 0, kArmour = 1, kHelmet = 2, kRing = 3, kNecklace = 4, kGem = 7, kBox = 9, kMaterial = 10 };
// Inverts the picture rule above: kRing with quality 2 gives 3 + 22 = 25, and 25 mod 11 is 3 while
// 25 / 11 is 2. The clamp keeps the quality within the six that exist.
int icon(Look look, int quality) { return look + 11 * std::clamp(quality, 0, 5); }

// Uses emplace, so a type that already has a definition keeps it. That lets the equipment lists be
// defined again at each request.
void define(int type, std::string name, Look look, int quality, int colour, int stackMax = 1) {
    state::defTable().emplace(type, state::Def{.name = std::move(name), .type = type, .stackMax = stackMax,
                                               .icon = icon(look, quality), .color = colour});
}

// Types 12001 to 12048 run through four classes of twelve levels, and 12049 to 12052 hold level 13
// of each class. 12014 gives 13 % 12 + 1 = level 2. Other numbers give meaningless levels, so
// callers check the range first or pass only types from the store.
int gemLevel(int type) { return type >= 12049 && type <= 12052 ? 13 : ((type - 12001) % 12) + 1; }
int gemClass(int type) { return type >= 12049 ? type - 12048 : (type - 12001) / 12 + 1; }
// The inverse of the two functions above: class 2 level 2 is 12000 + 12 + 2 = 12014, and class 2
// level 13 is 12050.
int gemOf(int cls, int level) { return level == 13 ? 12048 + cls : 12000 + 12 * (cls - 1) + level; }

// ---- recipe rows of the pieces, as the server counts them ----
struct Piece {
    // One recipe: `need` pieces of type `material` are used up for one piece of type `id`.
    int id, material, need;
};
// Rows come in the order the screen numbers them, from 1. An unknown kind or a tier out of range
// gives an empty list, which makes a merge fail its row check.
std::vector<Piece> pieceRows(const std::string& kind, int index) {
    std::vector<Piece> rows;
    if (kind == "huju" && index >= 1 && index <= 5)
        for (int s = 1; s <= 4; ++s) {
            // Tier 3 of slot 1 is 110003 and uses 110002. Tier 1 has no lower piece, so it uses
            // the slot's fragment, 10176 to 10179.
            const int id = (10 + s) * 10000 + index;
            rows.push_back({id, index == 1 ? 10175 + s : id - 1, 5});
        }
    if (kind == "birth" && index >= 1 && index <= 3)
        for (int z = 1; z <= 12; ++z) {
            // The result is one grade above the index: index 1 with z = 1 makes 160002 from
            // 160001. Grade 1 is therefore never made here and must come from the starting stock.
            const int id = (15 + z) * 10000 + index + 1;
            rows.push_back({id, id - 1, 5});
        }
    // All eight pieces of a tier share the material 10801, and the need triples with the tier:
    // 100, 300, 900, 2700, 8100.
    if (kind == "huan" && index >= 1 && index <= 5)
        for (int p = 1, need = 100 * int(std::pow(3, index - 1)); p <= 8; ++p)
            rows.push_back({(30 + p) * 10000 + index, 10801, need});
    return rows;
}

void defineDemoItems() {
    // The static initializer runs the definitions once per process; later calls only pass the
    // check, so it is cheap to call on each request.
    static const bool done = [] {
        const int gemColours[] = {0xffffff, 0x00ff00, 0x3a9bff, 0xff00ff, 0xffa500, 0xff0000};
        for (int c = 1; c <= 4; ++c)
            for (int lv = 1; lv <= 13; ++lv)
                define(gemOf(c, lv), std::to_string(lv) + "级" + kGemClasses[c - 1], kGem, (lv - 1) / 3,
                       gemColours[std::min(5, (lv - 1) / 3)], 99);
        define(10009, "初级强化石", kGem, 0, 0xffffff, 99);
        define(10010, "中级强化石", kGem, 2, 0xffa500, 99);
        define(10011, "高级强化石", kGem, 4, 0xff0000, 99);
        const char* fragments[] = {"护肩碎片", "护腿碎片", "吊坠碎片", "面甲碎片"};
        for (int s = 1; s <= 4; ++s) define(10175 + s, fragments[s - 1], kMaterial, 1, 0x00ff00, 99);
        const char* slots[] = {"护肩", "护腿", "吊坠", "面甲"};
        const char* tiers[] = {"荣耀", "神圣", "上古", "昆吾", "太虚"};
        for (int t = 1; t <= 5; ++t)
            for (int s = 1; s <= 4; ++s)
                define((10 + s) * 10000 + t, std::string(tiers[t - 1]) + slots[s - 1], kNecklace, t, 0xff0000);
        const char* signs[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
        const char* metals[] = {"铜质", "银质", "金质", "暗金"};
        // Four grades, one more than the recipe has indexes, because grade 1 is only a material.
        for (int z = 1; z <= 12; ++z)
            for (int m = 1; m <= 4; ++m)
                define((15 + z) * 10000 + m, std::string(metals[m - 1]) + "生肖(" + signs[z - 1] + ")", kRing, m,
                       0xffa500);
        const char* pieces[] = {"扳指", "鬼玺", "符石", "护心镜", "徽记", "如意令", "玉佩", "六祸魔盒"};
        const char* grades[] = {"普通", "精良", "卓绝", "完美", "超凡"};
        for (int p = 1; p <= 8; ++p)
            for (int g = 1; g <= 5; ++g)
                define((30 + p) * 10000 + g, std::string(pieces[p - 1]) + "(" + grades[g - 1] + ")", kBox, g, 0xff00ff);
        define(10801, "幻装碎片", kMaterial, 2, 0xff00ff, 9999);
        const char* stones[] = {"幻装神石(凡品)", "幻装神石(上品)", "幻装神石(极品)", "幻装神石(仙品)"};
        // Numbered from 2, so the types are 10802 to 10805; the list answer looks the stone up
        // with the same offset.
        for (int g = 2; g <= 5; ++g) define(10800 + g, stones[g - 2], kMaterial, g, 0xffa500, 99);
        return true;
    }();
    (void)done;
}

// The demo equipment of a level code: five targets, and for the divine and holy lists the piece
// one grade lower (type id 1000 below).
std::vector<int> demoEquips(int level) {
    const char* names[] = {"屠龙刀", "天魔神甲", "圣战头盔", "圣战项链", "圣战手镯"};
    const Look looks[] = {kSword, kArmour, kHelmet, kNecklace, kRing};
    std::vector<int> ids;
    for (int k = 0; k < 5; ++k) {
        // Level 60 gives 506001 to 506005. Subtracting 1000 lands on 505001, the same row of the
        // level 50 list, which is what the lower-piece rule relies on.
        const int id = 500000 + level * 100 + k + 1;
        const std::string grade = level <= 100 ? std::to_string(level) + "级" : (level < 190 ? "神·" : "圣·");
        define(id, grade + names[k], looks[k], std::min(5, level / 50), 0xffa500);
        // Above 100 the lower type is a broken piece with no list of its own, so it is defined
        // along with its target.
        if (level > 100) define(id - 1000, "残·" + std::string(names[k]), looks[k], 1, 0x00ff00);
        ids.push_back(id);
    }
    return ids;
}

// A missing key, a value that is not a number or data that is not an object all yield the
// fallback, so handlers can read client input without checking it first. A fractional number is
// cut to an integer.
int intAt(const Json& d, const char* key, int otherwise = 0) {
    if (!d.is_object() || !d.contains(key) || !d[key].is_number()) return otherwise;
    return d[key].get<int>();
}
// Returns a reference into the request, or to a shared empty object when there are no params; it
// must not outlive the request.
const Json& paramsOf(const Request& r) {
    static const Json none = Json::object();
    return r.data.is_object() && r.data.contains("params") && r.data["params"].is_object() ? r.data["params"] : none;
}
void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// ---- the gem store ----
void sendGem(const Request& r, int pos, const std::pair<int, int>& gem, int showFlag) {
    // An emptied cell is sent with type 0 and number 0, so the update itself tells the client that
    // the position is free.
    if (r.reply)
        r.reply(state::itemChange({.pos = pos, .type = gem.second > 0 ? gem.first : 0, .number = gem.second,
                                   .showFlag = gem.second > 0 ? showFlag : 0}));
}
// Handlers take the state from here rather than from forgeState, so the items are defined and the
// store has been sent before any change to it.
ForgeState& seeded(const Request& r) {
    defineDemoItems();
    ForgeState& s = forgeState(r.session);
    // The whole store goes out once per session; after that only the changed cells are sent.
    if (!s.seeded) {
        s.seeded = true;
        for (const auto& [pos, gem] : s.gems) sendGem(r, pos, gem, 1);
    }
    return s;
}
int gemCount(const ForgeState& s, int type) {
    int n = 0;
    for (const auto& [pos, gem] : s.gems)
        if (gem.first == type) n += gem.second;
    return n;
}
// Takes from one cell after another until n is reached. It stops quietly when the gems run out, so
// the caller checks the count beforehand.
void takeGems(const Request& r, ForgeState& s, int type, int n) {
    for (auto it = s.gems.begin(); it != s.gems.end() && n > 0;) {
        if (it->second.first != type) {
            ++it;
            continue;
        }
        const int take = std::min(n, it->second.second);
        it->second.second -= take;
        n -= take;
        // The update is sent before the erase because it reads the cell through the iterator.
        sendGem(r, it->first, it->second, 1);
        it = it->second.second == 0 ? s.gems.erase(it) : std::next(it);
    }
}
void addGems(const Request& r, ForgeState& s, int type, int n) {
    int pos = kGemBegin;
    for (const auto& [p, gem] : s.gems)
        if (gem.first == type) pos = p;
    // Also true when no cell holds the type and the default first cell belongs to another gem; the
    // search then starts over for a free one.
    if (!s.gems.count(pos) || s.gems[pos].first != type) {
        pos = kGemBegin;
        while (s.gems.count(pos) && pos < kGemBegin + kGemSize) ++pos;
        // Each type stacks in one cell, so the 52 gem types fit well within the 140 cells.
        if (pos >= kGemBegin + kGemSize) return notice(r, "宝石仓库已满");
        s.gems[pos] = {type, 0};
    }
    s.gems[pos].second += n;
    sendGem(r, pos, s.gems[pos], 1);
}

// ---- synthesis ----
void pushList(const Request& r, const std::string& kind, int index) {
    ForgeState& s = forgeState(r.session);
    Json has = Json::array();
    // Reading a material never held yields 0, so the array has one count per row, in row order. A
    // bad index gives an empty array but is still answered.
    for (const Piece& p : pieceRows(kind, index)) has.push_back(s.pieces[p.material]);
    const char* action = kind == "huju" ? "resHujuMerge" : kind == "birth" ? "resBirthMerge" : "resHuanzhuangMerge";
    Json result{{"index", index}, {"addhas", has}};
    // Tiers 1 and 2 both show stone 10802, since the stones start at that type.
    if (kind == "huan") result["stonehas"] = s.pieces[10800 + std::max(2, index)];
    r.push("Panel_hecheng", {{"actionid", action}, {"result", result}});
}

void mergePiece(const Request& r, const std::string& kind) {
    ForgeState& s = seeded(r);
    const Json& p = paramsOf(r);
    const int tier = intAt(p, "hcLevel"), row = intAt(p, "index"), type = intAt(p, "typeId");
    const auto rows = pieceRows(kind, tier);
    // The recipe is rebuilt from the tier and must match both the row and the type sent, so the
    // price is never taken from the client.
    if (row < 1 || row > int(rows.size()) || rows[size_t(row - 1)].id != type) return notice(r, "合成数据有误");
    const Piece& piece = rows[size_t(row - 1)];
    if (s.pieces[piece.material] < piece.need) {
        notice(r, "材料不足，无法合成");
    } else {
        s.pieces[piece.material] -= piece.need;
        // The piece goes back into the same counts its material came from, so it can feed the next
        // tier: five 110001 make one 110002.
        s.pieces[piece.id] += 1;
        notice(r, "合成成功");
    }
    // Pushed after a shortage too, so the screen shows the current counts either way.
    pushList(r, kind, tier);
}

// Any other category gives an empty array, and a merge from it is refused because no row matches.
Json materialList(int category) {
    if (category == 1)
        return Json::array({{{"typeid", 10010}, {"name", "中级强化石"}, {"needtype", 10009}, {"needname", "初级强化石"}, {"num", 5}},
                            {{"typeid", 10011}, {"name", "高级强化石"}, {"needtype", 10010}, {"needname", "中级强化石"}, {"num", 5}}});
    if (category == 2)
        return Json::array({{{"typeid", 10803}, {"name", "幻装神石(上品)"}, {"needtype", 10802}, {"needname", "幻装神石(凡品)"}, {"num", 3}}});
    return Json::array();
}

void mergeGem(const Request& r, bool all) {
    ForgeState& s = seeded(r);
    const Json& p = paramsOf(r);
    // The client's subtype is 16 above the gem class, so 17 to 20 mean classes 1 to 4.
    const int target = intAt(p, "typeId"), cls = intAt(p, "subType") - 16;
    // The range tests come first because class and level only mean something for real gem types.
    // Level 1 is refused as it has no lower gem.
    if (cls < 1 || cls > 4 || target < 12001 || target > 12052 || gemClass(target) != cls || gemLevel(target) < 2)
        return notice(r, "宝石数据有误");
    const int lower = gemOf(cls, gemLevel(target) - 1);
    const int have = gemCount(s, lower);
    // Three lower gems make one. With 8 held, merging all makes 2, uses 6 and leaves 2; a single
    // merge uses 3.
    const int n = have < 3 ? 0 : all ? have / 3 : 1;
    if (n == 0) {
        notice(r, "宝石数量不足");
    } else {
        takeGems(r, s, lower, 3 * n);
        addGems(r, s, target, n);
    }
    r.push("Panel_hecheng", {{"actionid", "resGemMerge"}, {"param", cls}});
}

// ---- equipment and material merges on the kept bag ----
using keptbag::Items;

// The equipment list of a level code: each row's target and the piece one grade lower (type id
// 1000 below: the list ten levels down, or the broken piece of the divine and holy lists).
struct EquipList {
    int level;
    std::vector<int> targets;
    // Valid only for rows below the number of targets; requests count rows from 1, so callers
    // subtract 1.
    int lowerOf(size_t row) const { return targets[row] - 1000; }
    // Up to 100 the need is 8 on the first two rows and `neednum` on the others.
    int need(size_t row) const { return level <= 100 && row < 2 ? 8 : kEquipNeed; }
    static constexpr int kEquipNeed = 2;
};
EquipList equipList(int level) {
    EquipList list{level, demoEquips(level)};
    // Called only to define the pieces of the list below, which are this list's materials; the
    // returned ids are not needed.
    if (level <= 100 && level > 10) demoEquips(level - 10);
    return list;
}

// `highs` carries how many lower pieces are held for each row, and `lows` the bag positions where
// they lie. Without a kept bag, fixed demo values are sent instead.
Json equipReply(const EquipList& list, const Items* items) {
    Json lows = Json::array({1, 2, 3, 4, 5}), highs = Json::array({3, 1, 0, 2, 4});
    if (items) {
        lows = Json::array();
        highs = Json::array();
        for (size_t row = 0; row < list.targets.size(); ++row) highs.push_back(keptbag::count(*items, list.lowerOf(row)));
        // Only positions from 0 up to kBagEnd are listed.
        for (const auto& [pos, it] : *items)
            for (size_t row = 0; row < list.targets.size(); ++row)
                if (pos >= 0 && pos < keptbag::kBagEnd && it.type == list.lowerOf(row)) lows.push_back(pos);
    }
    return {{"actionid", "resEquipMerge"},
            {"result", {{"level", list.level}, {"shows", list.targets}, {"neednum", EquipList::kEquipNeed},
                        {"lows", lows}, {"highs", highs}}}};
}

// Up to 100 any lower piece of the list counts (the screen shows one have count for all rows);
// above, the row's own broken piece.
void mergeEquip(const Request& r, Items* items) {
    const Json& p = paramsOf(r);
    const int level = intAt(p, "hcLevel"), row = intAt(p, "index"), type = intAt(p, "typeId");
    const EquipList list = equipList(level);
    if (row < 1 || row > int(list.targets.size()) || list.targets[size_t(row - 1)] != type)
        return notice(r, "合成数据有误");
    const size_t k = size_t(row - 1);
    const int need = list.need(k);
    if (!items) {
        notice(r, "装备合成需要背包中的材料装备");
    } else {
        // What to take is planned first and nothing is removed until the plan covers the need, so
        // a shortage leaves the bag untouched.
        std::vector<std::pair<int, int>> takes;  // (type, number)
        int left = need;
        for (size_t j = 0; j < list.targets.size() && left > 0; ++j) {
            // Up to level 100 rows are drained in order: for a need of 8 with 3 pieces of row 1
            // and 6 of row 2, the plan is 3 and 5.
            if (level > 100 && j != k) continue;
            const int n = std::min(left, keptbag::count(*items, list.lowerOf(j)));
            if (n > 0) takes.emplace_back(list.lowerOf(j), n);
            left -= n;
        }
        if (left > 0) {
            notice(r, "材料不足，无法合成");
        } else {
            for (const auto& [t, n] : takes) keptbag::take(r, *items, t, n);
            // The result is given after the materials are taken, so the room they free can hold
            // it. If it still does not fit, the loop below gives the materials back.
            if (keptbag::give(r, *items, type)) {
                notice(r, "合成成功");
            } else {
                for (const auto& [t, n] : takes) keptbag::give(r, *items, t, n);
                notice(r, "背包已满");
            }
        }
    }
    r.push("Panel_hecheng", equipReply(list, items));
}

// One merge ("single") or as many as the bag allows ("mul") of a material row.
void mergeMaterial(const Request& r, Items* items) {
    const Json& p = paramsOf(r);
    const int category = intAt(p, "index", 1), type = intAt(p, "typeId");
    const Json list = materialList(category);
    // Points into `list`, so that array must stay alive and unchanged until the merge is done.
    const Json* row = nullptr;
    for (const Json& e : list)
        if (e["typeid"].get<int>() == type) row = &e;
    if (!row) return notice(r, "合成数据有误");
    if (!items) {
        notice(r, "材料合成需要背包中的材料");
    } else {
        const int needType = (*row)["needtype"].get<int>(), per = (*row)["num"].get<int>();
        const int have = keptbag::count(*items, needType);
        const bool all = p.is_object() && p.value("hctype", std::string()) == "mul";
        // With 17 held and 5 per piece, "mul" makes 3 and uses 15; anything else makes 1. Fewer
        // than 5 makes none.
        const int n = have < per ? 0 : all ? have / per : 1;
        if (n == 0) {
            notice(r, "材料不足，无法合成");
        } else {
            keptbag::take(r, *items, needType, n * per);
            if (keptbag::give(r, *items, type, n)) {
                notice(r, "合成成功");
            } else {
                // Undoes the take when the result finds no room, so the player keeps the
                // materials.
                keptbag::give(r, *items, needType, n * per);
                notice(r, "背包已满");
            }
        }
    }
    r.push("Panel_hecheng", {{"actionid", "resMererialMerge"}, {"result", list}});
}

void registerSynthesis(Router& router) {
    // The router outlives its answers; its kept bags are read at each request.
    Router* self = &router;
    // Yields null when the router has no bag source; the merges then answer with a notice and
    // change nothing.
    auto kept = [self](const Request& r) { return self->keptItems ? self->keptItems(r.session) : nullptr; };
    router.add(kSynthesis, "reqEquipInfo", [kept](const Request& r) {
        seeded(r);
        r.push("Panel_hecheng", equipReply(equipList(intAt(r.data, "index")), kept(r)));
    });
    router.add(kSynthesis, "reqMetMergeInfo", [](const Request& r) {
        seeded(r);
        r.push("Panel_hecheng", {{"actionid", "resMererialMerge"}, {"result", materialList(intAt(r.data, "index"))}});
    });
    // Each handler keeps its own copy of the kind, since the loop's pair is gone by the time a
    // request arrives.
    for (const auto& [action, kind] : {std::pair{"reqHujuInfo", "huju"}, {"reqBirthInfo", "birth"}, {"reqHuanzhuangInfo", "huan"}})
        router.add(kSynthesis, action, [kind = std::string(kind)](const Request& r) {
            seeded(r);
            pushList(r, kind, intAt(r.data, "index"));
        });
    for (const auto& [action, kind] : {std::pair{"btnMergeHuju", "huju"}, {"btnMergeBirth", "birth"}, {"btnMergeHuan", "huan"}})
        router.add(kSynthesis, action, [kind = std::string(kind)](const Request& r) { mergePiece(r, kind); });
    router.add(kSynthesis, "btnMergeGem", [](const Request& r) { mergeGem(r, false); });
    router.add(kSynthesis, "btnMergeGemAll", [](const Request& r) { mergeGem(r, true); });
    router.add(kSynthesis, "btnMergeEquip", [kept](const Request& r) {
        seeded(r);
        mergeEquip(r, kept(r));
    });
    router.add(kSynthesis, "btnMergeMet", [kept](const Request& r) {
        seeded(r);
        mergeMaterial(r, kept(r));
    });
}

// ---- enhancement ----
int stoneKind(int level) { return level < 10 ? 1 : level < 20 ? 2 : 3; }
// One stone for levels 0 to 4, two for 5 to 9, and so on: level 12 needs 3.
int stonesFor(int level) { return level / 5 + 1; }
// The gold one enhancement from a level costs (`needGood` of the next level's attributes).
int64_t goldFor(int level) { return 50000 * int64_t(level + 1); }
// True when a promotion is due, which blocks enhancement. At level 10 with promotion 0 it holds;
// after promotion 1 it stays false until level 20. `current` counts slots from 1.
bool gateOpen(const ForgeState& s) {
    const int lv = s.levels[size_t(s.current - 1)];
    return lv > 0 && lv % 10 == 0 && s.promotion < lv / 10;
}
Json attrs(int level) {
    return {{"minAc", level * 2}, {"maxAc", level * 3}, {"minMc", level * 2}, {"maxMc", level * 3},
            {"minSc", level * 2}, {"maxSc", level * 3}, {"minDef", level}, {"maxDef", level * 2},
            {"minmDef", level}, {"maxmDef", level * 2}, {"hp", level * 20}};
}
// Picks the lowest slot, the first one on a tie, so the slots rise evenly: levels 1, 0, 0 select
// slot 2.
void chooseCurrent(ForgeState& s) {
    s.current = int(std::min_element(s.levels.begin(), s.levels.end()) - s.levels.begin()) + 1;
}

void pushUpAttr(const Request& r, const ForgeState& s) {
    r.push("Panel_qianghua", {{"actionid", "showUpAttr"}, {"params", forgeUpAttr(s)}});
}

// One enhancement; false when it could not be done.
bool enhance(const Request& r, ForgeState& s) {
    if (gateOpen(s)) {
        notice(r, "请先晋升");
        return false;
    }
    const int level = s.levels[size_t(s.current - 1)];
    const int need = stonesFor(level);
    Purse& purse = purseOf(r.session);
    const int64_t cost = goldFor(level);
    // Gold is checked before stones are bought, so no ingots are spent on an enhancement that
    // cannot be paid for.
    if (purse.gold < cost) {
        notice(r, "金币不足");
        return false;
    }
    if (s.stones < need) {
        // Only the shortfall is bought: level 12 needs 3 stones, so with 1 in hand 2 are missing
        // and cost 200 ingots.
        const int missing = need - s.stones, price = missing * kStoneVcoins;
        const bool autoBuy = r.data.is_object() && r.data.value("autoBuy", false);
        if (!autoBuy || purse.vcoin < price) {
            notice(r, "强化石不足");
            return false;
        }
        purse.vcoin -= price;
        // Bought stones join the stock first, so the subtraction below works the same with or
        // without a purchase.
        s.stones += missing;
        if (r.reply) r.reply(purseChange(purse, 0, -price));
    }
    s.stones -= need;
    purse.gold -= cost;
    if (r.reply) r.reply(purseChange(purse, -double(cost)));
    s.levels[size_t(s.current - 1)] += 1;
    notice(r, "强化成功");
    // Must follow the level change and precede the push, so the screen already shows the slot that
    // comes next.
    chooseCurrent(s);
    pushUpAttr(r, s);
    return true;
}

void registerEnhancement(Router& router) {
    router.add(kForge, "reqCurAttr", [](const Request& r) { pushUpAttr(r, seeded(r)); });
    router.add(kForge, "btnQiangHua", [](const Request& r) { enhance(r, seeded(r)); });
    router.add(kForge, "autoQianghua", [](const Request& r) {
        ForgeState& s = seeded(r);
        // One request does one enhancement. The answer says to go on only if it succeeded and the
        // newly chosen slot is not waiting for a promotion.
        const bool more = enhance(r, s) && !gateOpen(s);
        r.push("Panel_qianghua", {{"actionid", more ? "autoQianghua" : "stopAutoQianghua"}});
    });
    router.add(kForge, "reqCurJsAttr", [](const Request& r) {
        const ForgeState& s = seeded(r);
        r.push("Panel_qianghua", {{"actionid", "showJinjieAttr"}, {"params", {s.promotion, s.promotion + 1}}});
    });
    // One handler serves both promotion actions below. It raises the promotion by one, which
    // closes the gate, then refreshes the attributes so enhancement can resume.
    auto promote = [](const Request& r) {
        ForgeState& s = seeded(r);
        if (!gateOpen(s)) return notice(r, "强化等级不足，无法晋升");
        s.promotion += 1;
        notice(r, "晋升成功");
        r.push("Panel_qianghua", {{"actionid", "showJinjieAttr"}, {"params", {s.promotion, s.promotion + 1, true}}});
        pushUpAttr(r, s);
    };
    router.add(kForge, "btnJinsheng", promote);
    router.add(kForge, "reqJinsheng", promote);
    router.add(kForge, "btnCloseQH", [](const Request&) {});
}

// ---- gem inlay ----
void pushGemInfo(const Request& r, const ForgeState& s, int cell, Json extra) {
    Json param{{"data", s.slots[size_t(cell - 1)]}};
    // Extra fields are merged next to the slot's gems, and one named "data" would replace them.
    for (auto& [k, v] : extra.items()) param[k] = v;
    r.push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", param}});
}

void registerInlay(Router& router) {
    router.add(kForge, "reqGemInfo", [](const Request& r) {
        const ForgeState& s = seeded(r);
        const int cell = intAt(paramsOf(r), "index");
        if (cell < 1 || cell > 14) return notice(r, "装备位置有误");
        pushGemInfo(r, s, cell, Json::object());
    });
    router.add(kForge, "btnEmbedAll", [](const Request& r) {
        ForgeState& s = seeded(r);
        // Stops after the first slot that takes a gem, so filling all fourteen takes repeated
        // requests.
        for (int cell = 1; cell <= 14; ++cell) {
            Json filled = Json::array();
            for (size_t k = 0; k < 4 && !s.gems.empty(); ++k) {
                // Only a hole holding 0 accepts a gem; any other value, the initial 1 included, is
                // passed over.
                if (s.slots[size_t(cell - 1)][k] != 0) continue;
                // The highest gem of the store goes in first.
                auto best = std::max_element(s.gems.begin(), s.gems.end(), [](const auto& a, const auto& b) {
                    return gemLevel(a.second.first) < gemLevel(b.second.first);
                });
                // Copied out first, because taking the last gem erases the cell and leaves `best`
                // invalid.
                const int type = best->second.first;
                takeGems(r, s, type, 1);
                s.slots[size_t(cell - 1)][k] = type;
                filled.push_back(int(k) + 1);
            }
            if (!filled.empty()) return pushGemInfo(r, s, cell, {{"gpos", cell}, {"eff", filled}});
        }
        notice(r, "没有可镶嵌的宝石");
    });
    router.add(kForge, "reqAllGemAttr", [](const Request& r) {
        const ForgeState& s = seeded(r);
        int sums[4] = {0, 0, 0, 0}, total = 0;
        for (const auto& cell : s.slots)
            for (int type : cell)
                if (type >= 12001 && type <= 12052) {
                    // The range test above keeps hole values 0 and 1 out of the sums, where they
                    // would give a wrong class index.
                    sums[gemClass(type) - 1] += gemLevel(type);
                    total += gemLevel(type);
                }
        const char* attrsOf[] = {"攻击", "物防", "魔防", "生命"};
        Json lines = Json::array();
        // A level is worth 5 points, or 50 for the fourth class: gems of levels 3 and 4 in class 1
        // show +35.
        for (int c = 0; c < 4; ++c) lines.push_back(std::string(attrsOf[c]) + ": +" + std::to_string(sums[c] * (c == 3 ? 50 : 5)));
        r.push("Panel_xiangqian", {{"actionid", "resAllGemInfo"}, {"param", lines}, {"zlv", total}});
    });
    router.add(kForge, "btnCloseXQ", [](const Request&) {});
}

}  // namespace

ForgeState::ForgeState() {
    // Chosen amounts allow merges at once: 8 gems of 12001 make two of 12002, joining the 2
    // already there.
    gems = {{3500, {12001, 8}}, {3501, {12002, 2}}, {3502, {12013, 4}}, {3503, {12037, 3}}};
    for (auto& cell : slots) cell = {0, 0, 1, 1};
    // Twelve fragments cover two tier 1 merges per slot, with 2 left over.
    for (int f = 10176; f <= 10179; ++f) pieces[f] = 12;
    for (int z = 1; z <= 12; ++z) pieces[(15 + z) * 10000 + 1] = 6;
    // Enough for tier 1 pieces at 100 or one tier 2 piece at 300.
    pieces[10801] = 500;
    pieces[10802] = 2;
}

ForgeState& forgeState(int session) {
    // One static table serves all handlers, so each request of a session works on the same record.
    static SessionRecords<ForgeState> states;
    return states[session];
}

// Builds an array whose meaning lies in the order of its entries, so entries must not be moved or
// inserted.
Json forgeUpAttr(const ForgeState& s) {
    const int level = s.levels[size_t(s.current - 1)];
    Json next = attrs(level + 1);
    next["needGood"] = goldFor(level);
    // Packs the stone kind and the number into one value: level 12 needs 3 stones of kind 2,
    // giving 20003.
    next["needStone"] = 10000 * stoneKind(level) + stonesFor(level);
    // Falls by 2 per level from 100 and stays at 30 from level 35 on.
    next["sucProb"] = std::max(30, 100 - 2 * level);
    int sum = 0;
    for (int l : s.levels) sum += l;
    // The seven totals use the same factors as attrs for minAc, maxAc, minDef, maxDef, minmDef,
    // maxmDef and hp, applied to the sum of all slot levels.
    return Json::array({attrs(level), next, s.levels, s.current, s.stones, 10008 + stoneKind(level),
                        Json::array({sum * 2, sum * 3, sum, sum * 2, sum, sum * 2, sum * 20}), s.promotion});
}

void registerScriptArea_forge(Router& router) {
    // The demo bag holds pieces of the 60-level list and stones.
    defineDemoItems();
    // Defines 506001 to 506005 at registration, before any forge request has asked for that list.
    demoEquips(60);
    registerSynthesis(router);
    registerEnhancement(router);
    registerInlay(router);
}

}  // namespace testserver::script
