/*
 * Shows the bag as a paged grid with money boxes, upgrade arrows and buttons, and answers the
 * server's bag pushes. buildGrid hands each position to drawCell, which makes either an item cell
 * or a locked cell that offers more slots. Item changes refresh only the arrows, after a short
 * wait, while a "freshBag" push redraws the current page. Purchases and boosts go through a
 * prompt, and their requests are sent only from its confirm callback.
 */
#include "app/panels/items/Panel_bag.h"

#include <string>

#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/net/Notify.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

NodePtr Panel_bag::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_bag.csb");
    if (!w) return nullptr;
    // Both hints stay hidden until onOpen has read the VIP level, so neither flashes up for a role
    // that does not need it.
    for (const char* hint : {"txt_viphs", "txt_vipck"})
        if (auto* t = kit::find(w.get(), panelName(), hint)) t->setVisible(false);
    return w;
}

// The grid comes first, since the arrow refresh started by item changes looks it up again through
// grid().
void Panel_bag::onOpen(const PanelEvent&) {
    buildGrid();
    listeners()
        .addEventListener(Notify::EVENT_GAME_MONEY_CHANGE, [this](Event&) { showMoney(); })
        .addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event&) { restartArrows(); });
    showMoney();
    bindButtons();
    const int vip = items::vipLevel();
    // The limit of 2 is the same one the recycle button tests.
    if (auto* t = items::control(*this, "txt_viphs")) t->setVisible(vip < 2);
    if (auto* t = items::control(*this, "txt_vipck")) t->setVisible(vip < 3);
}

// Looked up from the page widget on each call instead of being stored, so it is empty when no grid
// was built and callers must test it.
std::shared_ptr<Com_pageView> Panel_bag::grid() const {
    return Com_pageView::getWidget(items::control(*this, "page_item"));
}

// The grid's data are bare position numbers, not items: each cell looks up its own item when
// drawn. The page text is refreshed both by the callback given to create and on every page change.
void Panel_bag::buildGrid() {
    auto* pv = items::control<PageView>(*this, "page_item");
    if (!pv) return;
    Json positions = Json::array();
    for (int p = Const::ITEM_BAG_BEGIN; p < Const::ITEM_BAG_END; ++p) positions.push_back(p);
    Com_pageView::Options o;
    o.itemModel = Com_item::create();
    o.repeatX = kRows;
    o.repeatY = kCols;
    o.spaceX = 25;
    o.spaceY = 27;
    o.offset = {10, 8};
    auto g = Com_pageView::create(
        pv, positions, o,
        [this](Widget* cell, const Json& pos, int, Com_pageView&) {
            if (pos.is_number_integer()) drawCell(cell, pos.get<int>());
        },
        [this](Com_pageView&) { showPage(); });
    if (g) g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showPage(); });
}

// With 5 slots bought, position 84 is open and 85 is locked. The open branch clears the lock
// explicitly, which matters when the same cell was drawn locked before. The locked branch empties
// the cell first, then turns touch on so that it can still be tapped.
void Panel_bag::drawCell(Widget* w, int pos) {
    Com_item* cell = asItemCell(w);
    auto net = ctx().net();
    if (!cell || !net) return;
    if (items::bagSlotOpen(pos, net->items()->mBagSlotAdd)) {
        cell->setLocked(false);
        cell->setPos(pos);
        cell->setTipsType(1);  // "bag"
        cell->setTipsCompare(1);
    } else {
        cell->clean(true);
        cell->setLocked(true);
        cell->setTouchEnabled(true);
        // A locked cell shows no item: its tap only offers the next slots.
        cell->addClickEventListener([this](Widget*) { askToBuySlots(); });
    }
    // Runs for both branches. The null test comes first, so an empty cell gets no arrow and the
    // comparison never sees a null item.
    const NetItem* item = cell->getNetItem();
    cell->setUpArrow(item && game::isBetterThanBody(item));
}

void Panel_bag::showPage() { items::showPageText(items::control(*this, "txt_page"), grid().get()); }

void Panel_bag::showMoney() {
    auto net = ctx().net();
    if (!net) return;
    const auto& c = net->character()->mCharacter;
    // Amounts not yet received count as 0. Game money goes through a checked conversion so that
    // all three fit one int64_t table.
    const std::pair<const char*, int64_t> boxes[] = {
        {"box_vcoin", c.mVCoin.value_or(0)},
        {"box_bcoin", c.mVCoinBind.value_or(0)},
        {"box_gmoney", platform::checkedInt<int64_t>(c.mGameMoney.value_or(0))},
    };
    for (const auto& [box, amount] : boxes)
        if (auto* t = kit::find<Text>(items::control(*this, box), "txt_money"))
            t->setString(std::to_string(amount));
}

// A burst of item changes, such as a sort, ends in one pass, kArrowDelay seconds after the last
// change, because each call drops the pending wait held in arrowTimer_.
void Panel_bag::restartArrows() {
    items::restartWait(getWidget(), arrowTimer_, kArrowDelay, [this] { refreshArrows(); });
}

