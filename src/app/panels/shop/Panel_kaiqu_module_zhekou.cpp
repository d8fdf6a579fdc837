// The refreshable discount list of the hub: rows bought with one tap, a refresh button and the
// countdown to the next refresh.
#include <string>

#include "app/manager/LayerManager.h"
#include "app/core/records/ItemDef.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/shop/ShopKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Timer.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

// Taps only send requests; what the list shows changes with the next "onOpen" push, which redraws
// the texts, the countdown and the rows together. When the countdown ends the panel sends "onOpen"
// again, so the reply can start the next round.
class Panel_kaiqu_module_zhekou : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_kaiqu_module_zhekou.csb"); }

    void onOpen(const PanelEvent&) override {
        // Hidden until a push tells how much time is left, so the layout's own text is not taken
        // for a countdown.
        if (auto* fresh = control("txt_fresh")) fresh->setVisible(false);
        Widget* refresh = control("btn_fresh");
        engine::NodeRef ref(refresh);
        shop::onTap(refresh, [this, ref] {
            send({{"cmd", "freshZheKou"}});
            // The button is held weakly because the listener is stored on that same button. The
            // 0.3 delay is there to space out quick taps.
            if (auto b = ref.lock()) MyUtil::delayEnabled(b.get(), 0.3, true);
        });
        send({{"cmd", "onOpen"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || activity::str(d, "cmd") != "onOpen" || !d.contains("data")) return;
        if (!d["data"].is_object()) {
            // Null data is an accepted empty answer and leaves the list as it is; only data of
            // another type is logged.
            if (!d["data"].is_null()) platform::log("{}: \"onOpen\" data that is no record, dropped", name());
            return;
        }
        draw(d["data"]);
    }

private:
    static constexpr const char* kScript = "activity.ModuleZhekou.onPanelData";

    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }

    void send(Json request) const {
        request["src"] = name();
        activity::send(kScript, request);
    }

    void draw(const Json& d) {
        shop::setText(control("txt_time"), activity::endDateText(d.value("endTime", Json())));
        // Without a set `freshNeed` the label keeps the text it had.
        if (activity::isSet(d, "freshNeed")) shop::setText(control("txt_desp"), "（需" + activity::str(d, "freshNeed") + "）");
        // Runs before the list is looked up, so the countdown works even if the layout has no
        // "list_zhekou" and draw returns early.
        showCountdown(shop::refreshLeft(d));
        // Missing or malformed items become an empty array, so the list is created anew without
        // rows instead of keeping the old ones.
        const Json rows = d.contains("items") && d["items"].is_array() ? d["items"] : Json::array();
        const Json limits = d.value("buyLimits", Json());
        auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_zhekou");
        if (!list) return;
        Com_listView::create(list, rows, activity::allAtOnce(),
                             [this, limits](Widget* row, const Json& e, int index, Com_listView&) { drawRow(row, e, index, limits); });
    }

    void showCountdown(std::optional<double> left) {
        auto* label = kit::find<engine::ui::Text>(getWidget(), "txt_fresh");
        if (!label) return;
        // Every push comes through here, so actions left on the label by an earlier countdown are
        // stopped before a new one starts; otherwise two could run on one label.
        label->stopAllActions();
        // No value hides the label, while a value of 0 still counts as a time and is shown.
        label->setVisible(left.has_value());
        if (!left) return;
        MyUtil::showCountDown(label, *left, [](double s) { return util::formatTimer(s, 2); },
                              [this] { send({{"cmd", "onOpen"}}); });
    }

    // The own money of a row's currency.
    static double moneyOf(const std::string& mType) {
        // The codes are compared as sent, not as the names shown to the player. An unknown code
        // counts as no money, which covers only a price of 0 or less.
        if (mType == "vcoin") return double(shop::ownVcoin());
        if (mType == "bcoin") return double(shop::ownVcoinBind());
        if (mType == "gold") return double(shop::ownGold());
        return 0;
    }

    void drawRow(Widget* row, const Json& e, int index, const Json& limits) {
        const std::string currency = shop::currencyName(activity::str(e, "mType"));
        shop::setText(shop::child(row, "txt_price"), "原价: " + activity::str(e, "price") + currency);
        shop::strike(kit::find<engine::ui::Text>(row, "txt_price"));
        shop::setText(shop::child(row, "txt_zhekou"), "折扣: " + activity::str(e, "zhe") + "折");
        shop::setText(shop::child(row, "txt_zheprice"), "现价: " + activity::str(e, "zhePrice") + currency);
        engine::NodeRef nameRef(shop::child(row, "txt_name"));
        // The item widget is returned at once and serves as the icon for the flight; the name is
        // filled in later, if its label still exists.
        Com_item* item = shop::showGood(shop::child(row, "img_itembg"), e.value("name", Json()), e.value("num", Json()),
                                        [nameRef](Com_item&, const ItemDef& def) {
                                            if (auto n = nameRef.lock()) shop::showName(dynamic_cast<Widget*>(n.get()), def);
                                        });
        const std::optional<int> bought = shop::boughtOf(limits, index);
        // A row without a bought count is open to buy. With a limit of 3, a count of 2 still
        // allows it and a count of 3 does not.
        const bool canBuy = !bought || *bought < shop::intOf(e, "limitBuy");
        const double price = activity::num(e, "zhePrice");
        const std::string mType = activity::str(e, "mType");
        engine::NodeRef icon(item);
        Widget* buy = shop::child(row, "btn_buy");
        engine::NodeRef buyRef(buy);
        shop::onTap(buy, [this, index, canBuy, price, mType, icon, buyRef] {
            // The request goes out whatever the limit and the money say; those two decide only
            // whether the icon flies to the bag.
            send({{"cmd", "buyZheKou"}, {"subInd", index}});
            if (auto b = buyRef.lock()) MyUtil::delayEnabled(b.get(), 0.3, true);
            auto* cell = dynamic_cast<Com_item*>(icon.lock().get());
            // The limit is the one known when the row was drawn, but the money is read at the tap:
            // holding 100 against a price of 80 lets the icon fly.
            if (cell && canBuy && moneyOf(mType) >= price) MyUtil::flyItemsToBag({cell});
        });
    }
};
CLIENT_REGISTER_PANEL(Panel_kaiqu_module_zhekou)
