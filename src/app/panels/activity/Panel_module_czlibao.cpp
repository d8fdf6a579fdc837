// The gift-pack pages: a recharge pack (`Panel_module_czlibao`), the same with a double-reward
// day and a grid (`_sec`), packs by amount (`_mul`), an activity-points pack, a login pack and the
// spending chest. None of them lets rewards fly.
#include "app/panels/activity/Panel_module_czlibao.h"

#include <algorithm>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityPage.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

namespace activity {

// Draws the gift-pack pages from the server's answer and sends the claims back. PackPage covers
// four registered pages and branches on its PackKind, PackRows draws a button per amount, and
// Chest shows progress with a red dot. On each answer draw fills the labels; the pack pages then
// turn a PackState into a ButtonDraw for drawButton. The weak-cell and placeholder helpers also
// serve the calendar and recharge pages. packState tests the sum before the claim, so 50 of 100 is
// Short even with claimed true, and a caller that wants claimed to win must test it first.
PackState packState(double has, double need, bool claimed) {
    if (has < need) return PackState::Short;
    return claimed ? PackState::Claimed : PackState::Claim;
}

// Opened chests use up their price: 250 spent with 2 opened at 100 each leaves 50. The result is
// not capped at one chest, so 350 spent gives 150.
double chestProgress(double spent, double opened, double perChest) { return std::max(0.0, spent - opened * perChest); }

// Resolves the rewards for the player's job and gender before making cells, so the entry count is
// final when the grid is built. A null list or a failed grid gives an empty result. The returned
// pointers own nothing.
std::vector<Com_item*> fillGrid(ListView* list, const Json& awards, GridShape shape) {
    std::vector<Com_item*> cells;
    if (!list) return cells;
    const int job = roleJob(), gender = roleGender();
    Json entries = Json::array();
    for (const auto& a : shownRewards(awards, false, gender)) {
        const Json item = rewardItem(a, job, gender);
        // A reward that resolves to neither a string nor a number gets no cell. A missing num is
        // stored as null, which tells the cell callback to set no count.
        if (item.is_string() || item.is_number()) entries.push_back({{"item", item}, {"num", a.value("num", Json())}});
    }
    ListViewOptions o = allAtOnce();
    // The axes are crossed: repeatX takes the number of rows and repeatY the cells in a row. The
    // two gaps follow the same pairing, so change them together.
    o.repeatX = shape.minRows;
    o.repeatY = shape.perRow;
    o.spaceX = shape.rowGap;
    o.spaceY = shape.cellGap;
    o.hideTailItem = true;
    // The options hold a bare pointer, so this handle has to stay in scope until create has
    // returned.
    auto model = Com_itemById::create();
    o.itemModel = model.get();
    auto grid = Com_listView::create(list, entries, o, [](Widget* cell, const Json& e, int, Com_listView&) {
        auto* c = dynamic_cast<Com_itemById*>(cell);
        if (!c || !e.is_object()) return;
        c->setID(e["item"]);
        if (!e["num"].is_null()) c->setNum(e["num"]);
    });
    list->refreshView();
    if (!grid) return cells;
    // The grid can hold more cells than rewards: 5 entries in rows of 4 may fill 8 cells. The size
    // test stops after the fifth, which leaves the padding out.
    for (Widget* w : grid->getItems())
        if (auto* c = dynamic_cast<Com_item*>(w); c && cells.size() < entries.size()) cells.push_back(c);
    return cells;
}

std::vector<engine::NodeRef> heldCells(const std::vector<Com_item*>& cells) {
    std::vector<engine::NodeRef> out;
    for (Com_item* c : cells) out.emplace_back(c);
    return out;
}

// Drops references whose cell is gone and keeps the order of the rest. Each lock ends inside the
// loop, so use the raw pointers at once, as the calendar's tap does, and do not store them.
std::vector<Com_item*> liveCells(const std::vector<engine::NodeRef>& cells) {
    std::vector<Com_item*> out;
    for (const auto& r : cells)
        if (auto* c = dynamic_cast<Com_item*>(r.lock().get())) out.push_back(c);
    return out;
}

void emptyRows(ListView* list, int n) {
    if (!list) return;
    Json empty = Json::array();
    for (int i = 0; i < n; ++i) empty.push_back(Json::object());
    Com_listView::create(list, empty, allAtOnce());
    list->refreshView();
}

Button* GiftPage::btn(const std::string& name) const { return kit::find<Button>(getWidget(), name); }

void GiftPage::setText(const std::string& name, const std::string& text) const {
    if (Text* t = label(name)) t->setString(text);
}

void GiftPage::showEnd(const Json& d) const { setText("txt_time", endDateText(d.value("endTime", Json()))); }

namespace {

// ---- one pack earned by a sum ----
enum class Pack { Recharge, Double, Points, Login };
struct PackKind {
    Pack pack;
    const char* layout;
};

class PackPage : public GiftPage {
public:
    explicit PackPage(PackKind k) : k_(k) {}

protected:
    std::string layoutName() const override { return k_.layout; }

