/*
 * Works by request and reply: opening sends reqMain, the resMain reply fills the whole screen
 * through showMain, and a resRefresh reply only moves the selection to the newly drawn grade. The
 * status, counts and grade from those replies are kept in members, which decide what the start
 * button sends and whether a re-draw may be requested. A re-draw never changes the grade locally;
 * the selection waits for the server's answer.
 */
#include <algorithm>
#include <string>

#include "app/core/CString.h"
#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The escort's accept screen: the four cart grades with their looks and rewards, the grade drawn,
// the re-draw and the start or continue button. It also writes the carts' looks per grade.
class Panel_yabiao : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelYabiao.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_yabiao.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        // Done once per item in init, so that showLooks and select can later fetch the sprites by
        // name from the same box.
        for (int i = 1; i <= war::kMaxLevel; ++i)
            war::addLookSprites(battle::child(ctl.get("item_" + std::to_string(i)), "box_look"));
        return w;
    }

    void onOpen(const PanelEvent&) override {
        battle::onTap(control(*this, "btn_Start"), [this] { start(); });
        battle::onTap(control(*this, "btn_Refresh"), [this] { redraw(); });
        battle::send(kEntry, {{"cmd", "reqMain"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const Json data = d.value("data", Json());
        const std::string cmd = d.value("cmd", std::string());
        // A re-draw reply is used for its grade only, so rewards, costs and counts on screen
        // remain those of the last resMain.
        if (cmd == "resMain") showMain(data);
        else if (cmd == "resRefresh" && data.is_object() && data.contains("curLv")) select(war::gradeOf(data["curLv"]));
    }

private:
    void start() {
        // The status is copied before the panel is closed, so the send afterwards reads no member
        // of a panel that may already be gone.
        const bool under = curStatus_ == 1;
        if (LayerManager* m = manager()) m->close(panelName());
        battle::send(kEntry, {{"cmd", under ? "continueEscort" : "startEscort"}});
    }

    void redraw() {
        // A refusal text ends the attempt here: it is shown as a local message and no request
        // reaches the server. The counts are passed as optionals because they may not be known
        // yet.
        if (const auto refusal = war::redrawRefusal(curStatus_, numDone_, numTotal_, curLevel_)) {
            if (auto n = ctx().net()) n->notices().alertLocalMsg(std::string(*refusal));
            return;
        }
        battle::send(kEntry, {{"cmd", "reqRefresh"}});
    }

    void showMain(const Json& data) {
        if (!data.is_object() || !data.contains("info")) return;
        // Must be stored before select runs, since select reads the name of the chosen grade from
        // it.
        targetInfo_ = data["info"];
        // Without a numeric `curStatus` the former status stays, and the button text below follows
        // that one.
        if (battle::number(data, "curStatus")) curStatus_ = int(battle::whole(data, "curStatus"));
        select(war::gradeOf(data.value("curLv", Json())));
        battle::setText(control(*this, "btn_Start"),
                        std::string(curStatus_ == 1 ? CString::str_yabiao_contine : CString::str_yabiao_start));
        war::setColoured(control(*this, "txt_RefreshNeed1"),
                         war::costLine(data.value("itemOwn", Json()), data.value("itemNeed", Json())));
        battle::setText(control(*this, "txt_RefreshNeed2"), data.contains("refresh") ? battle::shown(data["refresh"]) : "");
        // Both counts are overwritten by each reply, even with none, so redrawRefusal judges by
        // the latest data. The count line is rewritten only when both are known.
        numDone_ = war::numericField(data, "done");
        numTotal_ = war::numericField(data, "total");
        if (numDone_ && numTotal_) war::setColoured(control(*this, "txt_DoneCount"), war::doneLine(*numDone_, *numTotal_));
        const bool doubled = battle::flagSet(data, "isDouble");
        for (int i = 1; i <= war::kMaxLevel; ++i) {
            Widget* item = control(*this, "item_" + std::to_string(i));
            // Grades count from 1, matching item_1 onward. A grade that is no object is skipped
            // and its item stays as it was.
            const Json& grade = war::entry(targetInfo_, size_t(i));
            if (!item || !grade.is_object()) continue;
            // Award 1 fills the experience text and award 2 the coin text.
            battle::setText(battle::child(item, "txt_exp"), war::awardNum(grade, 1));
            battle::setText(battle::child(item, "txt_coin"), war::awardNum(grade, 2));
            showLooks(item, grade);
            war::writeCartLooks(i, war::cartLooks(grade, i));
            battle::setVisible(battle::child(item, "img_double_exp"), doubled);
            battle::setVisible(battle::child(item, "img_double_coin"), doubled);
        }
    }

    static void showLooks(Widget* item, const Json& grade) {
        Node* box = battle::child(item, "box_look");
        Node* cloth = war::lookSprite(box, "sp_cloth");
        Node* weapon = war::lookSprite(box, "sp_weapon");
        // A grade without a numeric `cloth` hides the sprite, so a look from an earlier reply does
        // not linger; the weapon below is treated the same way.
        if (const auto id = battle::number(grade, "cloth")) MyUtil::showCloth(cloth, platform::checkedInt<int>(*id));
        else battle::setVisible(cloth, false);
        if (const auto id = battle::number(grade, "wp")) war::showMiniLook(weapon, "weapon", platform::checkedInt<int>(*id));
        else battle::setVisible(weapon, false);
        if (const auto stage = battle::number(grade, "wing")) war::showWingLook(war::lookSprite(box, "sp_wing"), platform::checkedInt<int>(*stage), 1.2f);
        if (const auto stage = battle::number(grade, "huti")) {
            Node* huti = war::lookSprite(box, "sp_huti");
            // The effect's name is 880000 plus twice the stage, so stage 3 gives "880006".
            MyUtil::showBinEffect(std::to_string(platform::addClamped(880000, platform::mulClamped(2, platform::checkedInt<int>(*stage)))), huti);
            if (huti) {
                huti->setVisible(true);
                huti->setScale(0.7f);
            }
        }
    }

    // Makes g the current grade and redraws the marks around it. With g = 2 the frame moves to
    // item_2, shadow_2 is hidden, and the other items get their shadow and grey sprites. If no
    // item carries that number the frame is hidden, but curLevel_ still takes the value.
    void select(int g) {
        curLevel_ = g;
        Widget* frame = control(*this, "img_item_select");
        Widget* chosen = control(*this, "item_" + std::to_string(g));
        if (frame) {
            frame->setVisible(chosen != nullptr);
            if (chosen) frame->setPosition(war::centreOf(*chosen));
        }
        for (int i = 1; i <= war::kMaxLevel; ++i) {
            battle::setVisible(control(*this, "shadow_" + std::to_string(i)), i != g);
            Node* box = battle::child(control(*this, "item_" + std::to_string(i)), "box_look");
            for (const char* name : war::kLookSprites) MyUtil::setSpriteGray(war::lookSprite(box, name), i != g);
        }
        // The clamp to 0 comes before the cast because a negative grade such as -1 would otherwise
        // turn into a huge index.
        const Json& grade = war::entry(targetInfo_, size_t(std::max(g, 0)));
        battle::setText(control(*this, "txt_CurTarget"), battle::shownField(grade, "name"));
    }

    // Status 1 means an escort is under way, which turns start into continue.
    int curStatus_ = 0, curLevel_ = 1;
    // Empty until a resMain reply brings numbers, which keeps "unknown" apart from a real 0.
    std::optional<double> numDone_, numTotal_;
    Json targetInfo_;
};

CLIENT_REGISTER_PANEL(Panel_yabiao)
