/*
 * Runs the skill wheel: slots filled from a list of ids, their taps, and the masks that show
 * cool-downs. onOpen requests the list, handlePanelData stores it in skillIds_, and initTouch
 * draws it and puts the slots back on page 1. A tap reads its slot's value at that moment and uses
 * a skill or an item. Skill masks start when handleSkillCD hears of a success, item masks at the
 * tap, and a running mask blocks its slot. Slot indexes count from 1, while skillIds_ and masks_
 * count from 0.
 */
#include "app/panels/main/Layer_miniskill.h"

#include <algorithm>
#include <cmath>

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/autoplay/AutoPlay.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/MainKit.h"
#include "app/panels/main/SkillWheelGestures.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_progressBar.h"
#include "engine/Actions.h"
#include "engine/ui/ImageView.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Lets a new fade stop the previous one without touching other actions on the widget.
constexpr int kFadeTag = 7106;
// Using one of these with nothing to fight leaves automatic walking and fighting as they are;
// other skills stop both.
constexpr int kStaySkills[] = {Const::SKILL_TYPE_QuanYueDaoFa, Const::SKILL_TYPE_LieYanZhan,
                               Const::SKILL_TYPE_ZhuRiJianFa,  Const::SKILL_TYPE_FaShenDun,
                               Const::SKILL_TYPE_WuJiZhaoHuan, Const::SKILL_TYPE_YouLingZhanJiaShu};
// The one skill whose picture is grey while autoQydf_ is off; each tap flips that flag.
constexpr int kToggleSkill = Const::SKILL_TYPE_QuanYueDaoFa;
// Compared with the item definition's name, so it has to match that text exactly.
constexpr const char* kRandomStone = "随机传送石";
constexpr const char* kNoItem = "物品数量不足";

bool isStaySkill(int id) {
    for (int s : kStaySkills)
        if (s == id) return true;
    return false;
}

}  // namespace

SlotKind slotKind(std::optional<double> v) {
    // Written as a negation so that NaN, for which every comparison is false, also counts as
    // empty.
    if (!v || !(*v > 0)) return SlotKind::Empty;
    if (*v < 1000) return SlotKind::Skill;
    if (*v <= 10000) return SlotKind::Reserved;
    return SlotKind::Item;
}

int basicSkillOf(int job) {
    switch (job) {
        case 101: return 201;
        case 102: return 301;
        default: return 100;
    }
}

Widget* Layer_miniskill::slot(int index) const { return control("image" + std::to_string(index)); }

NodePtr Layer_miniskill::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_main_miniskill.csb");
    if (!w) return nullptr;
    // Lets the fade that switchPanelState runs on the root reach the slots and buttons.
    w->setCascadeOpacityEnabled(true);
    const kit::Controls ctl(w.get(), panelName());
    for (int i = 1; i <= kSlots; ++i) {
        Widget* s = ctl.get("image" + std::to_string(i));
        if (!s) continue;
        s->setTag(i);
        // The mask starts at 0, covering nothing, and lies above the slot's picture. A slot
        // missing from the layout leaves its entry null, which sweep and maskSweeps check.
        auto mask = Com_progressBar::create("img_skillmask.png", s, Vec2{44, 44}, "radial");
        mask->setScale(1.1f);
        mask->setPercentage(0);
        mask->setLocalZOrder(10);
        masks_[size_t(i - 1)] = mask;
    }
    for (const char* hidden : {"list_near", "img_shang", "img_xia"})
        if (Widget* c = ctl.get(hidden)) c->setVisible(false);
    return w;
}