    void onOpen(const PanelEvent& event) override {
        // The pack layouts differ: some have no item list, no pack label or no rule.
        if (Widget* l = kit::find(getWidget(), "list_item", kit::Need::Optional)) l->setVisible(false);
        // Read before a draw can replace it: drawClaim gives this text back as the title of the
        // Points and Login packs. It is empty when the button is missing.
        layoutTitle_ = btn("btn_get") ? btn("btn_get")->getTitleText() : std::string();
        ActivityPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        kit::setText(kit::find(getWidget(), "txt_rule", kit::Need::Optional), str(d, "desp"));
        // A login pack has no sum to reach, so it returns before the sum and item code, and its
        // state is Claimed or Claim, never Short.
        if (k_.pack == Pack::Login) {
            kit::setText(kit::find(getWidget(), "txt_libao", kit::Need::Optional), str(d, "item"));
            setText("txt_desp", "今日登陆可领取新年红包" + str(d, "num") + "个");
            drawClaim(isSet(d, "haslq") ? PackState::Claimed : PackState::Claim);
            return;
        }
        setText("txt_chongzhi", str(d, "hascz") + (k_.pack == Pack::Points ? "点" : "元宝"));
        // Points packs count as having no list even if the answer carries items, so their text
        // label is used. On Recharge the list and the label replace each other; Double leaves the
        // label alone.
        const bool hasItems = k_.pack != Pack::Points && d.contains("items") && d["items"].is_array();
        ListView* items = kit::find<ListView>(getWidget(), "list_item", kit::Need::Optional);
        if (items) items->setVisible(hasItems);
        if (Text* t = kit::find<Text>(getWidget(), "txt_libao", kit::Need::Optional); t && k_.pack != Pack::Double) {
            t->setVisible(!hasItems);
            if (!hasItems) t->setString(str(d, "item"));
        }
        if (hasItems) {
            if (k_.pack == Pack::Double) {
                fillGrid(items, d["items"], {4, 3, 8, 8});
            } else {
                fillRewards(items, d["items"], {false});
            }
        }
        if (k_.pack == Pack::Double && isSet(d, "doubleFlag"))
            if (Text* t = label("txt_desp")) {
                t->setVisible(true);
                t->setString("今日充值可获得双倍奖励");
            }
        // Short wins over haslq here: with hascz 50, needcz 100 and haslq set, the button still
        // leads to the screen for earning more.
        drawClaim(packState(num(d, "hascz"), num(d, "needcz"), isSet(d, "haslq")));
    }

private:
    // Dimmed covers two states that behave differently: Claimed gets no tap handler, while Short
    // opens the screen where the sum is earned.
    void drawClaim(PackState state) {
        ButtonDraw b;
        b.lock = 0;
        const bool titled = k_.pack == Pack::Recharge || k_.pack == Pack::Double;
        b.title = titled ? (state == PackState::Claimed ? "已领取" : "领取礼包") : layoutTitle_;
        b.look = state == PackState::Claim ? Look::Bright : Look::Dimmed;
        if (state == PackState::Claim)
            b.onTap = [this](Widget*) { send({{"cmd", "getLibao"}}); };
        else if (state == PackState::Short)
            b.onTap = [points = k_.pack == Pack::Points](Widget*) { openScreen(points ? "Panel_richang" : "Panel_chongzhi"); };
        drawButton(btn("btn_get"), b);
    }

    PackKind k_;
    std::string layoutTitle_;
};

// ---- packs by amount ----
class PackRows : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_czlibao_mul"; }

