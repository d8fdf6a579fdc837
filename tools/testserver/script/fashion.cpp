/*
 * Answers the rebirth page, the recycling NPC and the job-change NPC, and opens the fashion
 * wardrobe. Rebirth level, sale goods, job and exchange points live in a ledger per session, while
 * gold and vcoin come from the session's purse. Where the server keeps a role or a bag, those take
 * precedence: role values are copied into the ledger before use and changes are handed back. The
 * handlers finish their checks before they alter anything, then tell the client about money or
 * items and push the panel again. A job change must come before a piece can be exchanged, as it
 * sets the previous job and earns the points.
 */
#include "testserver/script/fashion.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/script/KeptBag.h"
#include "testserver/script/items.h"
#include "testserver/script/jobchange.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kRebirth = "Panel_reborn";
constexpr int kExchangeGold = 100000, kExchangeXiuwei = 500, kExchangeNeedLv = 60;

// A missing or non-text field becomes an empty string, which matches no goods in kShop.
std::string textField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_string() ? r.data[key].get<std::string>()
                                                                                 : std::string();
}

// Called after the purse has been changed, so the message is built from the new balance together
// with the difference, negative for a payment.
void tellMoney(const Request& r, double goldChange, int32_t vcoinChange = 0) {
    if (r.reply) r.reply(purseChange(purseOf(r.session), goldChange, vcoinChange));
}

// ---- rebirth ----

Json attrs(int lvzs) {
    // Grows in step with the rebirth level: level 2 gives 400, 10 and 6, level 0 gives zeros.
    const int hp = 200 * lvzs, dc = 5 * lvzs;
    return Json::array({{{"k", "mHpMax"}, {"v", hp}}, {{"k", "mDCMax"}, {"v", dc}}, {{"k", "mACMax"}, {"v", 3 * lvzs}}});
}

struct ShopGoods {
    const char* name;
    int price;
    const char* money;
    // Sent to the page only when it is not 0.
    int canUse;
};
constexpr ShopGoods kShop[] = {{"经验丹", 200, "vcoin", 1}, {"强化石", 50000, "gold", 0}, {"金创药", 20, "bcoin", 0}};

// Goods the player has not bought have no entry and count as 0.
int heldOf(const RebirthPage& page, const std::string& name) {
    for (const auto& [n, k] : page.held)
        if (n == name) return k;
    return 0;
}

// The rebirth page's ledger, its rebirth and level those of the role where the server keeps a
// world (else the page's demo state).
FashionLedger& rebirthLedger(const Router& router, int session) {
    FashionLedger& l = fashionLedger(session);
    // The role's values overwrite the ledger's at each call, so a change that grow does not hand
    // to the role is lost at the next one.
    if (const std::optional<RoleView> role = router.roleOf(session)) {
        l.lvzs = role->rebirth;
        l.level = role->level;
    }
    return l;
}

// The page's own state: in the role's record where the server keeps one, else the connection's.
RebirthPage& pageOf(const Router& router, int session) {
    // Two steps, since the lookup may be unset or give no record for this session; the ledger
    // itself then serves as the page state.
    if (router.rebirthPage)
        if (RebirthPage* kept = router.rebirthPage(session)) return *kept;
    return fashionLedger(session);
}

// The new rebirth and level go to the role where the server keeps a world; false when that fails.
bool grow(const Router& router, const Request& r, const FashionLedger& l) {
    // Without a world there is nothing to store, and that counts as success, because the ledger
    // already holds the new values.
    if (!router.setRoleGrowth || !router.roleOf(r.session)) return true;
    return router.setRoleGrowth(r.session, l.level, l.lvzs);
}

// Sends the whole page as four messages: progress, attributes, level exchange and shop. The
// actions call it at their end, so one that changes several figures needs no message of its own
// for each.
void sendRebirth(const Request& r, const Router& router) {
    const FashionLedger& l = rebirthLedger(router, r.session);
    const RebirthPage& page = pageOf(router, r.session);
    r.push(kRebirth, {{"cmd", "getZsData"},
                      {"lvzs", l.lvzs},
                      {"lvmax", page.lvmax},
                      {"needExp", rebirthNeedExp(l.lvzs)},
                      {"hasExp", page.exp},
                      {"needLv", rebirthNeedLevel(l.lvzs)}});
    // Capped at the highest rebirth, where both lists become equal.
    r.push(kRebirth, {{"cmd", "getZsAttr"}, {"nowAttr", attrs(l.lvzs)}, {"nxtAttr", attrs(std::min(l.lvzs + 1, page.lvmax))}});
    r.push(kRebirth, {{"cmd", "getDuihuanData"},
                      {"nowLv", l.level},
                      {"nxtLv", l.level - 1},
                      {"getXw", kExchangeXiuwei},
                      {"maxDh", page.dhMax},
                      {"alreadyDh", page.dhDone},
                      {"needGold", kExchangeGold},
                      {"hasGold", purseOf(r.session).gold},
                      {"needLv", kExchangeNeedLv}});
    Json shop = Json::array();
    for (const ShopGoods& g : kShop) {
        Json e = {{"name", g.name}, {"price", g.price}, {"mType", g.money}, {"hasNum", heldOf(page, g.name)}};
        if (g.canUse) e["canUse"] = g.canUse;
        shop.push_back(e);
    }
    r.push(kRebirth, {{"cmd", "getShopData"}, {"data", shop}});
}

