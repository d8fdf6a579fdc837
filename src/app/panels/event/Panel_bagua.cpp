// The eight-trigram event's dialogs: the NPC dialog (description, entry, reward tiers) and the
// door choice inside the event's maps.
#include <array>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/main/Miniboard_fuben.h"
#include "app/panels/battle/BattleKit.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

// The script entry that takes the requests of both dialogs.
constexpr const char* kScript = "npc.bagua.onPanelData";

void ask(const std::string& action, const Json& fields = Json::object()) {
    Json request{{"actionid", action}};
    // Fields are merged beside the action: reqGetAward with pm 2 is sent as {"actionid":
    // "reqGetAward", "pm": 2}. A field called actionid would replace the action, so none may use
    // that name.
    for (const auto& [k, v] : fields.items()) request[k] = v;
    battle::send(kScript, request);
}

// Gives an empty string when there is no text `cmd`, so the handlers can compare without checking
// types first.
std::string cmdOf(const Json& d) { return d.is_object() && d.contains("cmd") && d["cmd"].is_string() ? d["cmd"].get<std::string>() : ""; }

// Switches between the description (mode 1) and the rewards (mode 2). Going to the rewards needs a
// server answer: the tap only asks, and handlePanelData changes the mode on resBtnGet. Going back
// happens locally.
class NpcDialog : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr w = LayerManager::LoadWidget("uilayout/UI_bagua.csb");
        if (w) battle::setVisible(kit::Controls(w.get(), panelName()).get("box_award"), false);
        return w;
    }

    void onOpen(const PanelEvent&) override {
        // Run on each opening, so a dialog left on the rewards starts with the description again.
        descriptionMode();
        onTap(ctl("btn_check"), [this] {
            if (mode_ == 1)
                ask("reqCkAwd");
            else
                descriptionMode();
        });
        onTap(ctl("btn_in"), [] { ask("reqGotoMap"); });
    }

    void handlePanelData(const Json& d) override {
        if (cmdOf(d) != "resBtnGet") return;
        mode_ = 2;
        battle::setText(ctl("btn_check"), "活动说明");
        battle::setVisible(ctl("box_taskdesp"), false);
        battle::setVisible(ctl("box_award"), true);
        // All six are hidden first, or the button of an earlier reply's tier would stay visible
        // beside the new one.
        for (int i = 1; i <= 6; ++i) battle::setVisible(ctl("btn_get_" + std::to_string(i)), false);
        // A missing or unfit flag gives tier 0 and no button. A flag of 3 shows btn_get_3, whose
        // tap sends pm 3.
        const int tier = claimTier(d.value("flag", Json()));
        if (Widget* b = tier > 0 ? ctl("btn_get_" + std::to_string(tier)) : nullptr) {
            b->setVisible(true);
            onTap(b, [tier] { ask("reqGetAward", {{"pm", tier}}); });
        }
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    void descriptionMode() {
        mode_ = 1;
        battle::setText(ctl("btn_check"), "查看奖励");
        battle::setVisible(ctl("box_award"), false);
        battle::setVisible(ctl("box_taskdesp"), true);
    }
    // 1 while the description shows, 2 while the rewards show; it decides what btn_check does.
    int mode_ = 1;
};

// The dungeon board's first action button, hidden while the door dialog is open.
void boardButton(bool shown) {
    LayerManager* lm = LayerManager::current();
    auto* board = lm ? dynamic_cast<Miniboard_fuben*>(lm->getPanelByName("Miniboard_fuben")) : nullptr;
    // The board may be absent or have no widget yet; then there is nothing to switch.
    if (!board || !board->getWidget()) return;
    if (shown)
        board->showCompSingle("one");
    else
        board->hideCompSingle("one");
}

