// The server-opening discount shop: four discounted goods, the sale window by server or merged
// day, each bought with one tap.
#include <string>

#include "app/core/records/ItemDef.h"
#include "app/panels/kaiqu/KaiquPage.h"
#include "app/panels/shop/ShopKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using engine::ui::Widget;
using platform::Json;

// One record fills the whole page: two day numbers give the three window texts, and the "zhekou"
// array gives the boxes. A tap sends the purchase by box number and does not change the page
// itself.
class Panel_kaiqu_zhekou : public KaiquPage {
protected:
    std::string layoutName() const override { return "UI_kaiqu_zhekou"; }
    int pageIndex() const override { return 6; }
    std::string mainKey() const override { return "zhekou"; }

    void draw(const Json& r) override {
        const shop::WindowTexts t = shop::windowTexts(shop::intOf(r, "svrday"), shop::intOf(r, "mergeday"));
        setText("txt_kaiqu", t.day);
        setText("txt_myceng", t.window);
        setText("txt_qmceng", t.refresh);
        const Json& goods = r["zhekou"];
        // Boxes count from 1 and the array from 0. With three goods, box 3 shows goods[2] and box
        // 4 is hidden. A box the layout lacks is skipped without stopping the rest.
        for (int i = 1; i <= 4; ++i) {
            Widget* box = control("box_shop" + std::to_string(i));
            if (!box) continue;
            // A box without an entry of its own is hidden.
            const bool has = goods.is_array() && size_t(i) <= goods.size() && goods[size_t(i - 1)].is_object();
            box->setVisible(has);
            if (has) drawBox(box, goods[size_t(i - 1)], i);
        }
    }

private:
    void drawBox(Widget* box, const Json& e, int index) {
        // The currency text is both printed after the prices and compared below to choose which
        // money is checked.
        const std::string currency = activity::str(e, "strtype");
        shop::setText(shop::child(box, "txt_price1"), "原价:" + activity::str(e, "price1") + currency);
        shop::strike(kit::find<engine::ui::Text>(box, "txt_price1"));
        shop::setText(shop::child(box, "txt_price2"), "现价:" + activity::str(e, "price2") + currency);
        shop::setText(shop::child(box, "txt_zhekou"), "折扣: " + activity::str(e, "zhe") + "折");
        engine::NodeRef nameRef(shop::child(box, "txt_item"));
        Com_item* item = shop::showGood(shop::child(box, "img_item"), e.value("item", Json()), e.value("num", Json()),
                                        [nameRef](Com_item&, const ItemDef& def) {
                                            if (auto n = nameRef.lock()) shop::showName(dynamic_cast<Widget*>(n.get()), def);
                                        });
        const bool open = shop::intOf(e, "con") == 0;
        auto* buy = kit::find<engine::ui::Button>(box, "btn_buy");
        if (!buy) return;
        buy->setBright(open);
        // The button stays enabled even when `con` is not 0 and it is drawn dim, so a tap on a
        // closed offer still sends its request.
        buy->setEnabled(true);
        const Json itemName = e.value("item", Json());
        // The price is kept twice: as received, to be sent back unchanged, and as a number, to
        // compare with the money held.
        const Json price = e.value("price2", Json());
        const double cost = activity::num(e, "price2");
        // This one currency is checked against ownVcoin; any other text falls to ownVcoinBind.
        const bool yuanbao = currency == "元宝";
        engine::NodeRef icon(item);
        engine::NodeRef buyRef(buy);
        // The tap outlives the record passed to draw, so it holds copies of the values and weak
        // references to the icon and button.
        shop::onTap(buy, [this, index, itemName, price, cost, yuanbao, open, icon, buyRef] {
            // Sent before any check; `index` is the box number from 1, so the second box sends 2.
            send("reqBuyZhekou", {{"index", index}, {"item", itemName}, {"zhekou", price}});
            if (auto b = buyRef.lock()) MyUtil::delayEnabled(b.get(), 0.3, true);
            const double held = double(yuanbao ? shop::ownVcoin() : shop::ownVcoinBind());
            // Only the flight depends on the offer being open and the money sufficing. Holding
            // exactly the cost is enough: 50 against 50 flies, 49 does not.
            if (open && held >= cost) shop::flyWithRoom(icon);
        });
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_zhekou)