void Layer_miniskill::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_SKILL_CHANGE, [this](Event& e) { handleSkillCD(e.data); });
    // Shown while the bottom bar is folded; a bar that opened first has told no one yet.
    if (Node* w = getWidget()) {
        const services::BottomBar* bar = services::bottomBar();
        w->setVisible(bar && bar->getPKState());
    }
    // The answer comes through handlePanelData; the slots are not filled until then.
    mainkit::send("newgui.PanelSkill.onPanelData", Json{{"actionid", "reqLoadSkillIds"}});
    // Without a role the basic skill stays at its default of 100.
    if (MainRole* r = mainkit::role()) basicSkill_ = basicSkillOf(int(r->getAttrInt(native::net_job)));
    bindTaps();
    // Swipes turn the ring's page; drags from the basic attack switch the target.
    if (auto* root = dynamic_cast<Widget*>(getWidget())) {
        gestures_ = wheel::Gestures::create(root);
        gestures_->initLayerBlock();
    }
}

int Layer_miniskill::curPage() const { return gestures_ ? gestures_->curPage() : 1; }

void Layer_miniskill::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string action = d.value("actionid", std::string());
    if (action != "resSkillInfo" && action != "changeSkillIds" && action != "resUpSkill") return;
    // A message without a usable list is dropped whole, so the slots keep what they show.
    if (!d.contains("mSkillIds") || !d["mSkillIds"].is_array()) {
        platform::log("skill wheel: '{}' without a list mSkillIds dropped", action);
        return;
    }
    skillIds_ = d["mSkillIds"];
    initTouch();
}

// Index 3 reads skillIds_[2]. A list shorter than the ring leaves the remaining slots without a
// value, which slotKind counts as empty.
std::optional<double> Layer_miniskill::slotValue(int index) const {
    if (index < 1 || size_t(index) > skillIds_.size()) return std::nullopt;
    const Json& v = skillIds_[size_t(index - 1)];
    if (!v.is_number()) return std::nullopt;
    return v.get<double>();
}

// The mask's running action is the cool-down state itself; no separate timer is kept.
bool Layer_miniskill::maskSweeps(int index) const {
    if (index < 1 || index > kSlots) return false;
    const auto& m = masks_[size_t(index - 1)];
    return m && m->getNumberOfRunningActions() > 0;
}

// Redraws every slot from skillIds_, then resets the ring. It can run again after each new list,
// because the taps are bound elsewhere and look up the value themselves.
void Layer_miniskill::initTouch() {
    auto n = ctx().net();
    for (int i = 1; i <= kSlots; ++i) {
        Widget* s = slot(i);
        if (!s) continue;
        auto* pic = kit::find<ImageView>(s, "imageskill");
        const std::optional<double> v = slotValue(i);
        const SlotKind kind = slotKind(v);
        // An empty slot and a value the wheel cannot use show nothing and take no taps.
        const bool usable = kind == SlotKind::Skill || kind == SlotKind::Item;
        s->setTouchEnabled(usable);
        if (!pic) continue;
        pic->setVisible(usable);
        if (kind == SlotKind::Skill) {
            const int id = int(*v);
            pic->loadTextureAny("skill/skill" + std::to_string(id) + ".png");
            pic->setGrey(id == kToggleSkill && !autoQydf_);
        } else if (kind == SlotKind::Item) {
            // The same picture may have shown the greyed toggle skill before.
            pic->setGrey(false);
            const ItemDef* def = n ? n->items().getItemDefByID(Json(platform::checkedInt<int64_t>(*v))) : nullptr;
            // Without a definition or an icon id the picture keeps its previous texture.
            if (def && def->mIconID > 0) pic->loadTextureAny("picicon/" + std::to_string(def->mIconID) + ".png");
        }
    }
    // The ring's places, measured once; the slots go back to page 1.
    if (imgInitPos_.empty())
        if (auto ring = wheel::ringOf(control("mini_skill"), slot(1))) imgInitPos_.assign(ring->begin(), ring->end());
    // Running moves are stopped first, or they would carry a slot away from the place it is given
    // here. The second limit covers a ring that could not be measured, when no slot is moved.
    for (int i = 1; i <= kSlots && size_t(i) <= imgInitPos_.size(); ++i)
        if (Widget* s = slot(i)) {
            s->stopAllActions();
            s->setPosition(imgInitPos_[size_t(i - 1)]);
        }
    // The gestures take a complete ring of twelve places or none.
    if (gestures_ && imgInitPos_.size() == size_t(kSlots)) {
        std::array<Vec2, kSlots> ring{};
        std::copy(imgInitPos_.begin(), imgInitPos_.end(), ring.begin());
        gestures_->setRing(ring);
    }
    // Comes after the slots are back in place, so that the page number agrees with what is shown.
    if (gestures_) gestures_->resetPage();
}

