// The screens the server opens after a draw and for the wish: the draw result with draw-again,
// the wish-bottle choice and the wish pool.
#include <string>
#include <vector>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/panels/lottery/LotteryRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace {

// An item cell of a list shows its item (by name) and count.
Com_itemById* showItem(Widget* cell, const Json& item, const Json& count = Json()) {
    // Returns null for a cell that does not hold a Com_itemById, and callers then leave the cell
    // as it is.
    Com_itemById* c = dynamic_cast<Com_itemById*>(asItemCell(cell));
    if (!c) return nullptr;
    // A cell that already shows this name is not set again, so a redraw with the same items does
    // not reload them. A value that is not a string is passed on each time.
    if (!(item.is_string() && c->getItemName() == item.get<std::string>())) c->setID(item);
    // A null count means that the caller has none, and the number on the cell is not touched.
    if (!count.is_null()) c->setNum(count);
    return c;
}

}  // namespace

class Panel_lottery_item : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_lottery_item.csb"); }

    void onOpen(const PanelEvent& e) override {
        if (Widget* b = ctl("btn_ok")) b->addClickEventListener([this](Widget*) { close(); });
        if (Widget* b = ctl("btn_again"))
            b->addClickEventListener([this](Widget* w) {
                // The request is addressed to Panel_lottery, not to this panel. mType_ is read at
                // the tap, so after an update it repeats the latest draw.
                lottery::send("Panel_lottery", "lottery", {{"mType", mType_}});
                MyUtil::delayEnabled(w, 0.7);
                // Closing comes last, because the button handled above belongs to the panel being
                // closed.
                close();
            });
        draw(e.data);
    }
    // Another result for a panel that is already open takes the same path as the first, replacing
    // the cells and the type to repeat.
    void onUpdate(const PanelEvent& e) override { draw(e.data); }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    void close() {
        if (manager()) manager()->close(panelName());
    }

    void draw(const Json& r) {
        if (!r.is_object()) return;
        // Kept as the JSON value received and sent back unchanged by the again button; 1 stands in
        // when the result has no mType.
        mType_ = r.value("mType", Json(1));
        lottery::setText(ctl("btn_again"), "再来" + activity::str(r, "times") + "次");
        auto* list = ctl<ListView>("list_items");
        if (!list) return;
        const Json shown = r.value("showItems", Json::array());
        lottery::fillCells(list, shown, 5, [](Widget* cell, const Json& e, int i, Com_listView&) {
            // Hidden until its turn below, so the items appear one after another.
            cell->setVisible(false);
            Json name = e.is_object() ? e.value("name", Json()) : Json();
            // The cell can be gone by the time its delay ends, so the delayed call holds a NodeRef
            // and checks it instead of keeping a raw pointer.
            engine::NodeRef ref(cell);
            // The delay grows with the cell's number: cell 1 appears after 0.05 s and cell 10
            // after 0.5 s.
            cell->scheduleOnce([ref, name] {
                Widget* w = dynamic_cast<Widget*>(ref.lock().get());
                if (!w) return;
                w->setVisible(true);
                Widget* nameLabel = kit::find(w, "txt_name", kit::Need::Optional);
                // The label is created when the cell has none and given the name searched for
                // above, so a later fill of the same cell finds it instead of stacking a second
                // one.
                if (!nameLabel) {
                    auto made = Text::create();
                    made->setName("txt_name");
                    made->setFontSize(16);
                    made->setPosition({w->getContentSize().width / 2, -8});
                    w->addChild(made, 5);
                    nameLabel = made.get();
                }
                // A second reference for the item callback, which may run later than this one and
                // must not rely on the label still being there.
                engine::NodeRef label(nameLabel);
                if (Com_itemById* c = dynamic_cast<Com_itemById*>(asItemCell(w)))
                    c->setID(name, [label](Com_item&, const ItemDef& def) {
                        if (auto* t = dynamic_cast<Text*>(label.lock().get())) {
                            t->setString(def.mName);
                            t->setTextColor(game::getColor(uint32_t(def.mColor)));
                        }
                    });
            }, 0.05 * i);
        });
    }

    Json mType_ = 1;
};

