/*
 * Answers the requests of the magic-weapon and war-god screens from two ledgers kept by the router
 * per connection. A handler fetches its ledger by reference, checks limits and material, changes
 * the ledger and pushes the affected panel data built from it, so the client shows what the server
 * holds. Refusals go out as notices and leave the ledger unchanged. A weapon boost is also written
 * to the worn weapon where the server keeps a bag.
 */
#include "testserver/script/fabao.h"

#include <map>
#include <string>

#include "testserver/GameState.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kFabaoEntry = "newgui.PanelFabao.onPanelData";
constexpr const char* kHeroEntry = "newgui.PanelHero.onPanelData";
// kWeaponPos is the key of the worn weapon in the kept items.
constexpr int kTopBoost = 20, kWeaponPos = -60;
// The boost level that opens each enchant slot. At level 5 slots 1 and 2 are open (0 and 3), and
// slot 3 waits for level 6.
constexpr int kSlotOpening[] = {0, 3, 6, 9, 12};

// Falls back to 0 unless told otherwise; slots count from 1, so a missing slot fails the range
// checks.
int intField(const Json& d, const char* key, int otherwise = 0) {
    return d.is_object() && d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : otherwise;
}

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// The server's own cost of the boost to a level: a loss of one level from level 6 on.
Json boostNeed(int level) {
    // For level 6: zf 3600, gold 1100000, 6 essences, sucprob 10000 - 450 * 5 = 7750. At the top
    // level 20 sucprob is still 1450, so it stays positive over the whole range.
    return {{"zf", 100 * level * level},  {"needgold", 500000 + 100000 * level}, {"needyuansu", level},
            {"sucprob", 10000 - 450 * (level - 1)}, {"lvsub", level >= 6 ? 1 : 0}, {"qhjnum", level >= 6 ? 1 : 0}};
}

Json zengfuReply(const FabaoLedger& f) {
    Json data{{"jie", f.jie}, {"hasys", f.essences}};
    // The cost is that of the next level, not the current one; at the top there is none and the
    // key is left out.
    if (f.jie < kTopBoost) data["need"] = boostNeed(f.jie + 1);
    return {{"cmd", "resZengfu"}, {"data", data}};
}

Json fumoReply(const FabaoLedger& f) {
    Json codes = Json::array();
    for (int c : f.fumo) codes.push_back(c);
    return {{"cmd", "resFumo"}, {"zfjie", f.jie}, {"fumo", codes}};
}

// Tells the client of the worn weapon's new boost level, when the server keeps the bag.
void tellBoost(Router& router, const Request& r, int level) {
    // The bag lookup may be unset or give no bag; the boost then lives in the ledger alone.
    auto* items = router.keptItems ? router.keptItems(r.session) : nullptr;
    if (!items) return;
    auto it = items->find(kWeaponPos);
    if (it == items->end()) return;
    // The item's luck field carries the boost level. It is written to the kept item itself, so
    // later reads of the bag find it.
    it->second.luck = int16_t(level);
    // A copy, so that the showFlag meant for this one message does not stay on the kept item.
    state::Item shown = it->second;
    shown.showFlag = -1000;
    if (r.reply) r.reply(state::itemChange(shown));
}

void addFabao(Router& router) {
    router.add(kFabaoEntry, "reqZengfu", [&router](const Request& r) { r.push("Panel_fabao", zengfuReply(fabaoLedger(router, r.session))); });
    // Starting with level 5 and 12 essences, the first boost costs 6 and leaves 6; the next needs
    // 7 and is refused.
    router.add(kFabaoEntry, "startZengfu", [&router](const Request& r) {
        FabaoLedger& f = fabaoLedger(router, r.session);
        if (f.jie >= kTopBoost) return notice(r, "法宝增幅已满级");
        const int need = f.jie + 1;
        if (f.essences < need) return notice(r, "元素精华不足");
        f.essences -= need;
        f.jie = need;
        // Follows the ledger change, because the weapon takes the new level.
        tellBoost(router, r, f.jie);
        r.push("Panel_fabao", zengfuReply(f));
    });
    router.add(kFabaoEntry, "reqFumo", [&router](const Request& r) { r.push("Panel_fabao", fumoReply(fabaoLedger(router, r.session))); });
    router.add(kFabaoEntry, "fumoItem", [&router](const Request& r) {
        FabaoLedger& f = fabaoLedger(router, r.session);
        const int slot = intField(r.data, "mIndex"), type = intField(r.data, "mTypeID");
        // Accepts types 10411 to 10499. The code kept is type % 100, so 10423 gives 23; leaving
        // out 10500 keeps that code from being 0, which means an empty slot.
        if (slot < 1 || slot > 5 || type <= 10410 || type >= 10500) return notice(r, "附魔数据有误");
        // Needs the slot check above, as slot - 1 indexes the table.
        if (f.jie < kSlotOpening[slot - 1]) return notice(r, "该位置尚未开启");
        // A core already in the slot is overwritten.
        f.fumo[size_t(slot - 1)] = type % 100;
        notice(r, "附魔成功");
        r.push("Panel_fabao", fumoReply(f));
    });
    router.add(kFabaoEntry, "reqDownFumo", [&router](const Request& r) {
        FabaoLedger& f = fabaoLedger(router, r.session);
        const int slot = intField(r.data, "index");
        // The range test stands first so that the array is not read with a bad slot; an empty slot
        // gets the same refusal.
        if (slot < 1 || slot > 5 || f.fumo[size_t(slot - 1)] == 0) return notice(r, "该位置没有魔核");
        f.fumo[size_t(slot - 1)] = 0;
        r.push("Panel_fabao", fumoReply(f));
    });
}

