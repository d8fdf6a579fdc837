// The exchange pages: a monster-dropped event item for a gift, complete sets of characters for
// their rewards, and a counted currency for goods and a title.
#include <string>
#include <vector>

#include "app/core/records/NetItem.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

using namespace activity;

// Draws three exchange pages, each of which turns event data into the title, look and tap of its
// buttons. The first searches the bag for a fitting item and sends its position, the second gives
// each set of characters a row with its own claim button, and the third compares one held amount
// with the price of goods and of a title. Requests count sets and goods from 1 while the JSON
// arrays count from 0. Captured positions and indices belong to one draw, so every update prepares
// the taps again.
class Birthday : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_birthdh"; }

    void draw(const Json& d) override {
        showRules(d);
        fillRewards(list("list_award"), listOf(d, "items"), {false});
        int found = -1;
        // Any other value skips the search. The position then stays -1, which leads to the same
        // dimmed button as a bag without a match.
        if (num(d, "haslq") == 0)
            if (auto net = ctx().net()) {
                // The range grows with the added slots: with 10 of them, positions 0 to 89 are
                // searched.
                const int end = 80 + net->items()->mBagSlotAdd;
                // The test on found ends the loop at the first match, so the lowest fitting
                // position is sent. Positions without an item are passed over.
                for (int pos = 0; pos < end && found < 0; ++pos)
                    if (const NetItem* it = net->items().getNetItem(pos))
                        if (birthItemCounts(*it, d.value("needid", Json()), num(d, "startDate"), num(d, "endDate"))) found = pos;
            }
        ButtonDraw b;
        b.title = btn("btn_get") ? btn("btn_get")->getTitleText() : std::string();
        b.lock = 0;
        if (found >= 0) {
            // The position is captured by value and describes the bag as it was at this draw.
            b.onTap = [this, found](Widget*) { send({{"cmd", "getLibao"}, {"pos", found}}); };
        } else {
            b.look = Look::Dimmed;
            b.onTap = [](Widget*) { openScreen("Panel_boss"); };
        }
        drawButton(btn("btn_get"), b);
    }
};

class Characters : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_jizi"; }

    void onOpen(const PanelEvent& event) override {
        emptyRows(list("list_lianxu"), 3);
        EventPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showRules(d);
        Json rows = Json::array();
        int i = 0;
        // The index travels with its set because the tap needs it later. It is raised before use,
        // so the third set carries 3.
        for (const Json& set : listOf(d, "list")) rows.push_back({{"index", ++i}, {"set", set}});
        if (ListView* l = list("list_lianxu")) {
            auto grid = Com_listView::create(l, rows, allAtOnce(), [this](Widget* row, const Json& e, int, Com_listView&) {
                drawSet(row, e["set"], e.value("index", 1));
            });
            l->refreshView();
            // The grid can be null, hence the test; selection waits until the view has been
            // refreshed.
            if (grid) grid->setSelected(1, true);
        }
    }

private:
    void drawSet(Widget* row, const Json& set, int index) {
        // A set that is not an object is treated as having no characters, and the row is still
        // drawn.
        const Json zis = set.is_object() ? listOf(set, "zis") : Json::array();
        auto* chars = kit::find<ListView>(row, "list_zi");
        const std::vector<Com_item*> shown = fillRewards(chars, zis, {false});
        // Icons and entries are paired by position, and both lengths are checked because the two
        // lists need not be equally long. A character with no count gets style 1.
        for (size_t k = 0; k < shown.size() && k < zis.size(); ++k) {
            shown[k]->clearBg();
            shown[k]->setBrightStyle(num(zis[k], "num") > 0 ? 0 : 1);
        }
        auto* awards = kit::find<ListView>(row, "list_award");
        // The tap goes through heldCells and liveCells rather than keeping bare icon pointers,
        // since a redraw may have replaced the icons by then.
        const auto cells = heldCells(fillRewards(awards, set.is_object() ? listOf(set, "awards") : Json::array(), {false}));
        ButtonDraw b;
        b.title = button(row, "btn_get") ? button(row, "btn_get")->getTitleText() : std::string();
        if (setComplete(zis)) {
            b.lock = 0.8;
            b.onTap = [this, index, cells](Widget*) {
                send({{"cmd", "duihuan"}, {"index", index}});
                kit::playClickSound();
                auto net = ctx().net();
                // This governs the flying icons alone, as the request has already gone out. Four
                // free places let them fly, three do not.
                if (net && net->items().getLeftBagNum() > 3) fly(liveCells(cells));
            };
        } else {
            // An incomplete set gets no handler at all.
            b.look = Look::Disabled;
        }
        drawButton(button(row, "btn_get"), b);
    }
};

class Title : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_newtitle"; }

    void draw(const Json& d) override {
        showRules(d);
        setText("txt_leiji_num", str(d, "hasjs") + "只");
        const double has = num(d, "hasjs");
        const Json goods = listOf(d, "goods");
        // The result holds positions in goods, counted from 1, of the entries to show. If it is 1
        // and 3, the second slot draws goods[2] and its request carries index 3, not 2.
        const std::vector<int> shown = shownGoods(goods, roleGender());
        for (size_t k = 1; k <= shown.size(); ++k) {
            const std::string n = std::to_string(k);
            Widget* slot = control("img_item" + n);
            if (!slot) break;  // slots past the layout's are not drawn
            const int at = shown[k - 1];
            const Json& g = goods[size_t(at - 1)];
            // Removes the icon of an earlier draw, as the slot may now show different goods.
            slot->removeAllChildren();
            MyUtil::showItem(slot, g.value("item", Json()));
            setText("txt_need" + n, "需求花灯*" + str(g, "neednum"));
            exchange(btn("btn_buy" + n), "兑 换", num(g, "hasbuy") == 0, has >= num(g, "neednum"),
                     Json{{"cmd", "reqBuy"}, {"index", at}});
        }
        if (auto* img = control<ImageView>("img_title")) {
            img->loadTexture("title/" + str(d, "title"));
        }
        setText("txt_title_need", "需求花灯*" + str(d, "titleNeed"));
        // The title follows the same rules as the goods, with its own price and flag and no index
        // in the request.
        exchange(btn("btn_buy_title"), "兑换称号", num(d, "buyTitle") == 0, has >= num(d, "titleNeed"), Json{{"cmd", "reqBuyTitle"}});
    }

private:
    // Here open decides whether there is a tap, and affordable changes just the look: an open but
    // unaffordable entry is dimmed and still sends its request. A closed one shows the exchanged
    // caption and has no handler.
    void exchange(Button* b, const std::string& title, bool open, bool affordable, Json request) {
        ButtonDraw draw;
        draw.lock = 0;
        if (open) {
            draw.title = title;
            draw.look = affordable ? Look::Bright : Look::Dimmed;
            draw.onTap = [this, request](Widget*) {
                kit::playClickSound();
                send(request);
            };
        } else {
            draw.title = "已兑换";
            draw.look = Look::Dimmed;
        }
        drawButton(b, draw);
    }
};

}  // namespace
}  // namespace event

class Panel_module_birthdh : public event::Birthday {};
CLIENT_REGISTER_PANEL(Panel_module_birthdh)
class Panel_module_jizi : public event::Characters {};
CLIENT_REGISTER_PANEL(Panel_module_jizi)
class Panel_module_newtitle : public event::Title {};
CLIENT_REGISTER_PANEL(Panel_module_newtitle)