// Stores the list without drawing it: the slots stay blank and take no taps until initTouch runs.
// Anything but an array empties the wheel.
void Layer_miniskill::resetSkillPos(const Json& ids) {
    skillIds_ = ids.is_array() ? ids : Json::array();
    for (int i = 1; i <= kSlots; ++i) {
        Widget* s = slot(i);
        if (!s) continue;
        s->setTouchEnabled(false);
        if (Widget* pic = kit::find(s, "imageskill")) pic->setVisible(false);
    }
}

// ---- taps ----

void Layer_miniskill::bindTaps() {
    // Bound once with the index alone, so a changed list needs no new listeners.
    for (int i = 1; i <= kSlots; ++i)
        if (Widget* s = slot(i)) s->addClickEventListener([this, i](Widget*) { tapSlot(i); });
    mainkit::onTap(control("btn_ptgj"), [this] { tapBasicAttack(); });
    mainkit::onTap(control("btn_shiqu"), [] {
        if (MainRole* r = mainkit::role()) r->pickUpItem();
    });
}

// Tells whether a tap should lead into automatic fighting. With a visible target the answer
// depends on it alone: a monster gives true, anything else false, even during automatic fighting.
// Without one it is true only when automatic fighting is on and finds a boss or normal monster
// near.
bool Layer_miniskill::fightDecision() {
    MainRole* r = mainkit::role();
    if (!r) return false;
    native::CCGhostManager& gm = mainkit::ghosts();
    // Any view of the target counts: monsters are drawn without body parts, so they have a view
    // but no avatar view.
    if (gm.getPixesGhostByID(r->_aimGhostID)) {
        native::NetGhost* g = gm.client().getGhostByID(r->_aimGhostID);
        return g && g->type() == native::GHOST_MONSTER;
    }
    return r->_autoFight && r->autoPlay().getNearBossOrNormal() != nullptr;
}

void Layer_miniskill::tapSlot(int index) {
    const std::optional<double> v = slotValue(index);
    const SlotKind kind = slotKind(v);
    if (kind == SlotKind::Empty || kind == SlotKind::Reserved || maskSweeps(index)) return;
    MainRole* r = mainkit::role();
    if (!r) return;
    if (kind == SlotKind::Skill) {
        const int id = int(*v);
        r->lastClickSkill = id;
        // Comes before fightDecision, which therefore judges the target as useSkill leaves it.
        r->useSkill(id);
        if (fightDecision()) {
            r->startAutoFight();
        } else if (!isStaySkill(id)) {
            r->autoPlay().stopAutoMove();
            r->stopAutoFight();
        }
        if (id == kToggleSkill) {
            // Flipped at the tap, without waiting for an answer, and the picture follows at once.
            autoQydf_ = !autoQydf_;
            if (auto* pic = kit::find<ImageView>(slot(index), "imageskill"))
                pic->setGrey(!autoQydf_);
        }
        return;
    }
    // Holds the slot for one second against repeated taps. It starts before the bag is looked at,
    // so an item that has run out is held as well.
    sweep(index, 1.0);
    auto n = ctx().net();
    if (!n) return;
    const Json type = platform::checkedInt<int64_t>(*v);
    const int pos = n->items().getItemPosByType(type);
    // The position -999 means that the bag has no item of this type.
    if (pos == -999) {
        n->notices().alertLocalMsg(kNoItem);
        return;
    }
    n->items().BagUseItem(pos, platform::checkedInt<int>(*v));
    const ItemDef* def = n->items().getItemDefByID(type);
    // The random-teleport stone also ends walking and fighting; other items leave both running.
    if (def && def->mName == kRandomStone) r->stopMoveAndFight();
}

