// The merged-server event menu and its pages: the drop rate, double experience, the daily gift
// and the treasure-hunt entry. Everything talks to the merged-server script.
#include <set>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/hequ/HequRules.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitSound.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

// A page of the menu: its layout, "onOpen" on open, replies routed by `cmd`.
class HequPage : public Panel {
public:
    // Loads whatever layout() names, so a derived page needs no init of its own.
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/" + layout() + ".csb"); }
    void onOpen(const PanelEvent&) override {
        // A page whose asks() is false opens without any request.
        if (asks()) send({{"cmd", "onOpen"}});
    }
    void handlePanelData(const Json& d) override {
        // Replies that are not objects stop here, so each onReply can read fields from d directly.
        if (d.is_object()) onReply(activity::str(d, "cmd"), d);
    }

protected:
    virtual std::string layout() const = 0;
    virtual bool asks() const { return true; }
    virtual void onReply(const std::string& /*cmd*/, const Json& /*d*/) {}
    // The request is taken by value so that src can be added without touching the caller's object.
    // The gift claims pass false and go out without src.
    void send(Json request, bool withSrc = true) const {
        if (withSrc) request["src"] = name();
        activity::send(std::string(hequ::kScript), request);
    }
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
};

}  // namespace

// The menu list, where each row's pName is the name of a separate panel to open. Choosing a row
// opens its page and closes the pages of the others, and closing the menu closes them all.
class Panel_hequ : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_hequ.csb"); }
    void onOpen(const PanelEvent&) override {
        activity::send(std::string(hequ::kScript), {{"cmd", "reqActList"}, {"src", "Panel_hequ"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = activity::str(d, "cmd");
        // Rows and red dots come in separate replies; the dots are put on existing cells, so they
        // show only once the list has been drawn.
        if (cmd == "resActList" && d.contains("list") && d["list"].is_array()) showList(d["list"]);
        else if (cmd == "resListRed") showRedDots(d.value("redData", Json()));
    }

    void onClose() override {
        LayerManager* lm = LayerManager::current();
        if (!lm) return;
        // Goes through all rows and not just the chosen one, so no page stays open without its
        // menu.
        for (const auto& row : rows_)
            if (const std::string page = activity::str(row, "pName"); !page.empty()) lm->close(page, true);
    }

private:
    ListView* list() const { return kit::find<ListView>(getWidget(), "list_activity"); }

    void showList(const Json& rows) {
        // Must hold the rows in display order, because showRedDots() pairs cells and rows by
        // position. Fewer than two rows need no sorting.
        rows_ = rows.size() > 1 ? activity::sortedRows(rows) : rows;
        ListView* view = list();
        if (!view) return;
        // The dots are taken off the old cells before create() fills the list again.
        if (auto old = Com_listView::getWidget(view); old && lottery::redDots())
            for (Widget* cell : old->getItems()) lottery::redDots()->removeRedNodeFrom(engine::NodeRef(cell));
        auto grid = Com_listView::create(view, rows_, activity::allAtOnce(), [](Widget* cell, const Json& row, int, Com_listView&) {
            lottery::setText(cell, activity::str(row, "actName"));
        });
        if (!grid) return;
        view->refreshView();
        // The listener is added before the first row is selected, so that selection can already
        // open its page.
        grid->addSelectListener([this](Widget*, const Json& row, int, Com_listView&) { select(row); }, {});
        if (!rows_.empty()) grid->setSelected(1);
    }

    void select(const Json& row) {
        LayerManager* lm = manager();
        if (!lm || !row.is_object()) return;
        const std::string page = activity::str(row, "pName");
        if (!page.empty()) lm->open(page);
        // Closes the other pages after the new one is open. Rows without a page, and rows that
        // name the same page, are skipped so the one just opened stays.
        for (const auto& r : rows_)
            if (const std::string other = activity::str(r, "pName"); !other.empty() && other != page) lm->close(other, true);
        kit::playClickSound();
    }

    void showRedDots(const Json& redData) {
        services::RedDots* dots = lottery::redDots();
        auto grid = Com_listView::getWidget(list());
        if (!dots || !grid) return;
        const auto cells = grid->getItems();
        // Stops at the shorter of the two, since cells and rows need not be equal in number.
        for (size_t i = 0; i < cells.size() && i < rows_.size(); ++i) {
            engine::NodeRef cell(cells[i]);
            // Removed in every case, so a redData that is not an object simply clears the dots of
            // the paired cells.
            dots->removeRedNodeFrom(cell);
            // The row's mType, turned into text, is the key looked up in redData.
            if (redData.is_object() && activity::isSet(redData, activity::str(rows_[i].value("mType", Json()))))
                dots->addRedNodeTo(cell, "img_rednode.png", {0.98f, 0.93f}, {-8, -8});
        }
    }

    // The rows as last shown; select(), showRedDots() and onClose() all work from them.
    Json rows_ = Json::array();
};

class Panel_hequ_baolv : public HequPage {
    std::string layout() const override { return "UI_hequ_baolv"; }
    void onReply(const std::string& cmd, const Json& d) override {
        if (cmd != "onOpen" || !d.contains("data") || !d["data"].is_object()) return;
        // On day 16 dropRate returns nothing, so the label keeps the text it already has.
        if (auto rate = hequ::dropRate(platform::checkedInt<int>(activity::num(d["data"], "hequDay")))) lottery::setText(ctl("atlas_fight"), *rate);
    }
};

// A static page: it sends nothing on opening and takes no replies.
class Panel_hequ_exp : public HequPage {
    std::string layout() const override { return "UI_hequ_exp"; }
    bool asks() const override { return false; }
};

class Panel_hequ_lottery : public HequPage {
    std::string layout() const override { return "UI_hequ_lottery"; }
    void onOpen(const PanelEvent& e) override {
        // The override replaces the base version, so it has to be called here for the page's
        // request to go out.
        HequPage::onOpen(e);
        if (Widget* b = ctl("btn_xunbao"))
            b->addClickEventListener([this](Widget*) {
                kit::playClickSound();
                LayerManager* lm = manager();
                if (!lm) return;
                lm->open("Panel_lottery");
                // Closing the menu runs its onClose, which closes the pages in its list, this one
                // included if listed. It comes last and goes through the local lm, so nothing of
                // this page is used afterwards.
                lm->close("Panel_hequ");
            });
    }
    void onReply(const std::string& cmd, const Json& d) override {
        if (cmd == "onOpen" && d.contains("data") && d["data"].is_object())
            lottery::setText(ctl("txt_time"), activity::mergedDayText(d["data"]));
    }
};

// The daily gift page: a row for each day with its own claim, and a total gift for having them
// all. Each resLibaoData reply redraws the whole page, so claims change nothing locally.
class Panel_hequ_libao : public HequPage {
    std::string layout() const override { return "UI_hequ_libao"; }
    void onOpen(const PanelEvent& e) override {
        // Four blank rows fill the list until the reply comes. Their buttons are hidden, and
        // drawDay() shows them again.
        if (auto* days = ctl<ListView>("list_lianxu")) {
            Json empty = Json::array();
            for (int i = 0; i < 4; ++i) empty.push_back(Json::object());
            Com_listView::create(days, empty, activity::allAtOnce(), [](Widget* row, const Json&, int, Com_listView&) {
                if (Widget* b = lottery::find(row, "btn_get")) b->setVisible(false);
            });
            days->refreshView();
        }
        // Called last, so the request goes out after the blanks are in place and they cannot cover
        // a reply.
        HequPage::onOpen(e);
    }

    void onReply(const std::string& cmd, const Json& d) override {
        // The page asks with "onOpen" but draws on "resLibaoData", so a later reply of that kind
        // redraws it as well.
        if (cmd != "resLibaoData" || !d.contains("data") || !d["data"].is_object()) return;
        const Json& data = d["data"];
        if (!data.contains("awards") || !data["awards"].is_array()) return;
        const Json& awards = data["awards"];
        const int n = int(awards.size());
        const int today = platform::checkedInt<int>(activity::num(data, "hequDay"));
        lottery::setText(ctl("txt_kaiqu"), "当前合区第 " + activity::str(data, "hequDay") + " 天");
        // The list receives day numbers in display order and not the packs, so a cell still knows
        // its day after the rotation.
        Json shown = Json::array();
        for (int day : hequ::giftOrder(awards)) shown.push_back(day);
        if (auto* days = ctl<ListView>("list_lianxu")) {
            // The awards are captured by value, because the callback may run when the reply no
            // longer exists.
            auto grid = Com_listView::create(days, shown, activity::allAtOnce(), [this, awards, today](Widget* row, const Json& e, int, Com_listView&) {
                const int day = e.get<int>();
                // Days count from 1 and the array from 0: day 3 is awards[2].
                drawDay(row, day, awards[size_t(day - 1)], today);
            });
            days->refreshView();
            if (grid && n > 0) grid->setSelected(1, true);
        }
        activity::fillRewards(ctl<ListView>("list_awards"), data.value("allawd", Json()), {false});
        activity::ButtonDraw total;
        total.title = "领 取";
        const int allcon = platform::checkedInt<int>(activity::num(data, "allcon"));
        // The total opens only when allcon equals the number of days. With seven days, 7 makes it
        // claimable, 6 leaves it disabled under the claim's title, and 8 shows it as claimed.
        if (allcon == n) {
            total.glow = "btn_big2";
            total.lock = 0;
            total.onTap = [this, n](Widget*) {
                // The total is claimed as the index after the last day, 8 when there are seven.
                send({{"cmd", "reqLibaoAward"}, {"index", n + 1}}, false);
                kit::playClickSound();
            };
        } else {
            total.look = activity::Look::Disabled;
            total.title = allcon > n ? "已领取" : "领 取";
        }
        activity::drawButton(ctl<Button>("btn_get_zong"), total);
    }

    void drawDay(Widget* row, int day, const Json& pack, int today) {
        if (auto* img = kit::find<ImageView>(row, "img_libao")) {
            img->loadTexture("img_hqlibao" + std::to_string(day) + ".png");
        }
        lottery::setText(row, "txt_item", "合区第" + std::to_string(day) + "天");
        auto* list = kit::find<ListView>(row, "list_award");
        if (list) {
            list->setItemsMargin(10);
            // Touches on the rewards are passed on, so the list of days around them can still
            // react to a drag.
            list->setSwallowTouches(false);
        }
        const auto cells = activity::fillRewards(list, pack.value("awd", Json()), {false});
        // The tap comes later, when the cells may be gone, so the handler keeps references and
        // asks liveCells for those still there.
        const std::vector<engine::NodeRef> refs = activity::heldCells(cells);
        // Day 2 on day 4 with con 0 is a late claim: it glows, can be tapped and shows the
        // txt_need note. Day 5 is dimmed, though its tap also sends the claim.
        const hequ::GiftRow look = hequ::giftRow(day, today, platform::checkedInt<int>(activity::num(pack, "con")));
        if (Widget* need = lottery::find(row, "txt_need")) need->setVisible(look.makeUp);
        auto* b = kit::find<Button>(row, "btn_get");
        if (!b) return;
        // Undoes the hiding done for the blank rows in onOpen.
        b->setVisible(true);
        activity::ButtonDraw draw;
        draw.title = look.title;
        draw.look = look.look;
        if (look.glow) draw.glow = "btn_mid1";
        // A claimed day gets no tap handler, so its button sends nothing.
        if (look.claimable)
            draw.onTap = [this, day, fly = look.today, refs](Widget*) {
                send({{"cmd", "reqLibaoAward"}, {"index", day}}, false);
                kit::playClickSound();
                auto net = ctx().net();
                // The claim is sent either way; only the animation depends on this. It plays for
                // today's gift alone and needs getLeftBagNum() above 2, so 3 passes and 2 does
                // not.
                if (fly && net && net->items().getLeftBagNum() > 2) activity::fly(activity::liveCells(refs));
            };
        activity::drawButton(b, draw);
    }
};

CLIENT_REGISTER_PANEL(Panel_hequ)
CLIENT_REGISTER_PANEL(Panel_hequ_baolv)
CLIENT_REGISTER_PANEL(Panel_hequ_exp)
CLIENT_REGISTER_PANEL(Panel_hequ_lottery)
CLIENT_REGISTER_PANEL(Panel_hequ_libao)
