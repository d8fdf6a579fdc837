/*
 * Shows three people with their looks and the name of a guild, all from one server reply. Opening
 * only wires the travel button and asks for the data; the resKingInfo reply then fills each
 * person's box through one shared method. The sprites that carry the looks are added when the
 * layout loads, so they exist before a reply can need them.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/ui/WidgetKit.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The sand city: the holding guild, its lord and the two deputies with their looks, and the way
// there.
class Panel_shacheng : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelSczb.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_shacheng.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        // The sprite names must match those that fill looks up later through war::lookSprite.
        for (const char* box : {"box_cz", "box_fcz1", "box_fcz2"})
            war::addSprites(battle::child(ctl.get(box), "box_look"),
                            {"sprite_wing", "sprite_cloth", "sprite_weapon"});
        return w;
    }

    void onOpen(const PanelEvent&) override {
        battle::onTap(control(*this, "btn_go"), [] { battle::send(kEntry, {{"cmd", "gotoSc"}}); });
        battle::send(kEntry, {{"cmd", "reqKingInfo"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "resKingInfo") return;
        const Json result = d.value("result", Json());
        // Without the lord's record nothing is redrawn, not even the guild name.
        if (!result.is_object() || !result.contains("czinfo")) return;
        // An empty guild name shows the vacant-seat text instead.
        const std::string guild = battle::shownField(result, "guild");
        battle::setText(control(*this, "txt_guild"), guild.empty() ? "*虚位以待*" : guild);
        fill("box_cz", result["czinfo"]);
        // Crosswise: the second deputy on the left, the first on the right.
        fill("box_fcz1", result.value("fczinfo2", Json()));
        fill("box_fcz2", result.value("fczinfo1", Json()));
    }

private:
    // A record that is no object or has no king_name leaves the box as it is, which also covers a
    // deputy missing from the reply, since the caller then passes a null value.
    void fill(const char* boxName, const Json& record) {
        Widget* box = control(*this, boxName);
        if (!box || !record.is_object() || !record.contains("king_name")) return;
        battle::setText(battle::child(box, "txt_roleName"), battle::shownField(record, "king_name"));
        Node* looks = battle::child(box, "box_look");
        Node* cloth = war::lookSprite(looks, "sprite_cloth");
        Node* weapon = war::lookSprite(looks, "sprite_weapon");
        // Cloth and weapon are treated alike: personLook picks the look from the record with a
        // default passed in, and the sprite is hidden if no id comes back.
        if (const auto id = war::personLook(record, "king_cloth", war::kDefaultCloth)) war::showMiniLook(cloth, "cloth", *id);
        else battle::setVisible(cloth, false);
        if (const auto id = war::personLook(record, "king_weapon", war::kDefaultWeapon)) war::showMiniLook(weapon, "weapon", *id);
        else battle::setVisible(weapon, false);
        // Only a wing number above 0 is drawn, so 0 means no wing to show.
        if (const auto wing = battle::number(record, "king_wing"); wing && *wing > 0)
            war::showWingLook(war::lookSprite(looks, "sprite_wing"), platform::checkedInt<int>(*wing), 1.5f);
    }
};

CLIENT_REGISTER_PANEL(Panel_shacheng)
