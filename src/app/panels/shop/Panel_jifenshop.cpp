// The points shop (tab 1: recycling and boss points, tab 2: war points) and the royal-city shop
// entrance that opens it on tab 2.
#include <memory>
#include <optional>
#include <string>

#include "app/core/Const.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/core/records/ItemDef.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/shop/ShopKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_tab.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

namespace {

constexpr const char* kScript = "newgui.PanelJifenShop.onPanelData";
constexpr const char* kCache = "Panel_jifenshop";

Widget* rootOf(const Panel& p) { return dynamic_cast<Widget*>(p.getWidget()); }

void closePanel(const std::string& name) {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->layers().close(name);
}

// Null data opens the panel without an event of its own; any other value is wrapped in a
// PanelEvent. Without a current framework nothing happens.
void openPanel(const std::string& name, Json data = nullptr) {
    FrameworkModule* fw = FrameworkModule::current();
    if (!fw) return;
    if (data.is_null())
        fw->layers().open(name);
    else
        fw->layers().open(name, PanelEvent(std::move(data)));
}

}  // namespace

// Both tabs share one grid. Choosing a tab only sends a request; the list changes when the
// matching reply reaches handlePanelData, which passes it to draw with the points balance. The tab
// 1 list is also kept in the framework's buffers, so the next opening has goods to show before its
// reply comes.
class Panel_jifenshop : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        auto w = LayerManager::LoadWidget("uilayout/UI_jifenshop.csb");
        if (auto* root = dynamic_cast<Widget*>(w.get()))
            if (Widget* model = kit::find(root, panelName(), "item_model")) model->setVisible(false);
        return w;
    }

    void onOpen(const PanelEvent& e) override {
        int tab = 1;
        // Only a whole number is taken as the tab; a missing value or a text leaves tab 1
        // selected.
        if (e.has("tab") && e.data["tab"].is_number_integer()) tab = e.data["tab"].get<int>();
        // Built before the tabs and the cached list, since both lead to a draw into this grid.
        grid_.build(control("page_item"), control("item_model"), control("txt_page"), 3, 2);
        link("txt_get1", [this] {
            // From VIP level 2 the recycling panel opens directly. At level 1 or 0 the player gets
            // a notice and a "go" request naming the recycling NPC is sent instead. This panel
            // closes in both cases.
            if (items::roleAttr(Const::net_vip) >= 2) {
                openPanel("Panel_recycle");
            } else {
                items::notice("Vip2开启装备随身回收");
                items::sendScript("posnpc.onPanelData", {{"cmd", "go"}, {"npc_name", "回收员"}});
            }
            closePanel(panelName());
        });
        link("txt_get2", [this] {
            openPanel("Panel_boss");
            closePanel(panelName());
        });
        tabs_ = std::make_unique<Com_tab>(
            control("box_tabs"),
            [](int index, Widget*) {
                // Each tab has its own request: index 1 asks for the base list, index 2 for the
                // war list. Nothing is redrawn here.
                if (index == 1) items::sendScript(kScript, {{"actionid", "reqBaseInfo"}});
                if (index == 2) items::sendScript(kScript, {{"actionid", "reqWarInfo"}});
                return true;
            },
            tab);
        // The goods of the last tab-1 list show at once; their buttons wait for the real reply.
        if (FrameworkModule* fw = FrameworkModule::current())
            if (auto cached = fw->buffers().getData(kCache); cached && cached->is_array()) draw(1, *cached, std::nullopt);
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) {
            platform::log("{}: a push that is no record, dropped", name());
            return;
        }
        const std::string action = activity::str(d, "actionid");
        // The reply's action decides which list is drawn, not the tab selected at the moment:
        // "resBaseInfo" gives 1, "resWarInfo" gives 2, and any other action gives 0 and is ignored
        // without a log line.
        const int tab = action == "resBaseInfo" ? 1 : action == "resWarInfo" ? 2 : 0;
        if (tab == 0) return;
        if (!d.contains("result") || !d["result"].is_array()) {
            platform::log("{}: \"{}\" without its list, dropped", name(), action);
            return;
        }
        // A reply always passes a balance, which is what lets drawCell bind the buy buttons; the
        // cached list passes none.
        draw(tab, d["result"], activity::num(d, "jifen"));
    }

