// The festival points shop and the Halloween shop: paged event shops whose goods are filtered by
// the own role's gender.
#include <string>

#include "app/core/records/ItemDef.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/shop/PagedShop.h"
#include "app/panels/shop/ShopGoods.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;
using platform::Json;

// Paid in the festival's points; the count dialog alone bounds what the points pay for.
class Panel_qixi_jfshop : public PagedShop {
protected:
    std::string layoutName() const override { return "UI_qixi_jfshop"; }
    std::string script() const override { return "activity.JifenShop.onPanelData"; }

    // Filters what the base class finds. For a role of gender 200, goods marked 200 and goods
    // without `gender` stay, and goods marked 201 drop out.
    Json goodsOf(const Json& data) const override {
        return shop::goodsForGender(PagedShop::goodsOf(data), activity::roleGender());
    }

    void drawHeader(const Json& d) override {
        setText("txt_time", activity::endDateText(d.value("endTime", Json())));
        // The points are shown as text here; purchaseOf reads the same field again as a number.
        setText("txt_jifen", shownField(d, "czjf"));
    }

    void drawCell(Widget* cell, const Json& good, const ItemDef& def) override {
        shop::showName(shop::child(cell, "txt_name"), def);
        shop::setText(shop::child(cell, "txt_money"), shownField(good, "price") + "积分");
        // Argument order is used, then limit, the reverse of the offer below.
        shop::showLimit(cell, shop::intOf(good, "used"), shop::intOf(good, "limit"));
    }

    shop::Purchase purchaseOf(const Json& good, int, const ItemDef& def, Widget*) override {
        const double points = activity::num(data(), "czjf");
        const double price = activity::num(good, "price");
        // The filter closes the gaps left by hidden goods, so a place on the screen can differ
        // from the place in the server's full list. `idx` stays the same either way.
        const Json idx = good.value("idx", Json());
        shop::Purchase p;
        p.rule = &shop::kQixiShop;
        // Points and price are the values at the time this purchase is built; nothing here reads
        // them again later.
        p.offer = {points, price, shop::intOf(good, "limit"), shop::intOf(good, "used"), {}};
        p.message = "购买" + def.mName;
        p.send = [this, idx](int n) { send({{"cmd", "reqJifenBuy"}, {"index", idx}, {"num", n}}); };
        // Compares with the price of one piece, whatever the count: 30 points against a price of
        // 10 give true.
        p.flies = [points, price] { return points >= price; };
        return p;
    }
};
CLIENT_REGISTER_PANEL(Panel_qixi_jfshop)

// Paid in up to three event items; a good of limit 1 is bought with one tap.
class Panel_halloween_shop : public PagedShop {
protected:
    std::string layoutName() const override { return "UI_halloween_shop"; }
    std::string script() const override { return "activity.HalloweenShop.onPanelData"; }

    // The filter also fixes the numbering that purchases use. With goods A (201), B (200) and C
    // (no gender), a role of gender 200 sees B as 1 and C as 2. Changing the filter or the order
    // here changes which good an index means, so it must stay in step with halloweenGoodAt.
    Json goodsOf(const Json& data) const override {
        return shop::goodsForGender(PagedShop::goodsOf(data), activity::roleGender());
    }

    void drawHeader(const Json& d) override {
        setText("txt_time", activity::endDateText(d.value("endTime", Json())));
        setText("txt_rule", shownField(d, "desp"));
        // The record numbers its currencies from 1: `mitem1` with `czjf1`, and so on up to 3,
        // matching the widget names.
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            const Json item = d.value("mitem" + n, Json());
            // The first slot stays visible even when its field is missing; the second and third
            // need theirs set.
            const bool shown = i == 1 || activity::isSet(d, "mitem" + n);
            for (const std::string& name : {"img_money" + n, "txt_item" + n})
                if (Widget* w = control(name)) w->setVisible(shown);
            // Hidden slots are skipped after both widgets were switched off, so they keep no fresh
            // icon or text.
            if (!shown) continue;
            // The count is passed as null because the amount held goes into the text beside the
            // icon. An item that cannot be drawn gives null, and then there is nothing to scale.
            if (Com_item* cell = shop::showGood(control("img_money" + n), item, Json(), {}))
                cell->setScale(0.37f);
            // An item "X" with 12 held reads "X*12".
            setText("txt_item" + n, activity::str(item) + "*" + shownField(d, ("czjf" + n).c_str()));
        }
    }

    void drawCell(Widget* cell, const Json& good, const ItemDef& def) override {
        shop::showName(shop::child(cell, "txt_name"), def);
        // Item first, then amount: price 5 in item "X" reads "X*5".
        shop::setText(shop::child(cell, "txt_money"), shownField(good, "pricetype") + "*" + shownField(good, "price"));
        shop::showLimit(cell, shop::intOf(good, "used"), shop::intOf(good, "limit"));
    }

    // The amount held of the good's currency item.
    double balanceOf(const Json& good) const {
        const std::string type = activity::str(good, "pricetype");
        const Json& d = data();
        // Currencies are matched by the item's text: a good whose `pricetype` equals `mitem1` is
        // paid from `czjf1`.
        if (type == activity::str(d, "mitem1")) return activity::num(d, "czjf1");
        if (activity::isSet(d, "mitem2") && type == activity::str(d, "mitem2")) return activity::num(d, "czjf2");
        if (activity::isSet(d, "mitem3")) return activity::num(d, "czjf3");
        return 0;
    }

    shop::Purchase purchaseOf(const Json& good, int position, const ItemDef& def, Widget*) override {
        const int limit = shop::intOf(good, "limit");
        shop::Purchase p;
        p.rule = &shop::kHalloweenShop;
        // The balance depends on the good, since two goods on one page can cost different items.
        p.offer = {balanceOf(good), activity::num(good, "price"), limit, shop::intOf(good, "used"), {}};
        // With a limit of 1 there is no count to choose, so shop::buy sends 1 without opening the
        // dialog.
        p.oneTap = limit == 1;
        p.message = "购买" + def.mName;
        // The position is the place in the filtered list, as the server has to count it too.
        p.send = [this, position](int n) { send({{"cmd", "reqShopBuy"}, {"index", position}, {"num", n}}); };
        // Asked only on the dialog's path; a one-tap purchase returns from shop::buy before this.
        p.flies = [] { return true; };
        return p;
    }
};
CLIENT_REGISTER_PANEL(Panel_halloween_shop)
