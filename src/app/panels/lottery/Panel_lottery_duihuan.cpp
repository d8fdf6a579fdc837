// The treasure hunt's exchange: goods bought with treasure-hunt points by type; a good that also
// takes an item asks for the position of one held in the bag, else worn.
#include <optional>
#include <string>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace lottery {

// Goes from name to definition and then compares type ids. An unknown name ends the search early,
// because both later lookups need the id. Among worn items the first match in the order of
// Const::bodyPoses wins. An empty result means that nothing suitable is held.
std::optional<int> exchangePosition(const screen::NetViews& net, const std::string& itemName) {
    const ItemDef* def = net.items().getItemDefByName(itemName);
    if (!def) return std::nullopt;
    if (auto pos = net.items().getNetItemById(def->mTypeID)) return pos;
    for (int pos : Const::bodyPoses)
        if (const NetItem* it = net.items().getNetItem(pos); it && it->mTypeID == def->mTypeID) return pos;
    return std::nullopt;
}

}  // namespace lottery

class Panel_lottery_duihuan : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        auto w = LayerManager::LoadWidget("uilayout/UI_lottery_duihuan.csb");
        // item_model is the template that drawGoods hands to the page view, so it must not show as
        // a good of its own.
        if (Widget* m = w ? lottery::find(w.get(), "item_model") : nullptr) m->setVisible(false);
        return w;
    }

    // Only the types are requested here. Their reply draws the type buttons, and tapping one of
    // these requests its goods.
    void onOpen(const PanelEvent&) override {
        send("getDuihuanTypes");
        if (Widget* b = ctl("btn_duihuan")) b->addClickEventListener([this](Widget* w) { exchange(w); });
    }

    // Routes replies by cmd. One whose expected field is missing or not an array is ignored, and
    // the screen keeps what it shows.
    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = activity::str(d, "cmd");
        if (cmd == "getDuihuanTypes" && d.contains("types") && d["types"].is_array()) drawTypes(d["types"]);
        else if (cmd == "getDuihuanItems" && d.contains("items") && d["items"].is_array()) drawGoods(d["items"]);
        else if (cmd == "getMoney" && d.contains("jifen")) {
            if (Widget* box = ctl("box_jifen")) lottery::setText(box, "txt_num", activity::str(d, "jifen"));
        }
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    void send(const std::string& cmd, Json fields = Json::object()) const {
        lottery::send("Panel_lottery_duihuan", cmd, std::move(fields));
    }

    void drawTypes(const Json& types) {
        auto* list = ctl<ListView>("list_btn");
        if (!list) return;
        auto grid = Com_listView::create(list, types, activity::allAtOnce(), [this](Widget* cell, const Json& t, int i, Com_listView&) {
            lottery::setText(cell, activity::str(t));
            // i counts from 1, and the same number serves as the highlighted button and as the
            // type sent to the server.
            cell->addClickEventListener([this, i](Widget* w) {
                selectType(i);
                send("getDuihuanItems", {{"mType", i}});
                kit::playClickSound();
                MyUtil::delayEnabled(w, 0.3, true);
            });
        });
        list->refreshView();
        // Marks the first type once its button exists. selectType itself sends nothing; the
        // request for goods belongs to the tap listener.
        if (grid) selectType(1);
    }

    // Records the type for exchange() before looking for the buttons, so the value holds even if
    // the list is not there. With i = 2 the button at cells[1] is highlighted and the others
    // return to normal.
    void selectType(int i) {
        type_ = i;
        auto grid = Com_listView::getWidget(ctl("list_btn"));
        if (!grid) return;
        const auto cells = grid->getItems();
        for (size_t k = 0; k < cells.size(); ++k)
            if (auto* b = dynamic_cast<Button*>(cells[k])) b->setBrightStyle((int(k) + 1 == i) ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    }

    void drawGoods(const Json& goods) {
        // Kept because exchange() later reads the chosen good from it.
        goods_ = goods;
        // The selection is a position in the previous list. Kept across a change of type, number 5
        // would silently mean another good.
        selected_.reset();
        auto* pv = ctl<PageView>("page_item");
        if (!pv) return;
        Com_pageView::Options o;
        // The template is needed only the first time; once the page view has its Com_pageView,
        // later lists go without it.
        if (!Com_pageView::getWidget(pv))
            if (Widget* m = ctl("item_model")) o.itemModel = std::static_pointer_cast<Widget>(m->self());
        o.repeatX = 4;
        o.repeatY = 2;
        o.noBackToFront = true;
        // The first callback fills a cell and the second updates the page label, whose total can
        // change with the new list.
        auto g = Com_pageView::create(
            pv, goods, o, [this](Widget* cell, const Json& good, int i, Com_pageView&) { drawGood(cell, good, i); },
            [this](Com_pageView&) { showPage(); });
        // drawGoods runs for each list of goods, but the listeners must be added once, or a tap
        // would play its sound several times.
        if (g && !pageListener_) {
            pageListener_ = true;
            g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showPage(); });
            g->addSelectListener(
                [this](Widget*, const Json&, int i) {
                    selected_ = i;
                    kit::playClickSound();
                },
                {});
        }
    }

    void drawGood(Widget* cell, const Json& good, int) {
        // The template was hidden in init, so a cell made from it has to be shown explicitly.
        cell->setVisible(true);
        cell->setTouchEnabled(true);
        if (!good.is_object()) return;
        Widget* name = lottery::find(cell, "txt_name");
        if (Com_itemById* item = lottery::cellOn(lottery::find(cell, "img_item"), good.value("name", Json()))) {
            if (good.contains("num")) item->setNum(good["num"]);
            // The name label is reached through a NodeRef because the callback may run when the
            // label no longer exists; the lock then yields null and the text is left alone.
            engine::NodeRef ref(name);
            item->setID(good.value("name", Json()), [ref](Com_item&, const ItemDef& def) {
                if (auto* t = dynamic_cast<Text*>(ref.lock().get())) {
                    t->setString(def.mName);
                    t->setTextColor(game::getColor(uint32_t(def.mColor)));
                }
            });
        }
        Widget* need = lottery::find(cell, "img_need");
        const Json nd = good.value("ndItem", Json());
        const bool hasNeed = nd.is_array() && nd.size() >= 2;
        // Set in both directions, so a cell that showed a needed item before does not keep it for
        // a good paid in points alone.
        if (need) need->setVisible(hasNeed);
        if (hasNeed) {
            // The needed item is a small picture of the cell: a tap on it selects the good.
            if (Com_itemById* n = lottery::cellOn(need, nd[0])) {
                n->setNum(nd[1]);
                n->setScale(0.5f);
                n->set_touch_enabled(false);
            }
            lottery::setText(cell, "txt_num", "+ " + activity::str(good, "jifen") + "积分");
        } else {
            lottery::setText(cell, "txt_num", activity::str(good, "jifen") + "积分");
        }
    }

    // Called after a list is drawn and on each page change. A total that is not known counts as
    // one page.
    void showPage() {
        auto g = Com_pageView::getWidget(ctl("page_item"));
        if (g) lottery::setText(ctl("txt_page"), items::pageText(g->getCurrentPageIndex(), g->getTotalPage().value_or(1)));
    }

    void exchange(Widget* button) {
        // The selection counts from 1: number 3 reads goods_[2]. The conversion to size_t also
        // rejects 0, which would wrap to a huge value and fail the size test.
        if (!selected_ || size_t(*selected_ - 1) >= goods_.size()) {
            activity::notice("请先选择需要兑换的物品");
        } else {
            const Json& good = goods_[size_t(*selected_ - 1)];
            Json req{{"mType", type_}, {"itemName", good.value("name", Json())}};
            // ndItem decides the form of the request. Without it the type and name are enough;
            // with it the request also carries mPos, the place of the item to give up.
            const Json nd = good.value("ndItem", Json());
            if (nd.is_array() && !nd.empty()) {
                const std::string need = activity::str(nd[0]);
                auto n = ctx().net();
                // Without a network client there is no position either, and the player gets the
                // same notice as when the item is not held.
                const auto pos = n ? lottery::exchangePosition(*n, need) : std::nullopt;
                if (pos) {
                    req["mPos"] = *pos;
                    send("duihuanItem", req);
                } else {
                    activity::notice("兑换需要1件 " + need);
                }
            } else {
                send("duihuanItem", req);
            }
        }
        // Reached on each path, so a refused exchange also clicks and pauses the button.
        kit::playClickSound();
        MyUtil::delayEnabled(button, 0.3, true);
    }

    Json goods_ = Json::array();
    // Position of the chosen good, from 1; empty until a good is tapped and again after each new
    // list.
    std::optional<int> selected_;
    // Starts at the type that drawTypes marks first, so the highlight and the request agree before
    // any tap.
    int type_ = 1;
    bool pageListener_ = false;
};

CLIENT_REGISTER_PANEL(Panel_lottery_duihuan)
