/*
 * Shows the actor the player has aimed at and keeps the picture current. onUpdate() takes the
 * actor's id and kind from the event and fills the player or the boss half from the native actor's
 * attributes. Later HP changes arrive through freshHpMpChange() and redraw only the bars and
 * numbers, while monster attack events supply the owner and the drops of a boss. targetId_ decides
 * which actor's HP changes are accepted, and built_ holds them off until a first build is done.
 * The top activity box stays folded from opening until onClose().
 */
#include "app/panels/main/Panel_ghosthead.h"

#include <cmath>

#include "app/core/Const.h"
#include "app/ui/WidgetKit.h"
#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/Layer_minitop.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/main/MainTopRules.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/scenes/UISceneGame.h"
#include "app/ui/Com_item.h"
#include "engine/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kLock = "锁定攻击";
constexpr const char* kUnlock = "取消锁定";
constexpr int kLagTag = 7401;

// Colour 1 has the bare name and higher colours carry their number minus one: colour 3 gives
// "sprite_2", and its lag bar "sprite_bai_2".
std::string barName(int colour, bool lag) {
    std::string n = lag ? "sprite_bai" : "sprite";
    if (colour > 1) n += "_" + std::to_string(colour - 1);
    return n;
}

// The lag bar slides to its new value at 0.08 s per percentage point.
void slide(LoadingBar* lag, float to) {
    // Only one slide may drive the bar. The new one starts from the percentage shown at this
    // moment, so a hit during a slide goes on from there: from 80 down to 55 is 25 points, or 2
    // seconds.
    lag->stopActionByTag(kLagTag);
    const float from = lag->getPercent();
    const double seconds = maintop::lagSeconds(from, to);
    if (seconds <= 0) {
        lag->setPercent(to);
        return;
    }
    auto slideAction = ProgressFromTo::create(seconds, from, to);
    slideAction->setTag(kLagTag);
    lag->runAction(slideAction);
}

}  // namespace

NodePtr Panel_ghosthead::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_ghosthead.csb");
    if (!root) return root;
    // The menu exists only if the layout has its box, which is why buildPlayer() tests menu_
    // before using it.
    if (auto* box = kit::find<Widget>(root.get(), "box_operate")) {
        menu_ = PlayerMenu::create(box, PlayerMenuCopy::targetFrame());
        if (auto* op = kit::find<Widget>(root.get(), "btn_operate")) menu_->bindToggle(op);
    }
    // Wired once: the frame closes at its button whatever it shows, a target or none yet.
    if (Widget* close = maintop::child(maintop::child(root.get(), "box_player_head"), "btn_close"))
        close->addClickEventListener([this](Widget*) { closeFrame(); });
    return root;
}

void Panel_ghosthead::onOpen(const PanelEvent& event) {
    const std::string type = event.data.is_object() ? event.data.value("type", std::string()) : std::string();
    if (type != "player" && type != "boss") platform::log("target frame: opened without a player or boss to show");
    // The frame stands where the top activity box folds out: the box folds while the frame shows
    // (onClose opens it again).
    if (Layer_minitop* top = Layer_minitop::live()) top->hideBox();
    listeners().addEventListener(Notify::EVENT_MONSTER_ATTACK_INFO, [this](Event& e) { handleMonsterAttack(e.data); });
}

Node* Panel_ghosthead::box(const char* name) const { return maintop::child(getWidget(), name); }

LoadingBar* Panel_ghosthead::bar(int colour, bool lag) const {
    return maintop::childAs<LoadingBar>(box("img_player_bottom"), barName(colour, lag));
}

void Panel_ghosthead::onUpdate(const PanelEvent& event) {
    const Json& d = event.data;
    if (!d.is_object()) return;
    const std::string type = d.value("type", std::string());
    // The id is read before the type is tested, and an event without a numeric avatarId keeps the
    // former target.
    if (d.contains("avatarId") && d["avatarId"].is_number()) {
        // Actor ids are unsigned 32-bit; anything else names no actor.
        const int64_t id = platform::jsonInt<int64_t>(d["avatarId"]).value_or(-1);
        // A number that does not convert arrives as -1 and ends as 0, the value closeFrame()
        // treats as no target.
        targetId_ = id >= 0 && id <= int64_t{UINT32_MAX} ? uint32_t(id) : 0;
    }
    if (type != "player" && type != "boss") return;
    ghostType_ = type;
    // Both build methods use the actor's view without a null test of their own, so they may run
    // only after this check has found it.
    if (!maintop::actorView(targetId_)) {
        platform::log("target frame: actor {} is not in view", targetId_);
        return;
    }
    if (type == "player") buildPlayer();
    else buildBoss();
    built_ = true;
    if (Layer_minitop* top = Layer_minitop::live()) top->hideBox();
}

void Panel_ghosthead::showFace(bool player) {
    if (Node* p = box("box_player_head")) p->setVisible(player);
    if (Node* b = box("box_monster_head")) b->setVisible(!player);
    if (Node* outer = box("box_player_monster")) outer->setVisible(true);
}

