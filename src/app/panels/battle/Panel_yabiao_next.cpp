/*
 * Asks the escort script for its data on opening, fills the dialog from the resNextMain reply, and
 * sends a claim request when one of two buttons is tapped. Requests leave through kEntry, and
 * handlePanelData ignores replies with another command. No reply data is kept in members, so a
 * later reply simply writes the controls again.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The escort's hand-in dialog: the NPC's words, the rewards times the multiplier, claim and
// claim-and-continue.
class Panel_yabiao_next : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelYabiao.onPanelData";

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_yabiao_next.csb"); }

    void onOpen(const PanelEvent&) override {
        // Stays hidden until a reply reports a left count above 0, so the box does not show before
        // the data is there.
        battle::setVisible(control(*this, "box_next"), false);
        battle::onTap(control(*this, "btn_lingqu"), [this] { closeAndSend("reqNextLingqu"); });
        battle::onTap(control(*this, "btn_lingqu_next"), [this] { closeAndSend("reqNextNext"); });
        battle::send(kEntry, {{"cmd", "reqNextMain"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "resNextMain" || !d.contains("data")) return;
        const Json& data = d["data"];
        if (!data.is_object()) return;
        battle::setText(control(*this, "txt_npc_name"), battle::shownField(data, "npc"));
        battle::setText(control(*this, "txt_task_name"), battle::shownField(data, "task"));
        battle::setText(control(*this, "txt_desp"), battle::shownField(data, "desp"));
        // A missing or non-numeric mul counts as 1, which leaves the reward amounts as sent.
        if (data.contains("award")) showAwards(data["award"], battle::number(data, "mul").value_or(1));
        const double left = battle::number(data, "left").value_or(0);
        battle::setVisible(control(*this, "box_next"), left > 0);
        battle::setText(control(*this, "txt_left"), battle::shownField(data, "left"));
    }

private:
    // Closes first, then sends: the request needs only kEntry and a string literal, so it does not
    // rely on the panel's controls.
    void closeAndSend(const char* cmd) {
        if (LayerManager* m = manager()) m->close(panelName());
        battle::send(kEntry, {{"cmd", cmd}});
    }

    void showAwards(const Json& awards, double mul) {
        auto* list = control<ListView>(*this, "list_award");
        if (!list || !awards.is_array()) return;
        ListViewOptions o;
        o.delayRender = false;
        Com_listView::create(list, awards, o, [mul](Widget* cell, const Json& award, int, Com_listView&) {
            Widget* holder = kit::find(cell, "img_item");
            Com_item* item = MyUtil::showItem(holder ? holder : cell, award.value("name", Json()));
            // With num 3 and mul 2 the cell shows 6; an award without a numeric num keeps what
            // showItem set.
            if (item && battle::number(award, "num")) item->setNum(Json(*battle::number(award, "num") * mul), true);
        });
        list->refreshView();
    }
};

CLIENT_REGISTER_PANEL(Panel_yabiao_next)
