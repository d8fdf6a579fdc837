// The information pages: the event bosses and their drops, the drop rate, the rebate, the
// Halloween bosses, the treasure-hunt rate, the set page, the discount and the preview.
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

using namespace activity;

// An item list on show: one cell per entry, type id or name, whose tap shows the tips.
void showList(ListView* list, const Json& entries, int perRow, int minRows, float rowGap, float cellGap) {
    // Each bare entry is wrapped as a record for fillGrid, so 1001 becomes {"name": 1001}. Entries
    // that are neither text nor number are dropped and leave no gap.
    Json rewards = Json::array();
    for (const Json& e : entries)
        if (e.is_string() || e.is_number()) rewards.push_back({{"name", e}});
    fillGrid(list, rewards, {perRow, minRows, rowGap, cellGap});
}

// Boss page: the figure and the item grid both come from the reply, and the go button asks the
// server for the move to the map.
class Bosses : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_boss"; }
    void onOpen(const PanelEvent& event) override {
        // Set before the base class opens the page, so the button already works while those steps
        // run.
        onTap(btn("btn_go"), [this] { send({{"cmd", "flyToMap"}}); });
        EventPage::onOpen(event);
    }
    void draw(const Json& d) override {
        showRules(d);
        figure(control("spriteBoss"), d.value("mon", Json()));
        // Four cells per row and at least four rows, with gaps of 10 between rows and 19 between
        // cells.
        showList(list("list_show"), listOf(d, "items"), 4, 4, 10, 19);
    }
};

// Drop-rate page. It writes `desp` to its own txt_desp control, so it calls showEnd alone and not
// showRules.
class Drop : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_drop"; }
    void draw(const Json& d) override {
        // This branch needs both times as records with year, month and day, because periodText
        // reads those fields; the other leaves the end date to showEnd.
        if (isSet(d, "showRealTime"))
            setText("txt_time", periodText(d.value("startTime", Json()), d.value("endTime", Json())));
        else
            showEnd(d);
        setText("atlas_prob", str(d, "mProb"));
        setText("txt_desp", str(d, "desp"));
    }
};

// Rebate page with two views, a box with one figure and a list of rates. Both are hidden at build,
// so neither shows before draw has chosen one.
class Rebate : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_fanli"; }
    std::vector<const char*> hiddenAtBuild() const override { return {"box_flzi", "list_info"}; }
    void draw(const Json& d) override {
        showRules(d);
        // A `changefl` above 0 selects the list; missing, 0 or below selects the box.
        const bool rates = d.contains("changefl") && num(d, "changefl") > 0;
        if (Widget* box = control("box_flzi")) box->setVisible(!rates);
        ListView* l = list("list_info");
        if (l) l->setVisible(rates);
        if (rates && l) {
            // One row per rate: a `cz` of 100 with a `flprob` of 5 reads 单笔充值100元 and 返利5%.
            Com_listView::create(l, listOf(d, "changeData"), allAtOnce(), [](Widget* row, const Json& e, int, Com_listView&) {
                setRowText(row, "txt_cz", "单笔充值" + str(e, "cz") + "元");
                setRowText(row, "txt_fl", "返利" + str(e, "flprob") + "%");
            });
            l->refreshView();
        } else {
            setText("atlas_cz", str(d, "cz"));
            // The role's gender decides between the `gfl` and `fl` figures.
            setText("atlas_fl", str(rebateFigure(d, roleGender())));
        }
    }
};

// Halloween page: two boss figures, each with an item list of its own.
class Halloween : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_halloween"; }
    void draw(const Json& d) override {
        showRules(d);
        figure(control("spriteBoss1"), d.value("mon1", Json()));
        figure(control("spriteBoss2"), d.value("mon2", Json()));
        // With 100 cells to a row and a minimum of one row, up to 100 items stay in a single line.
        showList(list("list_show1"), listOf(d, "show1"), 100, 1, 0, 10);
        showList(list("list_show2"), listOf(d, "show2"), 100, 1, 0, 10);
    }
};

// Treasure-hunt rate page, whose button leads to the lottery screen.
class Lottery : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_lottery"; }
    void onOpen(const PanelEvent& event) override {
        // Captures nothing, so closing the activity panel cannot pull a page member from under the
        // handler. The lottery screen is opened first.
        onTap(btn("btn_xunbao"), [] {
            openScreen("Panel_lottery");
            if (LayerManager* lm = LayerManager::current()) lm->close("Panel_module_activity");
        });
        EventPage::onOpen(event);
    }
    void draw(const Json& d) override {
        showEnd(d);
        // The percent sign is added here, so the server must send the bare number.
        setText("txt_prob", str(d, "mProb") + "%");
    }
};

// Set page: everything beyond the end date and the rules is fixed in the layout.
class Sets : public EventPage {
protected:
    std::string layoutName() const override { return "UI_taozhuang"; }
    void draw(const Json& d) override {
        showRules(d);
    }
};

class Discount : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_xunbao"; }
    void draw(const Json& d) override {
        showEnd(d);
        // Written exactly as sent, with no percent sign added.
        setText("atlas_prob", str(d, "discount"));
    }
};

// The preview: the layout alone; it asks once and draws nothing the server sends.
class Preview : public EventPage {
public:
    // Drops every reply before it can reach the drawing code.
    void handlePanelData(const Json&) override {}

protected:
    std::string layoutName() const override { return "UI_module_yugao"; }
    void draw(const Json&) override {}
};

}  // namespace
}  // namespace event

// The page classes sit in an unnamed namespace, so each screen gets an empty class at global scope
// whose name is the one registered. Behaviour belongs in the base page, not here.
class Panel_module_boss : public event::Bosses {};
CLIENT_REGISTER_PANEL(Panel_module_boss)
class Panel_module_drop : public event::Drop {};
CLIENT_REGISTER_PANEL(Panel_module_drop)
class Panel_module_fanli : public event::Rebate {};
CLIENT_REGISTER_PANEL(Panel_module_fanli)
class Panel_module_halloween : public event::Halloween {};
CLIENT_REGISTER_PANEL(Panel_module_halloween)
class Panel_module_lottery : public event::Lottery {};
CLIENT_REGISTER_PANEL(Panel_module_lottery)
class Panel_module_taozhuang : public event::Sets {};
CLIENT_REGISTER_PANEL(Panel_module_taozhuang)
class Panel_module_xunbao : public event::Discount {};
CLIENT_REGISTER_PANEL(Panel_module_xunbao)
class Panel_module_yugao : public event::Preview {};
CLIENT_REGISTER_PANEL(Panel_module_yugao)