private:
    Widget* control(const std::string& n) const { return kit::find(rootOf(*this), n); }

    // Makes a label act as a link. It is made touchable first so that it can receive the click,
    // and a label the layout lacks is skipped.
    void link(const std::string& label, std::function<void()> action) {
        Widget* w = control(label);
        if (!w) return;
        w->setTouchEnabled(true);
        w->addClickEventListener([action = std::move(action)](Widget*) { action(); });
    }

    // A list of a tab; without a balance (the cached list) the buy buttons stay unbound.
    void draw(int tab, const Json& goods, std::optional<double> balance) {
        if (tab == 1) {
            // Only the goods are stored, not the balance, so a list drawn from the cache has no
            // points to buy with. Drawing the cached list stores the same goods again.
            if (FrameworkModule* fw = FrameworkModule::current()) fw->buffers().setData(kCache, goods);
        }
        // The two groups of labels exclude each other: tab 1 shows these five and hides the two
        // below, tab 2 does the reverse.
        for (const char* n : {"txt_zb_jf", "txt_zb_desp", "txt_get0", "txt_get1", "txt_get2"})
            if (Widget* w = control(n)) w->setVisible(tab == 1);
        for (const char* n : {"txt_gc_jf", "txt_gc_desp"})
            if (Widget* w = control(n)) w->setVisible(tab == 2);
        // The choice compares the tab drawn before with the new one, so lastDrawnTab_ may change
        // only after this line. It is empty at the first draw.
        const bool toFirst = pay::jumpsToFirstPage(lastDrawnTab_, tab);
        lastDrawnTab_ = tab;
        grid_.show(goods, [this, tab, balance](Widget* cell, const Json& good, int position) { drawCell(cell, good, position, tab, balance); },
                   toFirst);
        // Without a balance the points label reads 0 until the real reply arrives.
        shop::setText(control("txt_jifen"), activity::str(Json(balance.value_or(0))));
    }

    void drawCell(Widget* cell, const Json& good, int position, int tab, std::optional<double> balance) {
        if (!cell) return;
        Widget* buy = shop::child(cell, "btn_buy");
        // Any earlier tap action is removed first, so a cell still waiting for its definition
        // cannot buy the good it showed before.
        shop::onTap(buy, nullptr);
        shop::showLimit(cell, 0, 0);
        engine::NodeRef cellRef(cell);
        shop::showGood(shop::child(cell, "img_item"), good.value("good", Json()), Json(),
                       [cellRef, good, position, tab, balance](Com_item& item, const ItemDef& def) {
                           auto* live = dynamic_cast<Widget*>(cellRef.lock().get());
                           if (!live) return;
                           shop::showName(shop::child(live, "txt_name"), def);
                           shop::setText(shop::child(live, "txt_money"), activity::str(good, "price") + "积分");
                           const int limit = shop::intOf(good, "limit"), used = shop::intOf(good, "used");
                           shop::showLimit(live, used, limit, tab == 1);
                           if (!balance) return;
                           shop::Purchase p;
                           p.rule = tab == 1 ? &shop::kJifenBase : &shop::kJifenWar;
                           // Balance, price, limit and used count are those of the push that drew
                           // this cell. The tap works on this copy, so newer numbers count only
                           // after the next draw.
                           p.offer = {*balance, activity::num(good, "price"), limit, used, {}};
                           p.message = "购买" + def.mName;
                           const std::string request = tab == 1 ? "reqBuy" : "reqBuyWar";
                           // The chosen count is filled in when the purchase is sent: position 3
                           // with a count of 2 on the war tab sends "reqBuyWar" with index 3 and
                           // num 2.
                           p.send = [request, position](int n) {
                               items::sendScript(kScript, {{"actionid", request}, {"index", position}, {"num", n}});
                           };
                           p.flies = [] { return true; };
                           p.icon = engine::NodeRef(&item);
                           // The tap keeps the whole purchase by value, as the local one ends with
                           // this callback.
                           shop::onTap(shop::child(live, "btn_buy"), [p] { shop::buy(p); });
                       });
    }

    shop::GoodsGrid grid_;
    std::unique_ptr<Com_tab> tabs_;
    std::optional<int> lastDrawnTab_;
};
CLIENT_REGISTER_PANEL(Panel_jifenshop)

// Opened by the server: its button opens the points shop on its war tab.
class Panel_wcshop : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_wcshop.csb"); }

    void onOpen(const PanelEvent&) override {
        if (Widget* in = kit::find(rootOf(*this), "btn_in"))
            in->addClickEventListener([this](Widget*) {
                // This panel's name is read before it closes, and the next call uses literals
                // only, so nothing of the panel is needed after the close. The whole number 2
                // passes the tab check in Panel_jifenshop.
                closePanel(panelName());
                openPanel("Panel_jifenshop", {{"tab", 2}});
            });
    }
};
CLIENT_REGISTER_PANEL(Panel_wcshop)
