/*
 * Runs two independent halves of the team dungeon screen. Choosing a difficulty stores it in
 * curIndex_ and asks the server for its entries, which handlePanelData writes out. The team half
 * is drawn from the client's own network state by refreshTeam, at opening and at each group list
 * change; it also sets the codes that runCode carries out when a team button is tapped. Joining
 * uses curGroup_, set by a tap on a nearby team, and entering uses curIndex_.
 */
#include "app/panels/battle/Panel_drfuben.h"

#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

NodePtr Panel_drfuben::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_drfuben.csb"); }

void Panel_drfuben::onOpen(const PanelEvent&) {
    std::vector<Widget*> levels;
    // The order matters: a button's place, counted from 1, is the difficulty number sent as curid
    // and used to pick the picture.
    for (const char* name : {"btn_jiandan", "btn_putong", "btn_kunnan"}) levels.push_back(control(*this, name));
    levels_ = std::make_unique<Com_tab>(
        levels,
        [this](int n, Widget*) {
            chooseDifficulty(n);
            return true;
        },
        1);
    // The team buttons act by their current code; they are never chosen like the difficulties.
    for (size_t k = 0; k < 2; ++k)
        battle::onTap(control(*this, k == 0 ? "btn_teama" : "btn_teamb"), [this, k] { runCode(codes_[k]); });
    // The event only reports later changes, so the team half is also drawn once right away.
    listeners().addEventListener(Notify::EVENT_GROUP_LIST_CHANGED, [this](Event&) { refreshTeam(); });
    refreshTeam();
}

void Panel_drfuben::chooseDifficulty(int n) {
    curIndex_ = n;
    battle::send(kEntry, {{"actionid", "askdata"}, {"curid", n}});
    battle::setPicture(control(*this, "img_kntype"), battle::difficultyPicture(n));
}

void Panel_drfuben::handlePanelData(const Json& d) {
    if (!d.is_object() || battle::shownField(d, "cmd") != "resdata") return;
    // A reply without an fbinfo object leaves the old count standing. Otherwise the text is
    // entries left over the maximum, such as "2/3".
    const Json fb = d.value("fbinfo", Json());
    if (!fb.is_object()) return;
    battle::setText(control(*this, "txt_rtime"), std::to_string(battle::entriesLeft(fb)) + "/" + battle::shownField(fb, "fbmax"));
}

// Without a network object no code does anything, not even kEnter, which itself goes out through
// battle::send. An unknown code is ignored.
void Panel_drfuben::runCode(int code) {
    auto net = ctx().net();
    if (!net) return;
    switch (code) {
        case battle::kCreate: net->team().CreateGroup(0); break;
        case battle::kLeave: net->team().LeaveGroup(); break;
        case battle::kEnter: battle::send(kEntry, {{"actionid", "enterfb"}, {"curid", curIndex_}}); break;
        case battle::kJoin:
            // Only a team chosen from the list can be joined.
            if (curGroup_ == 0) return battle::notice("请先选择要加入的队伍");
            net->team().JoinGroup(curGroup_);
            break;
        default: break;
    }
}

void Panel_drfuben::refreshTeam() {
    auto net = ctx().net();
    if (!net) return;
    const bool inTeam = !net->team()->mGroupMembers.empty();
    // The chosen team is forgotten once it is no longer near.
    bool chosenNear = false;
    for (const auto& [actor, g] : net->lasting()->nearByGroupInfo) chosenNear = chosenNear || g.group_id == curGroup_;
    // 0 stands for no team chosen, the value runCode tests before joining. Clearing it here keeps
    // a tap from joining a team that has left the nearby list.
    if (!chosenNear) curGroup_ = 0;
    const battle::TeamView v = battle::teamView(inTeam, !net->lasting()->nearByGroupInfo.empty());
    // The tap handlers look their code up in codes_ at each tap, so storing new codes changes what
    // the buttons do without wiring them again. The titles below must come from the same view to
    // match.
    codes_ = {v.a, v.b};
    battle::setText(control(*this, "btn_teama"), battle::teamTitle(v.a));
    battle::setText(control(*this, "btn_teamb"), battle::teamTitle(v.b));
    battle::setVisible(control(*this, "txt_noteam"), v.hint);
    battle::setVisible(control(*this, "box_myteam"), v.box);
    auto* list = control<ListView>(*this, "list_myteam");
    if (!list) return;
    Json rows = Json::array();
    // Both branches build rows with the same four keys, so one row builder draws either kind. Own
    // members get group 0, while nearby teams carry their real id for the listener.
    if (v.ownTeam) {
        for (const GroupMember& m : net->team()->mGroupMembers)
            rows.push_back({{"head", battle::headPicture(m.job, m.gender)}, {"power", "战力:" + std::to_string(m.power)},
                            {"name", m.name}, {"group", 0}});
    } else {
        for (const auto& [actor, g] : net->lasting()->nearByGroupInfo)
            rows.push_back({{"head", battle::headPicture(g.group_job, g.group_gender)},
                            {"power", "战力:" + std::to_string(g.group_fight)},
                            {"name", "队长:" + g.group_leader},
                            {"group", g.group_id}});
    }
    ListViewOptions o;
    o.delayRender = false;
    auto grid = Com_listView::create(list, rows, o, [](Widget* row, const Json& r, int, Com_listView&) {
        battle::setPicture(kit::find(row, "img_t_head"), r["head"].get<std::string>());
        battle::setText(kit::find(row, "txt_t_power"), r["power"].get<std::string>());
        battle::setText(kit::find(row, "txt_t_name"), r["name"].get<std::string>());
    });
    if (!grid) return;
    // Copied into the listener because v ends with this call. Rows of the own team must not touch
    // curGroup_.
    const bool nearby = !v.ownTeam;
    grid->addSelectListener(
        [this, nearby](Widget*, const Json& r, int, Com_listView&) {
            if (nearby && r.is_object()) curGroup_ = r.value("group", 0);
        },
        {});
    list->refreshView();
}

CLIENT_REGISTER_PANEL(Panel_drfuben)