// Two sets of figures: upinfo grows with the tier and lvfo with the meridian level, except its
// keys starting with p, which follow the tier. At tier 4, upinfo has dc 40 and hp 1200.
Json heroData(const HeroLedger& h) {
    const int t = h.tier;
    Json up{{"lv", t}, {"need", heroNeed(t)}, {"dc", 10 * t}, {"dc2", 20 * t}, {"ac", 5 * t}, {"ac2", 9 * t},
            {"mac", 4 * t}, {"mac2", 8 * t}, {"hp", 300 * t}};
    const int m = h.jmlv;
    Json lvfo{{"dc", m}, {"dc2", 2 * m}, {"ac", m}, {"ac2", m}, {"mac", m}, {"mac2", m}, {"hp", 10 * m},
              {"pdc", 2 * t}, {"pdc2", 4 * t}, {"pac", t}, {"pac2", 2 * t}, {"pmac", t}, {"pmac2", 2 * t}, {"php", 50 * t}};
    return {{"cmd", "herodata"}, {"heroid", t}, {"maxlevel", kHeroTop}, {"upinfo", up}, {"lvfo", lvfo},
            {"caiitem", "战神丹"}, {"cailnum", h.material}, {"herostate", h.out ? 1 : 0}};
}

Json heroDan(const HeroLedger& h) {
    return {{"cmd", "herodan"}, {"herolevel", h.tier}, {"maxlevel", kHeroTop}, {"nextnum", heroNeed(h.tier)}, {"cailnum", h.material}};
}

// lit tells the client whether a point was just lit (upjm) or the screen merely opened (freshjm).
Json meridians(const HeroLedger& h, bool lit) {
    Json d{{"cmd", "freshjm"}, {"jmc", h.jmc}, {"jmt", h.jmt}, {"hstr", "战神攻击"}, {"hattr", std::to_string(5 * h.jmlv)},
           {"lstr", "主人攻击"}, {"lattr", std::to_string(2 * h.jmlv)}, {"mFlag", lit ? 1 : 0}, {"jmlv", h.jmlv},
           {"jmmax", kMeridianTop}, {"needmoney", 20000 + 10000 * h.jmlv}, {"dan", "经脉丹"}, {"has", h.material},
           {"num", 1 + h.jmlv / 100}};
    // The key appears from meridian level 50 on and steps every 50 levels: 10001 at 50, 10002 at
    // 100.
    if (h.jmlv >= 50) d["needlv"] = 10000 + h.jmlv / 50;
    return d;
}

void addHero(Router& router) {
    // Sends two messages, the summon state and then the full data.
    router.add(kHeroEntry, "open", [&router](const Request& r) {
        const HeroLedger& h = heroLedger(router, r.session);
        r.push("Panel_hero", {{"cmd", "herostate"}, {"herostate", h.out ? 1 : 0}});
        r.push("Panel_hero", heroData(h));
    });
    router.add(kHeroEntry, "allData", [&router](const Request& r) { r.push("Panel_hero", heroData(heroLedger(router, r.session))); });
    router.add(kHeroEntry, "uphero", [&router](const Request& r) {
        HeroLedger& h = heroLedger(router, r.session);
        if (h.tier >= kHeroTop) return notice(r, "战神已经满级");
        // Tier 4 needs 8 and the ledger starts with 3, so one getdan (+5) is just enough and the
        // upgrade then leaves 0.
        if (h.material < heroNeed(h.tier)) return notice(r, "战神丹不足");
        // Charged before the tier rises, because heroNeed depends on the tier.
        h.material -= heroNeed(h.tier);
        ++h.tier;
        r.push("Panel_hero", heroData(h));
    });
    router.add(kHeroEntry, "getdan", [&router](const Request& r) {
        HeroLedger& h = heroLedger(router, r.session);
        h.material += 5;
        r.push("Panel_hero", heroDan(h));
    });
    router.add(kHeroEntry, "genhero", [&router](const Request& r) {
        HeroLedger& h = heroLedger(router, r.session);
        // curid 1 summons the companion; another number or a missing field sends it back.
        h.out = intField(r.data, "curid") == 1;
        r.push("Panel_hero", {{"cmd", "herostate"}, {"herostate", h.out ? 1 : 0}});
    });
    router.add(kHeroEntry, "freshjm", [&router](const Request& r) {
        const HeroLedger& h = heroLedger(router, r.session);
        if (h.tier < 3) return notice(r, "升级到王者战神开放【经脉】功能!");
        r.push("Panel_hero", meridians(h, false));
    });
    router.add(kHeroEntry, "upjm", [&router](const Request& r) {
        HeroLedger& h = heroLedger(router, r.session);
        if (h.jmlv >= kMeridianTop) return notice(r, "战神经脉已经满级");
        ++h.jmlv;
        // Points run from 1 to 10: lighting one at 10 starts the next stage at point 1.
        if (++h.jmt > 10) {
            h.jmt = 1;
            ++h.jmc;
        }
        r.push("Panel_hero", meridians(h, true));
    });
}

}  // namespace

// The name keeps this ledger apart from the "hero" one of the same session.
FabaoLedger& fabaoLedger(Router& router, int session) { return router.keptFor<FabaoLedger>("fabao", session); }
HeroLedger& heroLedger(Router& router, int session) { return router.keptFor<HeroLedger>("hero", session); }

// The router keeps its answers, so it outlives them.
void registerScriptArea_fabao(Router& router) {
    addFabao(router);
    addHero(router);
}

}  // namespace testserver::script
