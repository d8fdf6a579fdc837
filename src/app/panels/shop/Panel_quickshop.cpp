// The quick-buy dialog: one named item out of one of the five shops, with a link to that shop.
#include <memory>
#include <string>

#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/shop/ShopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/WidgetKit.h"
#include "app/util/LifeToken.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

// Works in a loop: onUpdate stores which item and shop are meant, ask() requests the price and
// counts, handlePanelData draws the answer, and a purchase that was let through asks again so that
// the counts are renewed.
class Panel_quickshop : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_quickshop.csb"); }

    void onOpen(const PanelEvent&) override {
        // Hidden until the answer arrives, as the limit is not known before; draw() shows them for
        // a limit above 0.
        for (const char* n : {"img_xiangou", "txt_xiangou"})
            if (Widget* w = control(n)) w->setVisible(false);
        if (auto* link = control<engine::ui::Text>("txt_link")) {
            shop::underline(link);
            link->setTouchEnabled(true);
            link->addClickEventListener([this](Widget*) { openLink(); });
        }
    }

    void onUpdate(const PanelEvent& e) override {
        // Both fields are needed for the request, so an update lacking one leaves the earlier
        // record in place.
        if (!e.has("itemToBuy") || !e.has("shopType")) return;
        record_ = {{"itemToBuy", e.data["itemToBuy"]}, {"shopType", e.data["shopType"]}};
        ask();
    }

    void handlePanelData(const Json& d) override {
        // Messages with another `cmd` are passed over.
        if (!d.is_object() || activity::str(d, "cmd") != "resQuickBuyInfo") return;
        // An answer without a `buyData` object means there is nothing to sell, so the dialog tells
        // the player and closes.
        if (!d.contains("buyData") || !d["buyData"].is_object()) {
            items::notice("暂无物品购买信息！");
            close();
            return;
        }
        draw(d["buyData"]);
    }

private:
    static constexpr const char* kScript = "newgui.PanelMiniShop.onPanelData";

    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    std::string itemName() const { return activity::str(record_, "itemToBuy"); }
    // The fallback -1 matches no branch in buy(), so a record without a usable shop type sends no
    // purchase.
    int shopType() const { return shop::intOf(record_, "shopType", -1); }

    void close() {
        if (FrameworkModule* fw = FrameworkModule::current()) fw->layers().close(panelName());
    }

    void ask() const {
        // The record is null until the first accepted update.
        if (!record_.is_object()) return;
        activity::send(kScript, {{"cmd", "reqQuickBuyInfo"}, {"src", "Panel_quickshop"}, {"itemToBuy", record_["itemToBuy"]},
                                 {"shopType", record_["shopType"]}});
    }

    void openLink() {
        const auto [screen, data] = shop::quickShopLink(shopType());
        // A shop type without a target screen leaves the dialog open.
        if (screen.empty()) return;
        if (FrameworkModule* fw = FrameworkModule::current()) fw->layers().open(screen, PanelEvent(data));
        // Closing comes last, after the new screen was opened and nothing more of this panel is
        // needed.
        close();
    }

    // Runs for each answer, also after a purchase, so it must set both states of every widget it
    // switches, and it binds the buy button anew with the fresh counts.
    void draw(const Json& b) {
        Widget* cell = control("item_model");
        shop::showGood(shop::child(cell, "img_item"), record_.value("itemToBuy", Json()), b.value("mNum", Json()), {});
        shop::setText(shop::child(cell, "txt_name"), itemName());
        const int limit = shop::intOf(b, "mBuyLimit"), bought = shop::intOf(b, "mBuyNum");
        for (const char* n : {"img_xiangou", "txt_xiangou"})
            if (Widget* w = control(n)) w->setVisible(limit > 0);
        // Bought 3 of 10 reads "3/10".
        if (limit > 0) shop::setText(control("txt_xiangou"), std::to_string(bought) + "/" + std::to_string(limit));
        const Json type = b.value("mPriceType", Json::object());
        const std::string currency = activity::str(type, "name");
        const std::string picture = activity::str(type, "img");
        auto* money = kit::find<engine::ui::ImageView>(getWidget(), "img_money");
        if (money) money->setVisible(!picture.empty());
        // The currency appears either as a picture beside the bare price or, without a picture, as
        // a word after it: "15 元宝".
        if (!picture.empty()) {
            if (money) money->loadTextureAny(picture);
            shop::setText(control("txt_money"), activity::str(b, "mPrice"));
        } else {
            shop::setText(control("txt_money"), activity::str(b, "mPrice") + " " + currency);
        }
        const double price = activity::num(b, "mPrice");
        const Json pos = b.value("mPos", Json());
        shop::Purchase p;
        p.rule = &shop::kQuickShop;
        // The balance is left at 0 here; the own yuanbao is read in buy(), once the count is
        // confirmed.
        p.offer = {0, price, limit, bought, {}};
        p.click = false;
        p.message = "购买" + itemName();
        // Guards the `this` captured below: shop::buy checks the owner before it calls `send`, so
        // an answer after the panel's end does not reach it.
        p.owner = life_.watch();
        p.send = [this, currency, price, pos](int n) { buy(currency, price, pos, n); };
        shop::onTap(control("btn_buy"), [p] { shop::buy(p); });
    }

    // A confirmed count: the currency check of the yuanbao shop's types, the purchase, and the
    // counts asked again unless the dialog closed.
    void buy(const std::string& currency, double price, const Json& pos, int n) {
        const int type = shopType();
        const std::string item = itemName();
        // intOf reads a field of an object, so the bare value is wrapped in one to turn it into an
        // int.
        const int place = shop::intOf(Json{{"mPos", pos}}, "mPos");
        // Types 0 to 2 go through the trade call with the place as an int; 3 and 4 go to a script
        // with the position as received.
        if (type >= 0 && type <= 2) {
            if (currency == "元宝" && double(shop::ownVcoin()) < price) {
                if (PromptManager* prompts = PromptManager::current()) prompts->alertChongZhi(activity::str(Json(price)));
                // Returning here also skips ask(), as the closed dialog has no use for new counts.
                return close();
            }
            if (currency == "绑定元宝" && double(shop::ownVcoinBind()) < price) {
                items::notice("绑定元宝不足" + activity::str(Json(price)));
                items::sendScript("newgui.ItemSource.onPanelData", {{"cmd", "alert"}, {"mType", "bcoin"}, {"itemName", "绑定元宝"}});
                return close();
            }
            if (auto net = ctx().net()) net->trade().NpcBuy2(type, place, item, n);
        } else if (type == 3 || type == 4) {
            items::sendScript("newgui.PanelJifenShop.onPanelData",
                              {{"actionid", type == 3 ? "reqBuy" : "reqBuyWar"}, {"index", pos}, {"num", n}});
        }
        ask();
    }

    // Null until onUpdate accepts a record; then exactly the two fields that identify the
    // purchase.
    Json record_;
    util::LifeToken life_;  // a count dialog outliving the screen buys nothing
};
CLIENT_REGISTER_PANEL(Panel_quickshop)
