// The yuanbao shop: three tabs of goods for yuanbao and bound yuanbao over the native shop
// messages, in pages of 3 rows of 2 cells.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/net/Notify.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/panels/welfare/PayScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

// Choosing a tab only sends a request; the goods are drawn when EVENT_NET_NPC_SHOP arrives.
// drawGoods then copies the list into shop_ and goods_ and gives the grid positions into goods_,
// drawCell fills a cell from its position, and buyGood runs from the cell's button. The balances
// follow their own event and don't redraw the goods.
class Panel_shop : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return pay::loadWithModel("uilayout/UI_shop.csb"); }

    void onOpen(const PanelEvent& e) override {
        // A missing, non-integer or out-of-range tab (0 or 4, say) opens the first one.
        int tab = 1;
        if (e.has("tab") && e.data["tab"].is_number_integer()) tab = e.data["tab"].get<int>();
        if (tab < 1 || tab > 3) tab = 1;
        // Registered before the tabs are built, so the answer to a list request finds its listener
        // in place.
        listeners()
            .addEventListener(Notify::EVENT_NET_NPC_SHOP, [this](Event&) { drawGoods(); })
            .addEventListener(Notify::EVENT_GAME_MONEY_CHANGE, [this](Event&) { showBalances(); });
        if (auto* pay = pay::find<Button>(*this, "btn_pay"))
            pay->addClickEventListener([](Widget*) { activity::openScreen("Panel_chongzhi"); });
        buildGrid();
        tabs_ = std::make_unique<Com_tab>(
            getWidget() ? kit::find(getWidget(), "box_tabs") : nullptr,
            [this](int index, Widget*) {
                // Set before the request, because drawGoods filters the answer by tab_. The
                // request counts tabs from 0, so tab 3 asks for list 2.
                tab_ = index;
                if (auto net = ctx().net()) net->trade().VcoinShopList(index - 1, 0);
                return true;
            },
            tab);
        showBalances();
        // A list already held by the client is drawn at once instead of leaving the grid empty
        // until the next answer.
        if (auto net = ctx().net(); net && !net->trade()->mShopItemInfo.empty()) drawGoods();
    }