// Checks the cap, the experience and the level before changing anything, so a refusal leaves the
// state as it was. The first rebirth takes 10000 experience and level 60.
void reborn(const Request& r, const Router& router) {
    FashionLedger& l = rebirthLedger(router, r.session);
    RebirthPage& page = pageOf(router, r.session);
    if (l.lvzs >= page.lvmax) return notice(r, "转生等级已满");
    if (page.exp < rebirthNeedExp(l.lvzs)) return notice(r, "转生经验不足");
    if (l.level < rebirthNeedLevel(l.lvzs)) return notice(r, "等级不足");
    // Must come before lvzs rises: the need depends on it, and the next rebirth's cost would be
    // taken instead.
    page.exp -= rebirthNeedExp(l.lvzs);
    ++l.lvzs;
    // The role's record takes it and tells the client; without a world the level message here.
    if (!router.role) {
        // Without a role nothing else tells the client of the new rebirth, so the message goes out
        // here.
        if (r.reply) r.reply(state::levelChange(l.level, l.lvzs));
    } else if (!grow(router, r, l)) {
        platform::log("testserver: session {}: rebirth not kept", r.session);
    }
    notice(r, "转生成功，当前" + std::to_string(l.lvzs) + "转");
    sendRebirth(r, router);
}

// Trades one level and 100000 gold for 500 xiuwei, up to dhMax times. Both the role and the purse
// are touched, so the checks come first.
void exchangeLevel(const Request& r, const Router& router) {
    FashionLedger& l = rebirthLedger(router, r.session);
    RebirthPage& page = pageOf(router, r.session);
    if (page.dhDone >= page.dhMax) return notice(r, "今日兑换次数已用完");
    // Level 60 itself is refused; from 61 the exchange leaves at least 60.
    if (l.level <= kExchangeNeedLv) return notice(r, "等级需高于" + std::to_string(kExchangeNeedLv) + "级");
    Purse& purse = purseOf(r.session);
    if (purse.gold < kExchangeGold) return notice(r, "金币不足");
    purse.gold -= kExchangeGold;
    --l.level;
    ++page.dhDone;
    page.xiuwei += kExchangeXiuwei;
    // Hands the lower level to the role before sendRebirth reads the role again; otherwise the
    // page would show the old level.
    if (!grow(router, r, l)) platform::log("testserver: session {}: level exchange not kept", r.session);
    tellMoney(r, -kExchangeGold);
    notice(r, "获得修为" + std::to_string(kExchangeXiuwei));
    sendRebirth(r, router);
}

// Takes the price from kShop by name and not from the request, so the client cannot set it.
void buy(const Request& r, const Router& router) {
    RebirthPage& page = pageOf(router, r.session);
    const std::string name = textField(r, "name");
    const ShopGoods* g = nullptr;
    for (const ShopGoods& s : kShop)
        if (name == s.name) g = &s;
    if (!g) return notice(r, "没有这件商品");
    Purse& purse = purseOf(r.session);
    // Wrapped in std::string because comparing the two char pointers would compare addresses.
    if (std::string(g->money) == "gold") {
        if (purse.gold < g->price) return notice(r, "金币不足");
        purse.gold -= g->price;
        tellMoney(r, -g->price);
    } else {
        if (purse.vcoin < g->price) return notice(r, "元宝不足");
        purse.vcoin -= g->price;
        tellMoney(r, 0, -g->price);
    }
    // held is a list of name and count pairs; the first purchase adds an entry and later ones
    // raise its count.
    auto it = std::find_if(page.held.begin(), page.held.end(), [&](const auto& h) { return h.first == name; });
    if (it == page.held.end()) page.held.push_back({name, 1});
    else ++it->second;
    notice(r, "购买成功：" + name);
    sendRebirth(r, router);
}

// ---- the recycling NPC ----

