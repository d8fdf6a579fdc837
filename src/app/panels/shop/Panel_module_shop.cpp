// The paged activity shops of the hub: the points shop page, the spending-points shop and the
// discount shop.
#include <string>

#include "app/core/records/ItemDef.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/shop/PagedShop.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// A missing amount counts as 0.
double numOf(const Json& o, const char* key) { return activity::num(o, key, 0); }

}  // namespace

// Goods paid in the event's points, 3 rows of 2 a page, bought by the good's `idx`.
class Panel_module_shop : public PagedShop {
protected:
    std::string layoutName() const override { return "UI_module_shop"; }
    std::string script() const override { return "activity.ModuleShop.onPanelData"; }

    // `endTime` is handed over as null when the record lacks it.
    void drawHeader(const Json& d) override {
        setText("txt_time", activity::endDateText(d.value("endTime", Json())));
        setText("txt_rule", shownField(d, "desp"));
        setText("txt_money_type", shownField(d, "typeDesp"));
        setText("txt_jifen", shownField(d, "czjf"));
    }

    void drawCell(Widget* cell, const Json& good, const ItemDef& def) override {
        shop::showName(shop::child(cell, "txt_name"), def);
        // The number comes from the good, the currency name from the page's record, so all goods
        // of this page show the same currency.
        shop::setText(shop::child(cell, "txt_money"), shownField(good, "price") + shownField(data(), "mitem"));
        // Used first, then limit; the offer in purchaseOf lists limit first. Both are ints, so the
        // compiler would not notice a swap.
        shop::showLimit(cell, shop::intOf(good, "used"), shop::intOf(good, "limit"));
    }

    // The position goes unused: the purchase names the good by `idx`, so the order of the goods on
    // the page does not matter to it.
    shop::Purchase purchaseOf(const Json& good, int, const ItemDef& def, Widget*) override {
        // Points and price are copied into locals so that the `flies` function below does not
        // depend on the record still being the same when it is called.
        const double points = numOf(data(), "czjf");
        const double price = numOf(good, "price");
        const Json idx = good.value("idx", Json());
        shop::Purchase p;
        p.rule = &shop::kModuleShop;
        p.offer = {points, price, shop::intOf(good, "limit"), shop::intOf(good, "used"), shownField(data(), "mitem")};
        p.message = "购买" + def.mName;
        // `n` is the count confirmed in the dialog, or 1 for a one-tap purchase; shop::buy
        // supplies it.
        p.send = [this, idx](int n) { send({{"cmd", "reqShopBuy"}, {"index", idx}, {"num", n}}); };
        // Asked after the purchase was sent, but with the points from before it: 50 points against
        // a price of 20 give true.
        p.flies = [points, price] { return points >= price; };
        return p;
    }
};
CLIENT_REGISTER_PANEL(Panel_module_shop)

// Goods paid in spending points, bought by the good's position; the points are checked first.
class Panel_module_xiaofei_shop : public PagedShop {
protected:
    std::string layoutName() const override { return "UI_module_xiaofei_shop"; }
    std::string script() const override { return "activity.XiaofeiShop.onPanelData"; }

    void drawHeader(const Json& d) override {
        setText("txt_time", activity::endDateText(d.value("endTime", Json())));
        setText("txt_rule", shownField(d, "desp"));
        setText("txt_jifen", shownField(d, "czjf"));
    }

    void drawCell(Widget* cell, const Json& good, const ItemDef& def) override {
        shop::showName(shop::child(cell, "txt_name"), def);
        shop::setText(shop::child(cell, "txt_money"), shownField(good, "price") + "积分");
        // This shop's records count earlier purchases in `hasbuy`, where the other two paged shops
        // here use `used`.
        shop::showLimit(cell, shop::intOf(good, "hasbuy"), shop::intOf(good, "limit"));
    }

