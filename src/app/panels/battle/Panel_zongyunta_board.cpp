/*
 * Runs a dice board whose throws are decided by the server. A tap sends rollDice, the reply
 * reaches handlePanelData with the face to show, and once the die's effect has ended rollOver is
 * sent back. Ordinary updates go through show instead, which fills the texts and awards and may
 * schedule a delayed highlight on the button. Both callbacks that run later check that what they
 * touch still exists before using it.
 */
#include <memory>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/TowerKit.h"
#include "app/panels/battle/TowerRules.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/LifeToken.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The tower event's dice board: the event's title, its floor awards, the throw button and the die.
class Panel_zongyunta_board : public Panel {
public:
    static constexpr const char* kDefaultEntry = "activity.ZongYunTa.onPanelData";
    static constexpr double kHighlightDelay = 10;

    NodePtr init(const PanelEvent& e) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_zongyunta_board.csb");
        if (!w) return nullptr;
        // The opener may name the server entry that send() addresses; without a string here the
        // default entry stays.
        if (e.data.is_object() && e.data.contains("serverLua") && e.data["serverLua"].is_string())
            serverLua_ = e.data["serverLua"].get<std::string>();
        const kit::Controls ctl(w.get(), panelName());
        for (const char* name : {"txt_title", "list_award", "btn_go", "sp_touzi"})
            setVar(name, ctl.get(name));
        return w;
    }

    void onOpen(const PanelEvent&) override {
        battle::onTap(control(*this, "btn_go"), [this] {
            // While the die is rolling a tap sends nothing: it gives the notice and blocks the
            // button for a moment, so no second throw overlaps the first.
            if (!dieBusy()) return send("rollDice");
            battle::notice(tower::kBusyDie);
            tower::lock(control(*this, "btn_go"));
        });
    }

    void onUpdate(const PanelEvent& e) override {
        if (e.data.is_object()) show(e.data);
    }

    void handlePanelData(const Json& d) override {
        // Replies with another cmd are ignored, so they cannot start a roll.
        if (!d.is_object() || tower::shown(d, "cmd") != "rollDice") return;
        tower::rollDie(control(*this, "sp_touzi"), d.value("dice", Json()), [alive = alive_.watch(), this] {
            // The effect can outlast the panel. The token is tested before anything reached
            // through `this`, and a closed panel sends no rollOver.
            if (!alive.lock()) return;
            send("rollOver");
            tower::lock(control(*this, "btn_go"));
        });
    }

private:
    static constexpr int kHighlightTag = 900046;

    void send(const char* cmd) const { battle::send(serverLua_, {{"cmd", cmd}, {"src", "Panel_zongyunta_board"}}); }

    // Busy while any action runs on the die (the roll's effect is one).
    bool dieBusy() const {
        // rollDie keeps a repeating action on the die until the effect ends, and that is what gets
        // counted here. A missing die counts as idle.
        Widget* die = control(*this, "sp_touzi");
        return die && die->getNumberOfRunningActions() > 0;
    }

    void show(const Json& d) {
        Widget* go = control(*this, "btn_go");
        // titleText is the caption of the button, while title goes to the separate heading.
        if (d.contains("titleText")) battle::setText(go, tower::shown(d, "titleText"));
        if (d.contains("title")) battle::setText(control(*this, "txt_title"), tower::shown(d, "title"));
        if (d.contains("awards")) showAwards(d["awards"]);
        // Every update takes the highlight off the button; only one with exitEff schedules it
        // again, 10 seconds later.
        MyUtil::removeBinEffectFrom(go);
        Widget* title = control(*this, "txt_title");
        if (!d.contains("exitEff") || !title || !go) return;
        // Drops a highlight that is still waiting, so a repeated exitEff restarts the delay
        // instead of queuing a second effect.
        title->stopActionByTag(kHighlightTag);
        // The delay runs on the title but its callback works on the button, so the button is held
        // by a reference that can be found empty when the time is up.
        NodeRef ref(go);
        auto later = Sequence::create({DelayTime::create(kHighlightDelay), CallFunc::create([ref] {
                                           auto n = ref.lock();
                                           if (!n) return;
                                           MyUtil::BinEffectOptions o;
                                           o.scaleX = 0.77f;
                                           MyUtil::showBinEffect("900046", n.get(), o);
                                       })});
        later->setTag(kHighlightTag);
        title->runAction(later);
    }

    void showAwards(const Json& awards) {
        auto* list = control<ListView>(*this, "list_award");
        if (!list) return;
        // Anything but an array is treated as a list without rows.
        const Json rows = awards.is_array() ? awards : Json::array();
        Com_listView::create(list, rows, {}, [](Widget* cell, const Json& row, int, Com_listView&) {
            battle::setText(battle::child(cell, "txt_desp2"), tower::shown(row, "ceng"));
            battle::setText(battle::child(cell, "txt_desp4"), tower::shown(row, "mon"));
            // The changing texts are set before the row is arranged, so the layout sees their
            // final content. Labels that a cell lacks are left out.
            std::vector<Node*> texts;
            for (int k = 1; k <= 4; ++k)
                if (Widget* t = battle::child(cell, "txt_desp" + std::to_string(k))) texts.push_back(t);
            MyUtil::arrangeInRow(texts);
        });
        list->refreshView();
    }

    std::string serverLua_ = kDefaultEntry;
    // Watched by the roll callback, which outlives the call that creates it.
    util::LifeToken alive_;
};

CLIENT_REGISTER_PANEL(Panel_zongyunta_board)