// The type ids named so (the sale list names goods, the bag holds type ids).
std::vector<int> typesNamed(const std::string& name) {
    // Several type ids can share a name, so the result is a list; an unknown name gives an empty
    // one.
    std::vector<int> types;
    for (const auto& [type, def] : state::defTable())
        if (def.name == name) types.push_back(type);
    return types;
}
// Adds up the types that share the name, so the seller sees one total for them.
int heldInBag(const keptbag::Items& items, const std::string& name) {
    int n = 0;
    for (int type : typesNamed(name)) n += keptbag::count(items, type);
    return n;
}

// With kept bags the NPC buys what the bag holds; without, the ledger's demo counts.
int saleCount(const SaleGoods& g, const keptbag::Items* items) { return items ? heldInBag(*items, g.item) : g.num; }

Json goodsList(const FashionLedger& l, const keptbag::Items* items) {
    Json list = Json::array();
    // Goods with a count of 0 are left out, so a row disappears once it is sold out.
    for (const SaleGoods& g : l.goods)
        if (const int n = saleCount(g, items); n > 0) list.push_back({{"item", g.item}, {"num", n}, {"gold", g.gold}});
    return list;
}

// Used for opening the dialog and again after a sale, when it carries the new counts.
void openSale(const Request& r, const keptbag::Items* items) {
    r.push("openPanel", {{"name", "Panel_huishou"}, {"event", {{"item_data", goodsList(fashionLedger(r.session), items)}}}});
}

void sell(const Request& r, keptbag::Items* items) {
    FashionLedger& l = fashionLedger(r.session);
    const std::string item = textField(r, "item");
    const int num = intField(r, "num");
    auto it = std::find_if(l.goods.begin(), l.goods.end(), [&](const SaleGoods& g) { return g.item == item; });
    // Refuses goods the NPC does not buy and goods of which none are left; the iterator is tested
    // before it is used.
    if (it == l.goods.end() || saleCount(*it, items) <= 0) return notice(r, "该道具不可回收");
    // The upper bound ensures that the loop below can find the full number in the bag.
    if (num < 1 || num > saleCount(*it, items)) return notice(r, "回收数量有误");
    if (items) {
        int left = num;
        // Takes from one type after another until num is reached: for 5 pieces with 3 of the first
        // type and 4 of the second, it takes 3 and then 2.
        for (int type : typesNamed(item)) {
            const int n = std::min(left, keptbag::count(*items, type));
            keptbag::take(r, *items, type, n);
            left -= n;
        }
    } else {
        // Without a bag the ledger's demo count is the stock.
        it->num -= num;
    }
    // Widened before multiplying, so a large number at a high price does not overflow int.
    const int64_t paid = int64_t(it->gold) * num;
    purseOf(r.session).gold += paid;
    tellMoney(r, double(paid));
    notice(r, "回收" + item + "x" + std::to_string(num) + "，获得金币" + std::to_string(paid));
    r.push("Panel_huishou", {{"actionid", "resListItems"}});
    openSale(r, items);
}

// ---- the job-change NPC ----

int jobOf(const Request& r, FashionLedger& l, const Router& router) {
    // 0 means not read yet. The role's job is taken once, or 100 where no lookup is set; after
    // that changeJob keeps the value up to date.
    if (l.job == 0) l.job = router.roleJob ? router.roleJob(r.session) : 100;
    return l.job;
}

void changeJob(const Request& r, const Router& router) {
    FashionLedger& l = fashionLedger(r.session);
    const int index = intField(r, "index"), job = jobOf(r, l, router);
    // The jobs are 100, 101 and 102.
    if (index < 100 || index > 102) return notice(r, "没有这个职业");
    if (index == job) return notice(r, "已是该职业");
    // The old job must be saved before it is replaced, because exchangePiece accepts pieces of
    // that job.
    l.perjob = job;
    l.job = index;
    if (router.changeRoleJob) router.changeRoleJob(r.session, index);
    const std::optional<RoleView> role = router.roleOf(r.session);
    // The points depend on the rebirth level, taken from the role where there is one and from the
    // ledger otherwise.
    const int earned = jobchange::pointsForRebirth(role ? role->rebirth : l.lvzs);
    l.jifen += earned;
    notice(r, "转职成功，获得装备互换积分" + std::to_string(earned) + "点");
}