    // The definition is not needed, as the message is built from the record's own fields.
    shop::Purchase purchaseOf(const Json& good, int position, const ItemDef&, Widget* button) override {
        engine::NodeRef buttonRef(button);
        shop::Purchase p;
        p.rule = &shop::kXiaofeiShop;
        // The last field, the currency name, stays empty here.
        p.offer = {numOf(data(), "czjf"), numOf(good, "price"), shop::intOf(good, "limit"), shop::intOf(good, "hasbuy"), {}};
        // The good's `num` is the size of one lot and is text only: num 5 shows as "*5". The `num`
        // sent below is the count the player confirmed.
        p.message = "购买" + shownField(good, "good") + "*" + shownField(good, "num");
        p.send = [this, position, buttonRef](int n) {
            // The position is the good's only name in this message, so the goods must be shown in
            // the order in which the server counts them.
            send({{"cmd", "reqJifenBuy"}, {"index", position}, {"num", n}});
            // The cell's button may be gone by the time the dialog is confirmed, so it is held
            // weakly and locked first.
            if (auto b = buttonRef.lock()) MyUtil::delayEnabled(b.get(), 0.3, true);
        };
        p.flies = [] { return true; };
        return p;
    }
};
CLIENT_REGISTER_PANEL(Panel_module_xiaofei_shop)

// Discounted goods paid in yuanbao, 1 row of 4 a page, bought by the good's position.
class Panel_module_zkshop : public PagedShop {
protected:
    std::string layoutName() const override { return "UI_module_zkshop"; }
    std::string script() const override { return "activity.ZhekouShop.onPanelData"; }
    int rows() const override { return 1; }
    int cols() const override { return 4; }

    // Has to run before purchaseOf: it stores the balance that the offers use. Until then `vcoin_`
    // is 0 and an offer would carry an empty purse.
    void drawHeader(const Json& d) override {
        vcoin_ = double(shop::ownVcoin());
        setText("txt_time", activity::endDateText(d.value("endTime", Json())));
        setText("txt_rule", shownField(d, "desp"));
        setText("txt_money_type", shownField(d, "typeDesp"));
        // Converted to a whole number first, because std::to_string on a double would print 1200
        // as "1200.000000".
        setText("txt_jifen", std::to_string(platform::checkedInt<long long>(vcoin_)));
    }

    void drawCell(Widget* cell, const Json& good, const ItemDef& def) override {
        // The currency is read from each good, so goods on one page may differ in it.
        const std::string currency = shownField(good, "strtype");
        shop::showName(shop::child(cell, "txt_item"), def);
        shop::setText(shop::child(cell, "txt_price1"), "原价:" + shownField(good, "price1") + currency);
        // Comes after the text is set, since the line takes its width from the label's rendered
        // size.
        shop::strike(kit::find<engine::ui::Text>(cell, "txt_price1"));
        shop::setText(shop::child(cell, "txt_price2"), "现价:" + shownField(good, "price2") + currency);
        shop::setText(shop::child(cell, "txt_zhekou"), "折扣: " + shownField(good, "zhe") + "折");
        shop::showLimit(cell, shop::intOf(good, "used"), shop::intOf(good, "limit"));
    }

    shop::Purchase purchaseOf(const Json& good, int position, const ItemDef& def, Widget*) override {
        shop::Purchase p;
        p.rule = &shop::kZkShop;
        // The discounted `price2` is what is checked; `price1` serves only for the struck-out
        // label. The balance is the one stored by drawHeader, not read afresh.
        p.offer = {vcoin_, numOf(good, "price2"), shop::intOf(good, "limit"), shop::intOf(good, "used"), shownField(good, "strtype")};
        p.message = "购买" + def.mName;
        // Sent by position, unlike the points shop, which sends the good's `idx` under the same
        // `cmd`.
        p.send = [this, position](int n) { send({{"cmd", "reqShopBuy"}, {"index", position}, {"num", n}}); };
        p.flies = [] { return true; };
        return p;
    }

private:
    double vcoin_ = 0;  // the own yuanbao when the data arrived
};
CLIENT_REGISTER_PANEL(Panel_module_zkshop)