// Only the arrows of the grid's cells are set again; locks, tips and click handlers stay as
// drawCell left them.
void Panel_bag::refreshArrows() {
    auto g = grid();
    if (!g) return;
    for (Widget* w : g->getItems())
        if (Com_item* cell = asItemCell(w)) {
            const NetItem* item = cell->getNetItem();
            cell->setUpArrow(item && game::isBetterThanBody(item));
        }
}

void Panel_bag::askToBuySlots() {
    auto net = ctx().net();
    PromptManager* prompts = PromptManager::current();
    if (!net || !prompts) return;
    // The purchase always opens the next five slots, whichever locked cell was tapped.
    const int bought = net->items()->mBagSlotAdd;
    // With 0 bought the group is 1, with 5 it is 2. At 40 bought it is 9, past the eight prices,
    // so no prompt appears.
    const int group = items::slotGroup(bought);
    const auto price = items::slotPrice(group);
    if (!price) return;  // beyond the table: nothing to offer
    // Group and count are copied into the callback, so the request carries the numbers the prompt
    // was built from even if the bag changes meanwhile. "slot" is the number already bought, not
    // the tapped position.
    prompts->showPrompt(items::slotPromptText(*price), [group, bought](double) {
        items::sendScript("player.onPanelData",
                          {{"cmd", "addBagSlot"}, {"index", group}, {"slot", bought}, {"per", items::kSlotPer}});
    });
}

void Panel_bag::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = d.value("cmd", std::string());
    if (cmd == "freshBag") {
        if (auto g = grid()) g->updateCurrentPage();
    } else if (cmd == "promptFbzf" || cmd == "promptFbts") {
        offerBoost(d, cmd == "promptFbts");
    }
}

// The offer is worked out first because boostOffer itself gives the notice when no magic weapon is
// worn. The push's prob and lv are kept as raw Json and sent back unchanged for a book; a stone's
// request does without them.
void Panel_bag::offerBoost(const Json& push, bool book) {
    auto offer = items::boostOffer(push, book);
    PromptManager* prompts = PromptManager::current();
    if (!offer || !prompts) return;
    const Json prob = push.value("prob", Json(0)), lv = push.value("lv", Json(0));
    auto confirm = [o = *offer, book, prob, lv](double) {
        if (!book) {
            items::sendScript("newgui.PanelFabao.onPanelData",
                              {{"cmd", "reqZengfuByStone"}, {"fbId", o.fbId}, {"item_id", o.itemId}});
            return;
        }
        // A book must beat the level held when the prompt was made: at level 3, a book of level 3
        // is refused and one of level 4 is sent. A level that is not a number counts as 0, so it
        // is refused too.
        const double level = lv.is_number() ? lv.get<double>() : 0;
        if (level <= o.current) {
            items::notice("当前法宝增幅大于" + items::shownValue(lv) + "级，无法使用");
            return;
        }
        items::sendScript("newgui.PanelFabao.onPanelData", {{"cmd", "reqZengfuByBook"},
                                                             {"fbId", o.fbId},
                                                             {"item_id", o.itemId},
                                                             {"prob", prob},
                                                             {"lv", lv}});
    };
    prompts->showPrompt(offer->text, confirm, {}, {{"big", true}, {"okTitle", "开始增幅"}});
}

void Panel_bag::bindButtons() {
    LayerManager* m = manager();
    if (auto* b = items::control(*this, "btn_sort"))
        b->addClickEventListener([](Widget* w) {
            if (auto net = screen::ctx().net()) net->items().SortItem(0);
            items::playClick();
            MyUtil::delayEnabled(w, 0.3, true);
        });
    if (auto* b = items::control(*this, "btn_huishou"))
        b->addClickEventListener([m](Widget*) {
            // Below VIP 2 the role is sent to the recycling NPC instead. Both ways close the bag,
            // unlike the warehouse button, which leaves it open.
            if (items::vipLevel() >= 2) {
                m->open("Panel_recycle");
            } else {
                items::notice("Vip2开启装备随身回收");
                items::sendScript("posnpc.onPanelData", {{"cmd", "go"}, {"npc_name", "回收员"}});
            }
            m->close("Panel_bag");
        });
    if (auto* b = items::control(*this, "btn_shop"))
        b->addClickEventListener([](Widget*) {
            // This only asks for the goods of the "bag" shop; the handler opens no panel itself.
            items::sendScript("newgui.PanelMiniShop.onPanelData", {{"cmd", "reqShopGoods"}, {"belong", "bag"}});
        });
    if (auto* b = items::control(*this, "btn_depot"))
        b->addClickEventListener([m](Widget*) {
            // Without access the tap gives the notice and asks the server to take the role to the
            // warehouse NPC.
            if (items::depotAllowed()) {
                m->open("Panel_depot");
                return;
            }
            items::notice("Vip3开启");
            items::sendScript("posnpc.onPanelData", {{"cmd", "go"}, {"npc_name", "比奇仓库"}});
        });
}

CLIENT_REGISTER_PANEL(Panel_bag)
