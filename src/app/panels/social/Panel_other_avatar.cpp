/*
 * Shows another player's equipment by asking the server for it and drawing the answers as they
 * come. onOpen wires two events and the item cells, then calls request, which clears the old
 * picture and sends the query; onUpdate calls request again for a different name. The summary
 * arrives in onInfo, which stores it in info_ and draws text, clothes, weapon and wing, while worn
 * items are read from the trade client's mOthersItems. name_ ties the answers to the player asked
 * for last, so it has to be set before the query goes out.
 */
#include "app/panels/social/Panel_other_avatar.h"

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Gives an empty name for a missing or non-string avatarName, which onOpen treats as a failed
// opening and onUpdate ignores.
std::string nameOf(const PanelEvent& e) {
    if (!e.data.is_object() || !e.data.contains("avatarName") || !e.data["avatarName"].is_string()) return {};
    return e.data["avatarName"].get<std::string>();
}

// Takes any JSON number, fractions included, through checkedInt; a missing key or a number sent as
// text gives the fallback.
int intOf(const Json& o, const char* key, int fallback = 0) {
    return o.is_object() && o.contains(key) && o[key].is_number() ? platform::checkedInt<int>(o[key].get<double>()) : fallback;
}

}  // namespace

NodePtr Panel_other_avatar::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_other_avatar.csb");
    if (!root) return root;
    // The doll's sprites are added before sprite_cloth is looked up. Its x is kept as the
    // unshifted base, because drawCloth moves the sprite later.
    items::addDollSprites(maintop::child(root.get(), "box_doll"));
    Node* doll = maintop::child(root.get(), "box_doll");
    if (Node* cloth = doll ? doll->getChildByName("sprite_cloth") : nullptr) clothX_ = cloth->getPositionX();
    return root;
}

void Panel_other_avatar::onOpen(const PanelEvent& e) {
    const std::string name = nameOf(e);
    if (name.empty()) {
        platform::log("Panel_other_avatar: opened without avatarName");
        // Leaves before any listener is added or request is sent.
        close();
        return;
    }
    listeners().addEventListener(Notify::EVENT_PLAYER_INFO, [this](Event& ev) { onInfo(ev.data); });
    // Only clothes and weapon are redrawn, as they are the worn items seen on the doll. An event
    // without a position reads as 0.
    listeners().addEventListener(Notify::EVENT_OTHER_ITEM_CHANGE, [this](Event& ev) {
        const int pos = intOf(ev.data, "pos", 0);
        if (pos == Const::ITEM_WEAPON_POSITION) drawWeapon();
        if (pos == Const::ITEM_CLOTH_POSITION) drawCloth();
    });
    Widget* box = maintop::child(getWidget(), "box_items");
    for (size_t k = 0; k < Const::bodyPoses.size() && box; ++k) {
        // Holders are named from 1, so bodyPoses[0] goes into img_1. A position whose holder is
        // missing from the layout is skipped.
        Widget* holder = kit::find(box, "img_" + std::to_string(k + 1));
        if (!holder) continue;
        MyUtil::ShowByPosOptions o;
        o.isOtherPlayer = true;
        if (Com_item* cell = MyUtil::showItemByPos(holder, Const::bodyPoses[k], o)) cell->hideNoItem(true);
    }
    request(name);
}

void Panel_other_avatar::onUpdate(const PanelEvent& e) {
    // Opened again for another player: that player is asked for and drawn.
    const std::string name = nameOf(e);
    if (!name.empty() && name != name_) request(name);
}

// Without a network client it returns before touching anything, so name_ keeps the old player and
// a later onUpdate can ask for the new one.
void Panel_other_avatar::request(const std::string& name) {
    auto n = ctx().net();
    if (!n) return;
    name_ = name;
    // With info_ null, drawWeapon, drawWing and the bare body in drawCloth draw nothing until the
    // new summary is in.
    info_ = Json();
    Node* doll = maintop::child(getWidget(), "box_doll");
    // Sprites and texts are cleared here because the draw methods skip what a player lacks:
    // without a wing level or a guild, for instance, the last player's would stay.
    for (const char* s : {"sprite_cloth", "sprite_weapon", "sprite_wing"})
        if (Node* sprite = doll ? doll->getChildByName(s) : nullptr) sprite->setVisible(false);
    for (const char* t : {"txt_roleName", "txt_guildName", "txt_lv", "txt_job", "atlas_fight"}) maintop::setText(getWidget(), t, "");
    n->friends().CheckPlayerEquip(name);
}

void Panel_other_avatar::onInfo(const Json& event) {
    const Json info = event.is_object() && event.contains("pInfo") ? event["pInfo"] : Json();
    // An answer without a summary object closes the panel, as there is nothing to show.
    if (!info.is_object()) {
        close();
        return;
    }
    // A late summary of the player shown before this one.
    if (info.value("name", std::string()) != name_) return;
    info_ = info;
    drawSummary();
    drawCloth();
    drawWeapon();
    drawWing();
}