void Panel_ghosthead::buildPlayer() {
    showFace(true);
    Node* player = box("box_player_head");
    native::PixesGhost* view = maintop::actorView(targetId_);
    MainRole* role = MainRole::current();
    if (auto* lock = maintop::childAs<Button>(player, "btn_lock")) {
        lock->setTitleText(role && role->_lockTargetID == targetId_ ? kUnlock : kLock);
        // The handler reads targetId_ when tapped, not when built, so the lock goes to the actor
        // the frame shows at that time. The caption decides the direction of the switch, so it has
        // to change together with _lockTargetID.
        lock->addClickEventListener([this, lock](Widget*) {
            MainRole* r = MainRole::current();
            if (!r) return;
            if (lock->getTitleText() == kLock) {
                r->_lockTargetID = targetId_;
                lock->setTitleText(kUnlock);
            } else {
                r->_lockTargetID = 0;
                lock->setTitleText(kLock);
            }
        });
    }
    const int job = int(native::asInt(view->NetAttr(native::net_job)));
    const int gender = int(native::asInt(view->NetAttr(native::net_gender)));
    const std::string pic = maintop::portraitOf(job, gender);
    // With no portrait name for the job and gender, the picture already on the widget stays.
    if (auto* avatar = maintop::childAs<ImageView>(player, "img_avatar"); avatar && !pic.empty())
        avatar->loadTextureAny(pic + ".png");
    maintop::setText(player, "txt_name", native::asText(view->NetAttr(native::net_name)));
    maintop::setText(player, "txt_level", std::to_string(native::asInt(view->NetAttr(native::net_level))));
    const int64_t hp = native::asInt(view->NetAttr(native::net_hp));
    const int64_t maxHp = native::asInt(view->NetAttr(native::net_maxhp));
    if (auto* b = maintop::childAs<LoadingBar>(player, "sprite")) b->setPercent(float(maintop::hpFraction(hp, maxHp) * 100));
    maintop::setText(player, "txt_progress", std::to_string(hp) + "/" + std::to_string(maxHp));
    if (menu_) {
        // The menu is hidden before it gets the new name and id, so a menu left open for the
        // former target does not stay up for this one.
        menu_->hide();
        menu_->bind(native::asText(view->NetAttr(native::net_name)), targetId_);
    }
}

void Panel_ghosthead::closeFrame() {
    const uint32_t id = targetId_;
    if (native::PixesGhost* view = maintop::actorView(id)) view->remEffect("selected");
    MainRole* role = MainRole::current();
    // The aim is cleared only while it still points at this actor; an aim that has moved on to
    // another one is kept.
    if (role && role->aimGhostID() == id && id) role->_aimGhostID = 0;
    // Whatever was chosen since (an NPC talked to lets the player go), the next tap on the player
    // opens the frame again.
    if (UISceneGame* game = UISceneGame::current()) game->setCurObject(0);
    if (LayerManager* lm = maintop::layers()) lm->close(panelName());
}

void Panel_ghosthead::onClose() {
    if (Layer_minitop* top = Layer_minitop::live()) top->showBox();
}

void Panel_ghosthead::buildBoss() {
    showFace(false);
    Node* boss = box("box_monster_head");
    native::PixesGhost* view = maintop::actorView(targetId_);
    maintop::setText(boss, "txt_name", maintop::withoutDigits(native::asText(view->NetAttr(native::net_name))));
    maintop::setText(boss, "txt_level", std::to_string(native::asInt(view->NetAttr(native::net_level))));
    if (auto* avatar = maintop::childAs<ImageView>(boss, "img_avatar"))
        avatar->loadTextureAny("monhead/" + std::to_string(native::asInt(view->NetAttr(native::net_cloth))) + ".png");
    const int64_t hp = native::asInt(view->NetAttr(native::net_hp));
    const int64_t maxHp = native::asInt(view->NetAttr(native::net_maxhp));
    // As a first drawing this sets the lag bars at once instead of sliding them from the former
    // target's values.
    drawBossHp(hp, maxHp, true);
    maintop::setText(boss, "txt_progress", std::to_string(hp) + "/" + std::to_string(maxHp));
    showOwner();
    showDrops(false);
}

