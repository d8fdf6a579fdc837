/*
 * Shows who holds the royal city and sends the reward claims. onOpen binds the three claim
 * buttons, while onUpdate fills the names, the box visibility and the reward places from the
 * server's data. A claim only sends a request: the panel does not change its own display after a
 * tap.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The royal-city war's NPC: the holding guild and its lord, and the lord's, the members' and the
// worship rewards to claim.
class Panel_wczb : public Panel {
public:
    static constexpr const char* kEntry = "npc.wczb.onPanelData";

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_wczb.csb"); }

    void onOpen(const PanelEvent&) override {
        const std::pair<const char*, const char*> buttons[] = {
            {"box_kingawd", "reqKingAward"}, {"box_memberawd", "reqMemberAward"}, {"box_mobaiawd", "reqMobaiAward"}};
        // Each button is looked up inside its own box because all three share the name btn_award.
        // The captured action points to a string literal, so it stays valid after the local array
        // is gone.
        for (const auto& [box, action] : buttons)
            battle::onTap(battle::child(control(*this, box), "btn_award"), [action] {
                battle::send(kEntry, {{"actionid", action}});
                battle::playClick();
            });
    }

    void onUpdate(const PanelEvent& e) override {
        const Json& d = e.data;
        if (!d.is_object()) return;
        const std::string guild = battle::shownField(d, "guild"), king = battle::shownField(d, "king_name");
        // Absent flags are read as 0.
        const war::RoyalBoxes boxes = war::royalBoxes(battle::whole(d, "kingFlag"), battle::whole(d, "memberFlag"));
        Widget* kingBox = control(*this, "box_kingawd");
        Widget* memberBox = control(*this, "box_memberawd");
        battle::setVisible(kingBox, boxes.king);
        battle::setVisible(memberBox, boxes.member);
        // With no holding guild the king and member places are not filled, although the visibility
        // of their boxes still follows the flags. The worship rewards below do not depend on a
        // guild.
        if (!guild.empty()) {
            if (boxes.king) war::showAwardPlaces(kingBox, d.value("kingawards", Json()));
            if (boxes.member) war::showAwardPlaces(memberBox, d.value("memberawards", Json()));
        }
        Widget* desp = control(*this, "box_taskdesp");
        // An absent name arrives as an empty text and gets the vacancy wording.
        battle::setText(battle::child(desp, "txt_guild"), guild.empty() ? "王城行会虚位以待" : guild);
        battle::setText(battle::child(desp, "txt_king"), king.empty() ? "王城城主虚位以待" : king);
        war::showAwardPlaces(control(*this, "box_mobaiawd"), d.value("mobaiawards", Json()));
    }
};

CLIENT_REGISTER_PANEL(Panel_wczb)