void Panel_other_avatar::drawSummary() {
    Node* root = getWidget();
    maintop::setText(root, "txt_roleName", info_.value("name", std::string()));
    const std::string guild = info_.value("guild", std::string());
    if (!guild.empty()) maintop::setText(root, "txt_guildName", items::guildLine(guild));
    maintop::setText(root, "txt_lv", items::levelText(intOf(info_, "zslv"), intOf(info_, "level")));
    maintop::setText(root, "txt_job", std::string(Const::gender_name(intOf(info_, "gender"))) +
                                          std::string(Const::job_name(intOf(info_, "job"))));
    maintop::setText(root, "atlas_fight", std::to_string(intOf(info_, "fightpoint")));
}

// Worn clothes need only the item record, while the bare body needs the gender from the summary.
// That is why the info_ test comes after the item branch, not at the top.
void Panel_other_avatar::drawCloth() {
    auto n = ctx().net();
    Node* doll = maintop::child(getWidget(), "box_doll");
    Node* sprite = doll ? doll->getChildByName("sprite_cloth") : nullptr;
    if (!n || !sprite) return;
    auto it = n->trade()->mOthersItems.find(Const::ITEM_CLOTH_POSITION);
    if (it != n->trade()->mOthersItems.end()) {
        NodeRef ref(sprite);
        const float x = clothX_;
        // Drawn once the definition is held: at once, or when the server's answer comes.
        // One waiting lookup at a time: the cell of an earlier call goes.
        if (Node* old = doll->getChildByName("cloth_lookup")) old->removeFromParent();
        // Tells an answer given inside create from one that comes later. Only in the second case
        // is the cell hung on the doll, hidden, so that it lives until the answer and can be found
        // by name and removed.
        auto done = std::make_shared<bool>(false);
        auto cell = Com_itemById::create(it->second.mTypeID, [ref, x, done](Com_item&, const ItemDef& def) {
            *done = true;
            if (auto s = ref.lock()) {
                // Puts back the base x, since an earlier female body may have left the sprite
                // shifted.
                s->setPositionX(x);
                MyUtil::showCloth(s.get(), def.mResourceID);
            }
        });
        if (cell && !*done) {
            cell->setName("cloth_lookup");
            cell->setVisible(false);
            doll->addChild(cell);
        }
        return;
    }
    if (!info_.is_object()) return;
    const bool male = intOf(info_, "gender") == Const::SEX_MALE;
    // The female body sits 3 units further left: with a base of 120 it is placed at 117, the male
    // one at 120.
    sprite->setPositionX(male ? clothX_ : clothX_ - kFemaleShift);
    MyUtil::showCloth(sprite, male ? kMaleBody : kFemaleBody);
}

void Panel_other_avatar::drawWeapon() {
    auto n = ctx().net();
    Node* doll = maintop::child(getWidget(), "box_doll");
    Node* sprite = doll ? doll->getChildByName("sprite_weapon") : nullptr;
    if (!n || !sprite || !info_.is_object()) return;
    auto it = n->trade()->mOthersItems.find(Const::ITEM_WEAPON_POSITION);
    if (it == n->trade()->mOthersItems.end()) return;
    // The definition may come after the panel is gone, so the sprite is held by a NodeRef; a dead
    // one locks to null and the callback returns.
    NodeRef ref(sprite);
    // The weapon picture is the same for either gender.
    auto show = [ref](const ItemDef& def) {
        auto* s = dynamic_cast<engine::Sprite*>(ref.lock().get());
        if (!s) return;
        s->stopAllActions();
        // The picture is chosen by resource id, not item type: resource 12 loads
        // miniavatar/weapon/12.png.
        s->setTexture("miniavatar/weapon/" + std::to_string(def.mResourceID) + ".png");
        s->setVisible(true);
    };
    MyUtil::getItemDef(Json(it->second.mTypeID), show);
}

void Panel_other_avatar::drawWing() {
    Node* doll = maintop::child(getWidget(), "box_doll");
    Node* sprite = doll ? doll->getChildByName("sprite_wing") : nullptr;
    // Without a numeric wingLv the wing stays hidden, as request left it.
    if (!sprite || !info_.is_object() || !info_.contains("wingLv") || !info_["wingLv"].is_number()) return;
    MyUtil::showWing2(sprite, platform::checkedInt<int>(info_["wingLv"].get<double>()));
}

// Reached when the panel is opened without a name and when the server sends no summary.
void Panel_other_avatar::close() {
    if (LayerManager* lm = manager()) lm->close(panelName(), true);
}

CLIENT_REGISTER_PANEL(Panel_other_avatar)