// Door choice: the opening data says which doors are closed, and a tap on an open one sends
// reqChose. On resChoseRight the two halves slide apart, and then one of two buttons appears to
// send reqInNext.
class DoorDialog : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr w = LayerManager::LoadWidget("uilayout/UI_bagua_chose.csb");
        if (!w) return w;
        const kit::Controls controls(w.get(), panelName());
        // Hidden until the halves have finished sliding apart.
        for (const char* n : {"btn_in", "btn_home"}) battle::setVisible(controls.get(n), false);
        for (size_t i = 0; i < 2; ++i)
            if (Widget* half = controls.get(i == 0 ? "btn_bagua1" : "btn_bagua2")) home_[i] = half->getPosition();
        return w;
    }

    void onOpen(const PanelEvent& e) override {
        boardButton(false);
        for (const char* n : {"btn_in", "btn_home"})
            onTap(ctl(n), [this, n] {
                // Both buttons send the same request; which one is visible depends only on the
                // reply's flag. The 1.5 second delay keeps a quick second tap from sending it
                // again.
                ask("reqInNext");
                MyUtil::delayEnabled(ctl(n), 1.5, false);
            });
        onTap(ctl("btn_close"), [this] {
            if (manager()) manager()->close(panelName());
        });
        drawDoors(e.data);
    }

    void onUpdate(const PanelEvent& e) override {
        // An update without an argument record leaves the doors as they are.
        if (e.given) drawDoors(e.data);
    }

    // The board's button comes back whoever closes the dialog.
    void onClose() override { boardButton(true); }

    void handlePanelData(const Json& d) override {
        if (cmdOf(d) != "resChoseRight") return;
        // Only the text "h" selects btn_home; any other flag, or none, selects btn_in.
        const bool home = d.value("flag", Json()) == Json("h");
        for (size_t i = 0; i < 2; ++i) {
            Widget* half = ctl(i == 0 ? "btn_bagua1" : "btn_bagua2");
            if (!half) continue;
            // Ends a slide still running from an earlier reply, so that two do not move the same
            // half.
            half->stopAllActions();
            // The first half goes 100 to the left and the second 100 to the right: from 300 and
            // 400 they reach 200 and 500.
            const engine::Vec2 to{home_[i].x + (i == 0 ? -100.f : 100.f), home_[i].y};
            // Move and fade run together for one second; the half is hidden only after both are
            // done.
            std::vector<engine::ActionPtr> steps{
                engine::Spawn::create({engine::EaseAction::create(engine::MoveTo::create(1.0, to), engine::EaseKind::SineOut),
                                       engine::FadeOut::create(1.0)}),
                engine::CallFuncN::create([](engine::Node* n) { n->setVisible(false); })};
            // Only the second half carries this step, so the button is switched once, after that
            // half's slide.
            if (i == 1)
                steps.push_back(engine::CallFunc::create([this, home] {
                    battle::setVisible(ctl("btn_home"), home);
                    battle::setVisible(ctl("btn_in"), !home);
                }));
            half->runAction(engine::Sequence::create(steps));
        }
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }

    void drawDoors(const Json& data) {
        // Without a `hasChose` list the doors lose their tap handler and selection mark, but keep
        // their grey and touch state.
        const bool given = data.is_object() && data.contains("hasChose") && data["hasChose"].is_array();
        const Json flags = given ? data["hasChose"] : Json::array();
        const Json mapid = data.is_object() ? data.value("mapid", Json()) : Json();
        for (int k = 1; k <= 8; ++k) {
            Widget* door = ctl("img_chose" + std::to_string(k));
            if (!door) continue;
            battle::setVisible(kit::find(door, "img_selected"), false);
            // Cleared before the checks below, so a door that is now closed keeps no handler from
            // an earlier draw.
            door->addClickEventListener(nullptr);
            if (!given) continue;
            // Flags count from door 1, and doors past the end of the list are open: with flags 0
            // and 1 only door 2 is closed.
            const bool closed = size_t(k) <= flags.size() && doorClosed(flags[size_t(k - 1)]);
            MyUtil::setGray(door, closed);
            door->setTouchEnabled(!closed);
            if (closed) continue;
            // The map id is held by value and goes back with the choice; it is null when the data
            // had none.
            door->addClickEventListener([this, k, mapid](Widget* w) {
                battle::setVisible(kit::find(w, "img_selected"), true);
                ask("reqChose", {{"chose", k}, {"mapid", mapid}});
                lockDoors();
            });
        }
    }

    // Every open door refuses taps for 0.5 s.
    void lockDoors() {
        // Closed doors are passed over, because the end of the delay would make them tappable.
        for (int k = 1; k <= 8; ++k)
            if (Widget* door = ctl("img_chose" + std::to_string(k)); door && door->isTouchEnabled()) MyUtil::delayEnabled(door, 0.5, true);
    }

    // Resting positions of btn_bagua1 and btn_bagua2, filled by init and read by handlePanelData.
    std::array<engine::Vec2, 2> home_{};
};

}  // namespace
}  // namespace event

// Registered under global names, with all behaviour in the two dialog classes above.
class Panel_bagua : public event::NpcDialog {};
CLIENT_REGISTER_PANEL(Panel_bagua)
class Panel_bagua_chose : public event::DoorDialog {};
CLIENT_REGISTER_PANEL(Panel_bagua_chose)