private:
    std::shared_ptr<Com_pageView> grid() const { return Com_pageView::getWidget(pay::find(*this, "page_item")); }

    // The grid starts with no entries; drawGoods supplies them. Without `page_item` or
    // `item_model` no grid is made, and drawGoods then finds none and stops.
    void buildGrid() {
        auto* pv = pay::find<PageView>(*this, "page_item");
        auto* model = pay::find(*this, "item_model");
        if (!pv || !model) return;
        Com_pageView::Options o;
        o.itemModel = std::static_pointer_cast<Widget>(model->self());
        o.repeatX = pay::kShopRows;
        o.repeatY = pay::kShopCols;
        o.noBackToFront = true;
        o.delayRender = false;
        o.hideTailItem = true;
        auto g = Com_pageView::create(pv, Json::array(), o);
        if (g) g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showPage(); });
    }

    void showBalances() {
        auto net = ctx().net();
        if (!net) return;
        const auto& c = net->character()->mCharacter;
        pay::setText(pay::find(*this, "txt_vcoin"), std::to_string(c.mVCoin.value_or(0)));
        pay::setText(pay::find(*this, "txt_vcoinbind"), std::to_string(c.mVCoinBind.value_or(0)));
        pay::setText(pay::find(*this, "txt_gamemoney"), kit::numberText(c.mGameMoney.value_or(0)));
    }

    void showPage() { items::showPageText(pay::find(*this, "txt_page"), grid().get()); }

    // The goods of the last list, as this tab shows them; each cell keeps the record it shows.
    void drawGoods() {
        auto net = ctx().net();
        auto g = grid();
        if (!net || !g) return;
        // The shop record is kept with the goods of the same answer, as a purchase passes both to
        // NpcBuy.
        shop_ = net->trade()->mShopNpc;
        goods_.clear();
        // Makes every item callback of an earlier drawing stale: one that noted 3 finds 4 here and
        // leaves the cell alone.
        ++*drawing_;
        // The grid's data are positions in goods_, not the goods: five shown goods give 0 to 4.
        // Both are filled in the same loop, so they stay in step.
        Json entries = Json::array();
        for (int i : pay::shownGoods(tab_, activity::roleJob(), int(net->trade()->mShopItemInfo.size()))) {
            entries.push_back(int(goods_.size()));
            goods_.push_back(net->trade()->mShopItemInfo[size_t(i)]);
        }
        // Worked out before lastDrawnTab_ is overwritten, otherwise the tab would be compared with
        // itself.
        const bool jump = pay::jumpsToFirstPage(lastDrawnTab_, tab_);
        lastDrawnTab_ = tab_;
        // Cells can be rendered after another tab is chosen but before its goods arrive. The copy
        // keeps the currency picture matched to the goods drawn, where tab_ would already name the
        // new tab.
        const int tab = tab_;
        g->setRenderer([this, tab](Widget* cell, const Json& e, int, Com_pageView&) { drawCell(cell, e, tab); },
                       [this, jump](Com_pageView& grid) {
                           if (jump) grid.jumpToPage(1);
                           showPage();
                       },
                       {});
        g->setData(entries);
    }

    // Fills a cell in two steps: the limit marks' visibility at once, then name, price and buy
    // action when the item's definition is there.
    void drawCell(Widget* cell, const Json& entry, int tab) {
        if (!cell || !entry.is_number_integer()) return;
        const size_t k = entry.get<size_t>();
        if (k >= goods_.size()) return;
        // Copies, because the callbacks below can outlive goods_ and shop_, which the next
        // drawGoods replaces.
        const ShopGood good = goods_[k];
        const ShopNpc shop = shop_;
        const pay::LimitLabel limit = pay::limitLabel(good);
        for (const char* name : {"img_xiangou", "txt_xiangou"})
            if (Widget* w = kit::find(cell, name)) w->setVisible(limit.shown);
        auto* buy = kit::find<Button>(cell, "btn_buy");
        // A reused cell still carries the previous good's action; without this a tap before the
        // definition arrives would buy that good.
        if (buy) buy->addClickEventListener(nullptr);
        engine::NodeRef cellRef(cell);
        // A definition that arrives after the cell was drawn again belongs to another drawing.
        std::weak_ptr<int> drawing = drawing_;
        // The number of this drawing. The callback compares it with the shared counter, and the
        // weak pointer also tells it when the panel is gone; it uses no member of the panel.
        const int now = *drawing_;
        Com_item* item = MyUtil::showItem(kit::find(cell, "img_item"), good.good_id, [=](Com_item& c, const ItemDef& def) {
            auto live = cellRef.lock();
            auto* w = dynamic_cast<Widget*>(live.get());
            auto current = drawing.lock();
            if (!w || !current || *current != now) return;
            c.clearBg();
            if (auto* name = kit::find<Text>(w, "txt_name")) {
                name->setString(def.mName);
                name->setTextColor(game::getColor(uint32_t(def.mColor)));
            }
            if (auto* money = kit::find<ImageView>(w, "img_money")) {
                money->loadTextureAny(pay::moneyImage(tab));
                money->setContentSize(money->getVirtualRendererSize());
            }
            pay::setText(kit::find(w, "txt_money"), pay::priceText(good.price, good.price_type));
            if (auto* t = kit::find<Text>(w, "txt_xiangou"); t && limit.shown) {
                t->setString(limit.text);
                t->setTextColor(limit.colour);
            }
            if (auto* b = kit::find<Button>(w, "btn_buy")) {
                const std::string itemName = def.mName;
                const engine::NodeRef icon(&c);
                b->addClickEventListener([shop, good, itemName, icon](Widget*) { buyGood(shop, good, itemName, icon); });
            }
        });
        if (item) item->clearBg();
    }

    // Static and fed with copies, so it doesn't depend on the panel's current list. A refusal ends
    // here with its own message, and only a lack of yuanbao leads to the recharge prompt.
    static void buyGood(const ShopNpc& shop, const ShopGood& good, const std::string& itemName, engine::NodeRef icon) {
        auto net = screen::ctx().net();
        PromptManager* prompts = PromptManager::current();
        if (!net || !prompts) return;
        const auto& c = net->character()->mCharacter;
        switch (pay::refusal(good, c.mVCoin.value_or(0), c.mVCoinBind.value_or(0))) {
            case pay::Refusal::Yuanbao:
                prompts->alertChongZhi(std::to_string(good.price));
                return;
            case pay::Refusal::BoundYuanbao:
                net->notices().alertLocalMsg("绑定元宝不足，无法购买");
                return;
            case pay::Refusal::Limit:
                net->notices().alertLocalMsg("今日可购买次数不足");
                return;
            case pay::Refusal::None:
                break;
        }
        const int max = pay::dialogMax(good);
        Json params{{"mType", "input"}, {"init", 1}, {"minInput", 1}, {"maxInput", max}, {"stepAdd", 1}};
        prompts->showPrompt(
            "购买" + itemName,
            [shop, good, icon](double n) {
                // Fetched again, since the connection may have changed while the dialog was open.
                // The amount is cut to a whole number: 3.7 buys 3, and 0.5 is dropped by the test
                // below.
                auto net = screen::ctx().net();
                if (!net || n < 1) return;
                if (!net->trade().NpcBuy(shop, good, int(n))) return;
                // Reached only when NpcBuy accepts the request. The icon flies if its cell still
                // exists and the bag has at least one free place; neither affects the purchase.
                auto* cell = dynamic_cast<Com_item*>(icon.lock().get());
                if (cell && net->items().getLeftBagNum() >= 1) MyUtil::flyItemsToBag({cell});
            },
            {}, params);
    }

    int tab_ = 1;
    // Empty until the first drawing, which tells that case apart from a redraw of the same tab.
    std::optional<int> lastDrawnTab_;
    std::unique_ptr<Com_tab> tabs_;
    ShopNpc shop_;
    std::vector<ShopGood> goods_;
    std::shared_ptr<int> drawing_ = std::make_shared<int>(0);  // counts the drawings of the goods
};

CLIENT_REGISTER_PANEL(Panel_shop)
