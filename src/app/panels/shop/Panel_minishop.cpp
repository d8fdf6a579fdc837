// The mini shop (a few goods, each bought with one tap) and the demon-sealing shop (goods for
// yuanbao with a count dialog): plain lists filled from their opening records.
#include <memory>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/core/records/ItemDef.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/shop/ShopKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/LifeToken.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

namespace {

engine::ui::ListView* listOf(const Panel& p, const std::string& name) {
    return kit::find<engine::ui::ListView>(p.getWidget(), name);
}

// A picture at its own size.
void showPicture(Widget* image, const std::string& picture) {
    // The cast gives null for a null widget as well as for one of another type, so callers may
    // pass the result of a failed lookup.
    auto* view = dynamic_cast<engine::ui::ImageView*>(image);
    if (!view || picture.empty()) return;
    view->loadTextureAny(picture);
    // The size is read after the load, because it is the new picture's own size that the widget
    // takes over.
    view->setContentSize(view->getVirtualRendererSize());
}

}  // namespace

// Turns one opening record into rows. A tap sends its purchase at once: no balance, limit or count
// is checked here.
class Panel_minishop : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_minishop.csb"); }

    void onUpdate(const PanelEvent& e) override {
        // Without `belong` nothing is drawn, since each purchase has to send it back along with
        // the index.
        if (!e.data.is_object() || !activity::isSet(e.data, "belong")) return;
        const Json belong = e.data["belong"];
        const Json goods = e.data.contains("goods") && e.data["goods"].is_array() ? e.data["goods"] : Json::array();
        auto* list = listOf(*this, "list_items");
        if (!list) return;
        // `belong` is captured by value because the row function and the tap handlers can run
        // after this method has returned.
        Com_listView::create(list, goods, activity::allAtOnce(), [belong](Widget* row, const Json& g, int index, Com_listView&) {
            engine::NodeRef rowRef(row);
            // A good that is neither text nor a number makes showGood return without calling back,
            // and then name, picture and price stay as the layout has them.
            shop::showGood(shop::child(row, "img_item"), g.value("good", Json()), g.value("num", Json()),
                           [rowRef, g](Com_item&, const ItemDef& def) {
                               auto* live = dynamic_cast<Widget*>(rowRef.lock().get());
                               // The definition can arrive after the row is gone. The weak
                               // reference then locks to null and nothing is touched.
                               if (!live) return;
                               shop::showName(shop::child(live, "txt_name"), def);
                               showPicture(shop::child(live, "img_money"), activity::str(g, "src") + ".png");
                               // The price is per piece and the row shows the whole lot: price 5
                               // and num 3 give 15, followed by the text of `type`.
                               const double total = activity::num(g, "price") * activity::num(g, "num");
                               shop::setText(shop::child(live, "txt_money"), activity::str(Json(total)) + activity::str(g, "type"));
                           });
            shop::onTap(shop::child(row, "btn_buy"), [belong, index] {
                // The good is named by its place in the list alone, so the rows must keep the
                // order of the record's `goods`.
                items::sendScript("newgui.PanelMiniShop.onPanelData", {{"cmd", "reqBuy"}, {"belong", belong}, {"index", index}});
            });
        });
    }
};
CLIENT_REGISTER_PANEL(Panel_minishop)

class Panel_fmshop : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_fmshop.csb"); }

    void onUpdate(const PanelEvent& e) override {
        if (!e.data.is_array()) {
            platform::log("Panel_fmshop: an opening record that is no list, ignored");
            return;
        }
        auto* list = listOf(*this, "list_shop");
        if (!list) return;
        // Each row gets a copy of this watch and passes it on as the purchase's owner, which lets
        // shop::buy drop a dialog answered after the panel is gone.
        util::LifeToken::Watch life = life_.watch();
        Com_listView::create(list, e.data, activity::allAtOnce(), [life](Widget* row, const Json& g, int, Com_listView&) { drawRow(row, g, life); });
    }

private:
    // Static, so that no row or handler holds a pointer to the panel; what they need comes from
    // the record and the watch.
    static void drawRow(Widget* row, const Json& g, util::LifeToken::Watch life) {
        if (!row || !g.is_object()) return;
        const std::string item = activity::str(g, "item");
        Com_item* cell = shop::showGood(shop::child(row, "img_item"), g.value("item", Json()), g.value("num", Json()), {});
        shop::setText(shop::child(row, "txt_name"), item);
        showPicture(shop::child(row, "img_money"), "img_vcoin.png");
        shop::setText(shop::child(row, "txt_money"), activity::str(g, "need") + "元宝");
        const int limit = shop::intOf(g, "limit"), bought = shop::intOf(g, "hasbuy");
        shop::showLimit(row, bought, limit);
        const double need = activity::num(g, "need");
        // Kept as raw Json and sent back unchanged, whatever type the server used for it.
        const Json ind = g.value("ind", Json());
        Widget* buy = shop::child(row, "btn_buy");
        engine::NodeRef buyRef(buy);
        shop::Purchase p;
        p.rule = &shop::kFmShop;
        // In order: balance, price, limit, bought. Limit comes before bought here, while showLimit
        // takes them the other way round; both are ints, so a swap would still compile.
        p.offer = {double(shop::ownVcoin()), need, limit, bought, {}};
        p.click = false;
        p.message = "购买" + item;
        p.send = [ind, buyRef](int n) {
            items::sendScript("npc.fmshop.onPanelData", {{"cmd", "buy"}, {"index", ind}, {"num", n}, {"src", "Panel_fmshop"}});
            // The dialog may be confirmed after the row was removed, hence the lock before the
            // button is used.
            if (auto b = buyRef.lock()) MyUtil::delayEnabled(b.get(), 0.3, true);
        };
        // No condition of its own: after a confirmed count the icon flies if flyWithRoom finds a
        // free bag cell.
        p.flies = [] { return true; };
        p.icon = engine::NodeRef(cell);
        p.owner = life;
        // `mutable` lets the handler change its own copy of the purchase on each tap.
        shop::onTap(buy, [p]() mutable {
            // The yuanbao may have changed since the row was drawn: drawn at 100 with 40 spent
            // elsewhere, the tap checks against 60. Limit and bought stay as drawn.
            p.offer.balance = double(shop::ownVcoin());
            shop::buy(p);
        });
    }

    // Ends with the panel, which expires the watches held by rows and open dialogs.
    util::LifeToken life_;
};
CLIENT_REGISTER_PANEL(Panel_fmshop)