void exchangePiece(const Request& r, const Router& router) {
    FashionLedger& l = fashionLedger(r.session);
    const int job = jobOf(r, l, router);
    const jobchange::Offer* row = jobchange::offer(intField(r, "mTab"), intField(r, "mIndex"));
    const int typeId = intField(r, "typeId"), pos = intField(r, "pos");
    // perjob 0 means no job change has been made, so there is no old piece to give. Positions 0 to
    // 119 are accepted. The row is tested here, before the lines below use it.
    if (!row || l.perjob == 0 || pos < 0 || pos >= 120) return notice(r, "兑换数据有误");
    // The piece given must be the row's piece of the previous job, of either gender.
    int gender = 200;
    // Picks 201 only when the piece fits that gender and not 200; a piece that is the same for
    // both stays with 200. A piece that fits neither is refused by the next check.
    if (typeId == jobchange::pieceFor(row->warriorPiece, l.perjob, 201) && typeId != jobchange::pieceFor(row->warriorPiece, l.perjob, 200))
        gender = 201;
    if (typeId != jobchange::pieceFor(row->warriorPiece, l.perjob, gender)) return notice(r, "兑换数据有误");
    keptbag::Items* items = router.keptItems ? router.keptItems(r.session) : nullptr;
    // With kept bags the position must hold the piece given.
    if (items) {
        auto held = items->find(pos);
        if (held == items->end() || held->second.type != typeId) return notice(r, "背包中没有该装备");
    }
    // Tested last, so points are taken only once the piece has been accepted.
    if (l.jifen < row->price) return notice(r, "装备兑换积分不足");
    l.jifen -= row->price;
    // The new piece belongs to the current job, has the same gender and takes the position of the
    // old one, so no free place is needed.
    const state::Item given{pos, jobchange::pieceFor(row->warriorPiece, job, gender), 1, 0, 1, ""};
    // Overwrites the piece given in the same step, so the bag cannot hold both.
    if (items) (*items)[pos] = given;
    if (r.reply) r.reply(state::itemChange(given));
    notice(r, "兑换成功");
    r.push("Panel_cjob_equip", {{"cmd", "freshJifen"}, {"jifen", l.jifen}, {"pjob", l.perjob}, {"cjob", job}});
}

}  // namespace

FashionLedger& fashionLedger(int session) {
    // One map for the whole process, created on first use. A std::map leaves references valid when
    // others are added, so callers can hold the ledger while new sessions arrive.
    static std::map<int, FashionLedger> ledgers;
    return ledgers[session];
}

// 10000 for the first rebirth and 30000 for the third (lvzs 2); the cast makes the product 64-bit.
int64_t rebirthNeedExp(int lvzs) { return 10000 * int64_t(lvzs + 1); }
// Rises by 5 per rebirth: 60, 65, 70.
int rebirthNeedLevel(int lvzs) { return 60 + 5 * lvzs; }

void registerScriptArea_fashion(Router& router) {
    router.add("newgui.PanelReborn.onPanelData", "onOpen", [&router](const Request& r) { sendRebirth(r, router); });
    router.add("newgui.PanelReborn.onPanelData", "reborn", [&router](const Request& r) { reborn(r, router); });
    router.add("newgui.PanelReborn.onPanelData", "duihuanByLv", [&router](const Request& r) { exchangeLevel(r, router); });
    router.add("newgui.PanelReborn.onPanelData", "buyItem", [&router](const Request& r) { buy(r, router); });
    // The router outlives its answers; its kept bags are read at each request.
    Router* self = &router;
    // Gives null when no bags are kept, which openSale and sell take as the sign to use the
    // ledger's counts. The handlers hold a copy of this function.
    auto kept = [self](const Request& r) { return self->keptItems ? self->keptItems(r.session) : nullptr; };
    router.add("npc.huishou.onPanelData", "reqOpen", [kept](const Request& r) { openSale(r, kept(r)); });
    router.add("npc.huishou.onPanelData", "reqHuishou", [kept](const Request& r) { sell(r, kept(r)); });
    router.add("npc.changejob.onPanelData", "reqOpen",
               [](const Request& r) { r.push("openPanel", {{"name", "Panel_changejob"}}); });
    router.add("npc.changejob.onPanelData", "reqChange", [self](const Request& r) { changeJob(r, *self); });
    router.add("npc.changejob.onPanelData", "openDuihuan", [self](const Request& r) {
        FashionLedger& l = fashionLedger(r.session);
        // Called for its effect: it fills the ledger's job if that has not been read yet. perjob
        // stays 0 until a job change.
        jobOf(r, l, *self);
        r.push("openPanel", {{"name", "Panel_cjob_equip"}, {"event", {{"perjob", l.perjob}, {"jifen", l.jifen}}}});
    });
    router.add("npc.changejob.onPanelData", "resDuihuan", [self](const Request& r) { exchangePiece(r, *self); });
    // The warehouse keeper's line opens the fashion wardrobe (its pieces are the kept items at 1500
    // on) in place of his dialog, which would lie over it.
    router.add("npc.cangku.onPanelData", "reqYigui", [](const Request& r) {
        r.push("closePanel", {{"name", "Panel_npctalk"}});
        r.push("openPanel", {{"name", "Panel_fashion_yigui"}});
    });
}

}  // namespace testserver::script
