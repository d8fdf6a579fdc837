/*
 * Answers the purchase of bag slots and the requests of the warehouse, wing and magic-weapon
 * pages. Each handler reads the connection's ledger, and a purchase also draws on its purse. A
 * purchase is checked in full against the ledger before money or slots change, and the client is
 * told afterwards. The warehouse size is not stored: it is worked out from the VIP level whenever
 * slots or pages are sent.
 */
#include "testserver/script/items.h"

#include <algorithm>
#include <map>
#include <string>

#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

// One price per group of kSlotPer slots: 40 slots in groups of 5 make the eight entries. Changing
// either constant means changing the table, since the purchase indexes it by group.
constexpr int kSlotPrices[] = {2200, 4400, 6700, 8900, 11100, 13300, 15600, 17800};
constexpr int kSlotPer = 5, kMaxBagAdd = 40, kDepotPages = 4;

// The warehouse slots beyond the first page agree with the usable pages.
int depotAdd(const ItemsLedger& l) { return (depotPagesOfVip(l.vip) - 1) * 25; }

void buyBagSlots(const Request& r) {
    ItemsLedger& l = itemsLedger(r.session);
    const int index = intField(r, "index"), slot = intField(r, "slot"), per = intField(r, "per");
    // The next group to buy, counted from 1: no slots bought gives 1, and 35 gives 8.
    const int group = l.bagAdd / kSlotPer + 1;
    if (l.bagAdd >= kMaxBagAdd) return notice(r, "背包格子已全部解封");
    // A request that does not follow the server's own count is refused: nothing is charged.
    if (per != kSlotPer || slot != l.bagAdd || index != group) return notice(r, "背包格子数据有误");
    // The limit test above keeps bagAdd below 40, so group is at most 8 and the index stays within
    // the table.
    const int price = kSlotPrices[group - 1];
    Purse& purse = purseOf(r.session);
    if (purse.vcoin < price) return notice(r, "元宝不足");
    // Money and slots change together, after the last refusal and before the reply is tested, so
    // the purchase stands even when there is no one to answer.
    purse.vcoin -= price;
    l.bagAdd += kSlotPer;
    if (!r.reply) return;
    r.reply(purseChange(purse, 0, -price));
    // The warehouse figure goes along with the bag's because one message carries both.
    r.reply(state::slotAdd(depotAdd(l), l.bagAdd, 120));
    r.push("Panel_bag", {{"cmd", "freshBag"}});
}

void boost(const Request& r, bool book) {
    // Missing fields read as -1 and are refused with the zero and negative ones.
    if (intField(r, "fbId") <= 0 || intField(r, "item_id") <= 0) return notice(r, "增幅数据有误");
    notice(r, book ? "法宝增幅至" + std::to_string(std::max(0, intField(r, "lv", 0))) + "级" : "法宝增幅成功");
}

}  // namespace

// The store is a static of this function, one for the whole process and independent of the router.
// Callers get a reference and change the ledger in place.
ItemsLedger& itemsLedger(int session) {
    static SessionRecords<ItemsLedger> ledgers;
    return ledgers[session];
}

// The division drops the remainder, so a page comes with each second level: VIP 0 and 1 give 1
// page, 2 gives 2, 6 and above give 4. A negative level is held at 1.
int depotPagesOfVip(int vip) { return std::clamp(1 + vip / 2, 1, kDepotPages); }

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

int intField(const Request& r, const char* key, int otherwise) {
    // Unlike a general number test, this one turns away a value written with a fraction, even 2.0.
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>()
                                                                                          : otherwise;
}

void registerScriptArea_items(Router& router) {
    router.add("player.onPanelData", "addBagSlot", buyBagSlots);
    router.add("newgui.PanelVip.onPanelData", "getDepot", [](const Request& r) {
        const ItemsLedger& l = itemsLedger(r.session);
        if (r.reply) r.reply(state::slotAdd(depotAdd(l), l.bagAdd, 120));
        // The answer goes to the page that asked; a request without src is answered on the
        // warehouse page.
        const std::string src = r.data.is_object() ? r.data.value("src", std::string("Panel_depot")) : "Panel_depot";
        r.push(src, {{"cmd", "getDepot"}, {"depot", depotPagesOfVip(l.vip)}, {"maxDepot", kDepotPages}});
    });
    router.add("newgui.PanelWing.onPanelData", "getWingData", [](const Request& r) {
        const std::string src = r.data.is_object() ? r.data.value("src", std::string()) : std::string();
        // Without a src there is no page to address, so nothing is sent.
        if (src.empty()) return;
        r.push(src, {{"cmd", "getWingData"}, {"lvInfo", {{"curJie", itemsLedger(r.session).wingStage}}}});
    });
    router.add("newgui.PanelFabao.onPanelData", "reqZengfuByStone", [](const Request& r) { boost(r, false); });
    router.add("newgui.PanelFabao.onPanelData", "reqZengfuByBook", [](const Request& r) { boost(r, true); });
}

}  // namespace testserver::script