    void draw(const Json& d) override {
        showEnd(d);
        setText("txt_rule", str(d, "desp"));
        setText("txt_chongzhi", str(d, "hascz") + "元宝");
        const Json items = d.contains("items") && d["items"].is_array() ? d["items"] : Json::array();
        Json shown = Json::array();
        // The claim index counts from 1, so it is packed with its row here and the first item
        // sends index 1.
        for (size_t i = 0; i < items.size(); ++i) shown.push_back({{"index", int(i) + 1}, {"row", items[i]}});
        ListView* rows = list("list_lianxu");
        if (!rows) return;
        const double has = num(d, "hascz");
        auto grid = Com_listView::create(rows, shown, allAtOnce(), [this, has](Widget* row, const Json& e, int, Com_listView&) {
            drawRow(row, e["row"], e.value("index", 0), has);
        });
        rows->refreshView();
        if (grid && !shown.empty()) grid->setSelected(1, true);
    }

private:
    void drawRow(Widget* row, const Json& pack, int index, double has) {
        setRowText(row, "txt_cz", "充值" + str(pack, "needcz") + "元宝");
        if (Widget* img = kit::find(row, "img_lb"))
            if (Com_item* c = MyUtil::showItem(img, rewardItem(pack, roleJob(), roleGender())); c && pack.contains("num"))
                c->setNum(pack["num"]);
        ButtonDraw b;
        b.lock = 0;
        // haslq is tested before the sum, the reverse of packState's own order, so a claimed row
        // stays claimed when hascz is below its needcz. With hascz 100, unclaimed rows of 50 and
        // 200 become Claim and Short.
        const PackState state = isSet(pack, "haslq") ? PackState::Claimed : packState(has, num(pack, "needcz"), false);
        if (state == PackState::Claimed) {
            b.title = "已领取";
            b.look = Look::Disabled;
        } else if (state == PackState::Claim) {
            b.title = "领 取";
            b.glow = "btn_mid1";
            b.lock = 0.3;
            b.onTap = [this, index](Widget*) {
                send({{"cmd", "getLibao"}, {"index", index}});
                kit::playClickSound();
            };
        } else {
            b.title = "领 取";
            b.look = Look::Dimmed;
            b.onTap = [](Widget*) { openScreen("Panel_chongzhi"); };
        }
        drawButton(button(row, "btn_get"), b);
    }
};

// ---- the spending chest ----
class Chest : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_xiaofei"; }

    void onOpen(const PanelEvent& event) override {
        // Wired once on open, because draw touches only the labels and the red dot. The tap sends
        // the request whatever progress is shown.
        if (Button* b = btn("btn_get"))
            b->addClickEventListener([this](Widget* w) {
                send({{"cmd", "getXFBXAward"}});
                MyUtil::delayEnabled(w, 0.3, false);
            });
        ActivityPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        if (d.contains("ruleDesp") && !d["ruleDesp"].is_null()) setText("txt_rule", str(d, "ruleDesp"));
        setText("txt_xiaofei", str(d, "xiaofeiNum") + " 元");
        const double per = num(d, "oneBxNeed");
        // With xiaofeiNum 350, bxCishu 2 and oneBxNeed 100, the label reads 150/100 and the dot
        // appears.
        const double p = chestProgress(num(d, "xiaofeiNum"), num(d, "bxCishu"), per);
        setText("txt_jifen", kit::numberText(p) + "/" + str(d, "oneBxNeed"));
        services::RedDots* dots = ctx().redDots();
        Button* b = btn("btn_get");
        if (!dots || !b) return;
        engine::NodeRef ref(b);
        // Removed before the test on each draw, so repeated answers do not stack dots and the dot
        // goes once progress falls below the price.
        dots->removeRedNodeFrom(ref);
        if (p >= per) dots->addRedNodeTo(ref, "img_rednode.png", {0.98f, 0.93f}, {-3, -3});
    }
};

}  // namespace
}  // namespace activity

// Binds the kind in a default constructor. PackPage is local to this source file, so further pages
// built on it have to be registered here.
#define ACTIVITY_PACK(Cls, pack, layout)                                   \
    class Cls : public activity::PackPage {                                \
    public:                                                                \
        Cls() : PackPage({activity::Pack::pack, layout}) {}                \
    };                                                                     \
    CLIENT_REGISTER_PANEL(Cls)

ACTIVITY_PACK(Panel_module_czlibao, Recharge, "UI_module_czlibao")
ACTIVITY_PACK(Panel_module_czlibao_sec, Double, "UI_module_czlibao_sec")
ACTIVITY_PACK(Panel_module_hylibao, Points, "UI_module_hylibao")
ACTIVITY_PACK(Panel_module_login_libao, Login, "UI_module_login_libao")

class Panel_module_czlibao_mul : public activity::PackRows {};
CLIENT_REGISTER_PANEL(Panel_module_czlibao_mul)
class Panel_module_xiaofei : public activity::Chest {};
CLIENT_REGISTER_PANEL(Panel_module_xiaofei)