void Layer_miniskill::tapBasicAttack() {
    // Each slot that holds the basic skill is checked, so its cool-down there blocks this button
    // too. An empty slot never matches.
    for (int i = 1; i <= kSlots; ++i)
        if (slotValue(i) == double(basicSkill_) && maskSweeps(i)) return;
    MainRole* r = mainkit::role();
    if (!r) return;
    r->autoPlay().stopAutoMove();
    // Decided before a skill is used, unlike in tapSlot, and acted on after it.
    const bool fight = fightDecision();
    // Level comes first: at level 10 the plain attack is used even on a mineral, while from 11 a
    // mineral gets the mining skill and other targets the job's basic skill.
    if (r->getAttrInt(native::net_level) < 11) r->useSkill(Const::SKILL_TYPE_PuTongGongJi);
    else if (r->autoPlay().isAimGhostMineral()) r->useSkill(Const::SKILL_TYPE_WAKUANG);
    else r->useSkill(basicSkill_);
    if (fight) r->startAutoFight();
}

// ---- cool-down masks ----

void Layer_miniskill::sweep(int index, double seconds) {
    // The index must be 1 to 12; it is not checked here, and the callers take it from their slot
    // loops.
    const auto& m = masks_[size_t(index - 1)];
    if (!m) return;
    // An earlier sweep must end first, or two actions would set the same percentage.
    m->stopAllActions();
    m->runPercentFromTo(seconds, 100, 0);
}

void Layer_miniskill::handleSkillCD(const Json& e) {
    // Only a numeric result of 0 starts a cool-down; a failed use leaves the masks alone.
    if (!e.is_object() || !e.contains("result") || !e["result"].is_number() || e["result"].get<double>() != 0) return;
    if (!e.contains("skill") || !e["skill"].is_number()) return;
    const double skill = e["skill"].get<double>();
    if (!(skill > 0)) return;
    // Milliseconds become seconds, with a floating divisor to keep the fraction: 1500 gives 1.5.
    const double seconds = MainRole::getSkillCD(int(skill)) / 1000.0;
    // A skill placed in several slots sweeps in all of them.
    for (int i = 1; i <= kSlots; ++i)
        if (slotValue(i) == skill) sweep(i, seconds);
}

// ---- show and hide, forwarders ----

void Layer_miniskill::switchPanelState(double seconds, const std::string& state) {
    Node* w = getWidget();
    if (!w) return;
    // Stopped for any state, so an unknown one ends a running fade and starts nothing.
    w->stopActionByTag(kFadeTag);
    ActionPtr fade;
    if (state == "show") {
        // Made visible before the fade, which could not be seen on a hidden widget.
        w->setVisible(true);
        fade = EaseAction::create(FadeTo::create(seconds, 255), EaseKind::SineOut);
    } else if (state == "hide") {
        // Hiding follows the fade in sequence, because a widget at opacity 0 would still count as
        // visible.
        fade = Sequence::create({EaseAction::create(FadeTo::create(seconds, 0), EaseKind::SineOut), Hide::create()});
    } else {
        return;
    }
    fade->setTag(kFadeTag);
    w->runAction(fade);
}

// The immediate form of switchPanelState. Opacity is set along with visibility, so that a later
// fade starts from the right end.
void Layer_miniskill::setToState(const std::string& state) {
    Node* w = getWidget();
    if (!w || (state != "show" && state != "hide")) return;
    w->stopActionByTag(kFadeTag);
    w->setVisible(state == "show");
    w->setOpacity(state == "show" ? 255 : 0);
}

void Layer_miniskill::switchGuajiBtn(bool isGuaji) {
    if (auto* rc = services::rightCenter()) rc->switchGuajiBtn(isGuaji);
}
void Layer_miniskill::setGuajiEffect(bool visible) {
    if (auto* rc = services::rightCenter()) rc->setGuajiEffect(visible);
}
void Layer_miniskill::openTejieBuff(int seconds) {
    if (auto* rc = services::rightCenter()) rc->openTejieBuff(seconds);
}

CLIENT_REGISTER_PANEL(Layer_miniskill)