class Panel_lottery_xuyuan : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_lottery_xuyuan.csb"); }

    // Asks for the items and leaves the button dull. It works only after the server has reported a
    // choice through handlePanelData.
    void onOpen(const PanelEvent&) override {
        lottery::send("Panel_lottery_xuyuan", "getXuyuanItems");
        if (auto* b = ctl<Button>("btn_ok")) {
            b->setBright(false);
            b->addClickEventListener([this](Widget*) {
                // The dull look alone does not decide whether a tap is handled, so the flag is
                // tested as well.
                if (!chosen_) return;
                if (manager()) manager()->close(panelName());
                // Sent after the close and built without any member, so it does not depend on the
                // panel still being there.
                lottery::send("", "openXuyuan");
            });
        }
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = activity::str(d, "cmd");
        auto* list = ctl<ListView>("list_items");
        if (cmd == "xuyuanItems" && list && d.contains("items") && d["items"].is_array()) {
            lottery::fillCells(list, d["items"], 15, [](Widget* cell, const Json& e, int i, Com_listView&) {
                if (!e.is_array() || e.empty()) return;
                // The count is optional: an entry with the name alone passes null, and showItem
                // leaves the number as it is.
                Com_itemById* c = showItem(cell, e[0], e.size() > 1 ? e[1] : Json());
                if (!c) return;
                c->setTipsType(14);  // "xuyuan"
                // Gives the cell its own number, from 1, for the tips to read.
                c->set_var("tips_xuyuan_pos", i);
            });
        } else if (cmd == "choseXuyuanItem" && list) {
            // mIndex counts from 1, so a value of 3 picks cells[2].
            const int chosen = platform::checkedInt<int>(activity::num(d, "mIndex"));
            auto g = Com_listView::getWidget(list);
            if (!g) return;
            const auto cells = g->getItems();
            for (size_t k = 0; k < cells.size(); ++k) {
                Widget* c = cells[k];
                // Cleared from each cell before the choice is marked. Changing from item 2 to item
                // 5 therefore leaves one effect, on item 5.
                MyUtil::removeBinEffectFrom(c);
                if (int(k) + 1 == chosen) {
                    MyUtil::setGray(c, false);
                    MyUtil::BinEffectOptions o;
                    o.scale = 1.16f;
                    // The effect may come back null, and then there is nothing to colour.
                    if (engine::Node* fx = MyUtil::showBinEffect("900022", c, o)) fx->setColor({0x00, 0xFF, 0xFF});
                } else {
                    // The others are greyed, and the chosen one is explicitly ungreyed above
                    // because an earlier choice may have greyed it.
                    MyUtil::setGray(c, true);
                }
            }
            chosen_ = true;
            if (auto* b = ctl<Button>("btn_ok")) b->setBright(true);
        }
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    // Turns true with the server's choseXuyuanItem reply; nothing in this class sets it back,
    // since a later reply only moves the choice.
    bool chosen_ = false;
};

class Panel_xuyuan : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_xuyuan.csb"); }

    void onOpen(const PanelEvent& e) override {
        if (Widget* b = ctl("btn_ok"))
            b->addClickEventListener([](Widget* w) {
                lottery::send("Panel_xuyuan", "doXuyuan");
                MyUtil::delayEnabled(w, 0.5);
            });
        draw(e.data);
    }
    void onUpdate(const PanelEvent& e) override { draw(e.data); }

    // A refresh carries no item list: it changes the grey marks and the blessing text and leaves
    // the item cells from draw() in place.
    void handlePanelData(const Json& d) override {
        if (!d.is_object() || activity::str(d, "cmd") != "freshXuyuan") return;
        greyCells(d.value("cons", Json::array()));
        drawBlessing(d);
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }

    void draw(const Json& r) {
        if (!r.is_object()) return;
        auto* list = ctl<ListView>("list_items");
        const Json info = r.value("info", Json::array());
        if (list && info.is_array()) {
            // Cells count from 1, so the final entry is the one whose number equals the size: with
            // 15 entries, cell 15 gets the special background and effect.
            const size_t last = info.size();
            lottery::fillCells(list, info, 15, [last](Widget* cell, const Json& e, int i, Com_listView&) {
                if (!e.is_object()) return;
                Com_itemById* c = showItem(cell, e.value("item", Json()), e.value("num", Json()));
                if (!c) return;
                // The list length can change between draws, so a cell that was last before must
                // lose its effect; the else branch below likewise restores the plain background.
                MyUtil::removeBinEffectFrom(c);
                if (size_t(i) == last) {
                    c->setBg("img_itemBg2.png");
                    MyUtil::showBinEffect("900028", c);
                } else {
                    c->setBg("img_itemBg.png");
                }
            });
        }
        // Greying works on the cells of the list's grid, so it has to follow the filling above.
        greyCells(r.value("cons", Json::array()));
        drawBlessing(r);
    }

    // cons runs parallel to the cells: a set flag at position 0 greys the first. Missing entries
    // count as not set, and a cell without a flag is ungreyed, which undoes an earlier round.
    void greyCells(const Json& cons) {
        auto g = Com_listView::getWidget(ctl("list_items"));
        if (!g) return;
        const auto cells = g->getItems();
        // A cell is a layout, which greying leaves alone: its item picture is greyed.
        for (size_t k = 0; k < cells.size(); ++k)
            MyUtil::setGray(kit::find(cells[k], "img_icon"),
                            cons.is_array() && k < cons.size() && lottery::flagSet(cons[k]));
    }

    void drawBlessing(const Json& r) {
        auto* has = ctl<Text>("txt_has");
        auto* need = ctl<Text>("txt_need");
        const double zhufu = activity::num(r, "zhufu"), needed = activity::num(r, "need");
        if (has) {
            has->setString(activity::str(r, "zhufu"));
            // Reaching the needed value exactly is enough for green: 100 of 100 is green, 99 of
            // 100 is red.
            has->setTextColor(zhufu >= needed ? engine::Color3B{0x00, 0xFF, 0x00} : engine::Color3B{0xFF, 0x00, 0x00});
        }
        if (need) {
            need->setString("/" + activity::str(r, "need"));
            // Places the second text at the right edge of the first, which must have its new
            // string by now because the width depends on it. With x = 100, width 40 and anchor 0.5
            // the edge is 100 + 40 * 0.5 = 120.
            if (has) need->setPositionX(has->getPositionX() + has->getContentSize().width * (1 - has->getAnchorPoint().x));
            // With a horizontal anchor of 0 the text starts at that edge instead of being centred
            // on it.
            need->setAnchorPoint({0, need->getAnchorPoint().y});
        }
    }
};

CLIENT_REGISTER_PANEL(Panel_lottery_item)
CLIENT_REGISTER_PANEL(Panel_lottery_xuyuan)
CLIENT_REGISTER_PANEL(Panel_xuyuan)
