/*
 * Holds two separate panels for one battlefield. The dialog switches between an info view and an
 * outcome view on the client and asks the server for the outcome, whose reply fills the texts and
 * reveals the rewards. The score board sends nothing: its open data fills every part, and two
 * kinds of later replies refresh either the player's own part with the ranking or the two camp
 * scores.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

namespace {
constexpr const char* kEntry = "npc.smbattle.onPanelData";
}  // namespace

// The camp battlefield's NPC dialog: the info view with the enter button and the outcome view
// with the side, score, rank and the two rewards.
class Panel_smzc : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_smzc.csb"); }

    // Opens in the info view: the controls of the outcome view are hidden before any button is
    // wired.
    void onOpen(const PanelEvent&) override {
        for (const char* name : {"box_award", "btn_act", "btn_getexp", "btn_getbs"})
            battle::setVisible(control(*this, name), false);
        battle::onTap(control(*this, "btn_in"), [] { battle::send(kEntry, {{"actionid", "reqGotoMap"}}); });
        // The view switches at once, before the answer. Until resInfo comes, the reward buttons
        // stay hidden and the texts show what they last held.
        battle::onTap(control(*this, "btn_ckaward"), [this] {
            showOutcome(true);
            battle::send(kEntry, {{"actionid", "reqShowAward"}});
        });
        battle::onTap(control(*this, "btn_act"), [this] { showOutcome(false); });
        battle::onTap(control(*this, "btn_getexp"), [] { battle::send(kEntry, {{"actionid", "reqExpAward"}}); });
        battle::onTap(control(*this, "btn_getbs"), [] { battle::send(kEntry, {{"actionid", "reqBsAward"}}); });
    }

    void handlePanelData(const Json& d) override {
        // isWin marks a reply that carries an outcome; a resInfo without it changes nothing.
        if (!d.is_object() || d.value("actionid", std::string()) != "resInfo" || !d.contains("isWin")) return;
        const long long isWin = battle::whole(d, "isWin"), pm = battle::whole(d, "pm");
        // A reply only ever shows a reward button; the back button hides them.
        if (isWin > 0) battle::setVisible(control(*this, "btn_getexp"), true);
        // The two rewards are judged apart: isWin 1 with pm 0 reveals only the experience button,
        // while a rank above 0 reveals this one whatever the side's result.
        if (pm > 0) battle::setVisible(control(*this, "btn_getbs"), true);
        battle::setText(control(*this, "txt_zysb"), war::sideText(isWin, battle::whole(d, "teamid")));
        // A goal of 120 reads as 120, followed by the rank's text in brackets.
        battle::setText(control(*this, "txt_grjf"), battle::shownField(d, "goal") + " (" + war::rankText(pm) + ")");
    }

private:
    // The info controls and the outcome controls are always set to opposite states. Returning to
    // the info view also hides the reward buttons, so the next visit has to wait for a fresh reply
    // to show them.
    void showOutcome(bool outcome) {
        for (const char* name : {"box_taskneed", "box_taskdesp", "btn_in", "btn_ckaward"})
            battle::setVisible(control(*this, name), !outcome);
        for (const char* name : {"box_award", "btn_act"}) battle::setVisible(control(*this, name), outcome);
        if (!outcome)
            for (const char* name : {"btn_getexp", "btn_getbs"}) battle::setVisible(control(*this, name), false);
    }
};

CLIENT_REGISTER_PANEL(Panel_smzc)

// The camp battlefield's score board: the own camp, both camp scores, the own score and rank,
// and the ranking of the players who scored.
class Panel_smzc_board : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_smzc_board.csb"); }

    void onUpdate(const PanelEvent& e) override {
        const Json& d = e.data;
        // Open data without zhenying is ignored as a whole, so the board is not filled with
        // blanks.
        if (!d.is_object() || !d.contains("zhenying")) return;
        showOwn(d);
        showCamps(d);
        showRanking(d.value("tabpm", Json()), true);
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string action = d.value("actionid", std::string());
        // The personal reply brings the own score and the ranking together, under result instead
        // of the open data's tabpm.
        if (action == "resPerInfo" && d.contains("pergoal")) {
            showOwn(d);
            showRanking(d.value("result", Json()), false);
        } else if (action == "resAllInfo" && d.contains("zgoal")) {
            showCamps(d);
        }
    }

private:
    void showOwn(const Json& d) {
        battle::setText(control(*this, "txt_zhenying"), battle::shownField(d, "zhenying"));
        battle::setText(control(*this, "txt_myjf"), battle::shownField(d, "pergoal"));
        // A missing mypm is passed on as null, and war::boardRank chooses the text for it.
        battle::setText(control(*this, "txt_mypm"), war::boardRank(d.value("mypm", Json())));
    }
    void showCamps(const Json& d) {
        battle::setText(control(*this, "txt_zjf"), battle::shownField(d, "zgoal"));
        battle::setText(control(*this, "txt_ojf"), battle::shownField(d, "ogoal"));
    }
    // The list keeps the options of its first fill: the open data's hides empty lines, a reply's
    // keeps them with what they showed.
    void showRanking(const Json& list, bool hideTail) {
        auto* view = control<ListView>(*this, "list_pm");
        if (!view) return;
        Json rows = Json::array();
        // The entries chosen by war::boardEntries are copied into a JSON array, the form the list
        // view takes.
        for (const Json& e : war::boardEntries(list)) rows.push_back(e);
        ListViewOptions o;
        o.delayRender = false;
        o.repeatX = war::kBoardLines;
        o.hideTailItem = hideTail;
        Com_listView::create(view, rows, o, [](Widget* line, const Json& entry, int index, Com_listView&) {
            // The number comes from the line's index and not from a field of the entry, so the
            // order of the rows is the ranking shown.
            battle::setText(kit::find(line, "txt_num"), std::to_string(index));
            battle::setText(kit::find(line, "txt_name"), battle::shownField(entry, "name"));
            battle::setText(kit::find(line, "txt_goal"), battle::shownField(entry, "jf") + "分");
        });
        view->refreshView();
    }
};

CLIENT_REGISTER_PANEL(Panel_smzc_board)