// Draws at most two of the stacked HP layers: the current one at its fraction and, if there is
// one, the full layer beneath it. All ten bars are hidden first, so colours used by an earlier HP
// value do not remain visible.
void Panel_ghosthead::drawBossHp(int64_t hp, int64_t maxHp, bool first) {
    for (int c = 1; c <= 5; ++c)
        for (bool lag : {false, true})
            if (LoadingBar* b = bar(c, lag)) b->setVisible(false);
    const maintop::HpLayers l = maintop::hpLayers(hp, maxHp);
    auto draw = [&](int colour, float percent, int z, bool current) {
        LoadingBar* b = bar(colour, false);
        LoadingBar* lag = bar(colour, true);
        if (b) {
            b->setVisible(true);
            b->setPercent(percent);
            // The beneath layer (z 1) puts its bar at 3 and its lag bar at 2, the current layer (z
            // 2) at 5 and 4. Each lag bar thus lies right under its own bar and above everything
            // of the lower layer.
            b->setLocalZOrder(z * 2 + 1);
        }
        if (lag) {
            lag->setVisible(true);
            lag->setLocalZOrder(z * 2);
            // The beneath layer's lag bar is set straight to 100. When that layer later becomes
            // the current one, its slide therefore starts from full.
            if (first || !current) {
                lag->stopActionByTag(kLagTag);
                lag->setPercent(percent);
            } else {
                slide(lag, percent);
            }
        }
    };
    if (l.beneath) draw(l.beneath, 100, 1, false);
    draw(l.bar, float(l.fraction * 100), 2, true);
    if (auto* counter = maintop::childAs<Text>(box("box_monster_head"), "txt_bnum")) {
        // The layer counter stays hidden on the first drawing and can appear from the first HP
        // change on.
        counter->setVisible(!first && l.counter > 0);
        if (l.counter > 0) counter->setString("X " + std::to_string(l.counter));
    }
}

void Panel_ghosthead::freshHpMpChange(uint32_t id, int64_t hp, int64_t maxHp) {
    // Changes of other actors are dropped here, as are those that come before the frame has been
    // built or without a widget.
    if (id != targetId_ || !built_ || !getWidget()) return;
    if (ghostType_ == "boss") {
        Node* boss = box("box_monster_head");
        if (!boss) return;
        drawBossHp(hp, maxHp, false);
        maintop::setText(boss, "txt_progress", std::to_string(hp) + "/" + std::to_string(maxHp));
        // A boss at 0 HP closes the frame; a player at 0 HP keeps it open with an empty bar.
        if (hp <= 0)
            if (LayerManager* lm = maintop::layers()) lm->close(panelName());
    } else if (ghostType_ == "player") {
        Node* player = box("box_player_head");
        if (!player) return;
        if (auto* b = maintop::childAs<LoadingBar>(player, "sprite")) b->setPercent(float(maintop::hpFraction(hp, maxHp) * 100));
        maintop::setText(player, "txt_progress", std::to_string(hp) + "/" + std::to_string(maxHp));
    }
}

void Panel_ghosthead::showOwner() {
    native::PixesGhost* owner = maintop::actorView(atker_);
    // An owner who cannot be found among the actors is shown as "空".
    maintop::setText(box("box_monster_head"), "txt_guishu", owner ? native::asText(owner->NetAttr(native::net_name)) : "空");
}

// Fills the drop row from the stored drop text. An attack event passes true and goes through
// itemFlag_; buildBoss() passes false, which redraws the row and leaves the flag alone.
void Panel_ghosthead::showDrops(bool touchFlag) {
    auto* row = maintop::childAs<ListView>(box("box_monster_head"), "list_items");
    if (!row) return;
    const std::vector<std::string> pieces = hasDrops_ ? maintop::dropPieces(dropItems_) : std::vector<std::string>{};
    // One piece or none hides the row. On an attack event this also clears itemFlag_, so a later
    // event with more pieces can build the row again.
    if (pieces.size() <= 1) {
        row->setVisible(false);
        if (touchFlag) itemFlag_ = false;
        return;
    }
    if (touchFlag) {
        // Once an attack event has built the row, further ones stop here and the cells are not
        // created anew on every attack.
        if (itemFlag_) return;
        itemFlag_ = true;
    }
    row->setVisible(true);
    // The row may still hold the cells of an earlier call, and the new ones would be appended
    // behind them.
    row->removeAllItems();
    row->setItemsMargin(-28);
    for (const auto& piece : pieces) {
        const auto typeId = platform::textInt<int>(piece);
        // A piece that is not a number is skipped alone; the rest of the row still appears.
        if (!typeId) {
            platform::log("monster drops: \"{}\" is not an item type id, dropped", platform::utf8Head(piece, 40));
            continue;
        }
        auto cell = Com_itemById::create(Json(*typeId));
        cell->setScale(0.5f);
        row->pushBackCustomItem(cell);
    }
}

// Takes the owner and the drops from an attack, but only for the monster the role is aiming at; an
// id of 0 is ignored. The values are stored before the redraw because showOwner() and showDrops()
// read them from the members, as they do again when buildBoss() runs.
void Panel_ghosthead::handleMonsterAttack(const Json& e) {
    if (!getWidget() || !e.is_object()) return;
    MainRole* role = MainRole::current();
    const uint32_t monster = e.value("mId", 0u);
    if (!role || role->aimGhostID() != monster || !monster) return;
    bossId_ = int(monster);
    atker_ = e.value("mMyAttacker", 0u);
    dropItems_ = e.value("mDropItems", std::string());
    hasDrops_ = true;
    showOwner();
    showDrops(true);
}

CLIENT_REGISTER_PANEL(Panel_ghosthead)
