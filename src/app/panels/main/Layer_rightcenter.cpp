/*
 * Runs the right-centre controls: a pair of buttons that start and cancel auto-fighting, a
 * swinging hint arrow, a timed offer button and a countdown with a radial sweep. init hides what
 * must wait for a condition and remembers the arrow's resting place; onOpen wires the taps and
 * polls for the offer. The other methods are driven from outside and can be called repeatedly,
 * since they reuse or restart what is already running.
 */
#include "app/panels/main/Layer_rightcenter.h"

#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/autoplay/AutoPlay.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/MainKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr int kArrowTag = 7101;
}

// For example, 3725 seconds reads as 62 minutes and 05 seconds.
std::string tejieCountText(double seconds) {
    // Total minutes: an hour or more keeps counting minutes rather than wrapping at 60.
    return util::formatTimer(seconds, 8);
}

NodePtr Layer_rightcenter::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_main_rightcenter.csb");
    if (!w) return nullptr;
    const kit::Controls ctl(w.get(), panelName());
    for (const char* name : {"btn_timedvcoin", "btn_qxgj", "box_gjarrow", "tejie_buff"})
        if (Widget* c = ctl.get(name)) c->setVisible(false);
    if (Widget* arrow = ctl.get("box_gjarrow")) arrowPos_ = arrow->getPosition();
    return w;
}

void Layer_rightcenter::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_MAP_OPTION, [this](Event&) { hideArrow(); });
    mainkit::onTap(control("btn_guaji"), [this] {
        kit::playClickSound();
        MainRole* r = mainkit::role();
        if (r) {
            // Current movement and fighting end first, so that auto-fight starts from a
            // standstill. The buttons swap below even when there is no role.
            r->stopMoveAndFight();
            r->autoPlay().getNearestItem();
            r->startAutoFight();
            r->setTargetNPCName("");
        }
        switchGuajiBtn(false);
    });
    mainkit::onTap(control("btn_qxgj"), [this] {
        kit::playClickSound();
        if (MainRole* r = mainkit::role()) {
            r->stopMoveAndFight();
            r->setTargetNPCName("");
        }
        switchGuajiBtn(true);
    });
    mainkit::onTap(control("btn_timedvcoin"), [this] {
        if (LayerManager* lm = manager()) lm->open("Panel_equip_vcoin");
    });
    // Ten checks a second apart, the first at once.
    if (!checkOffer())
        if (Node* w = getWidget())
            offerTimer_ = w->schedule(
                [this](double) {
                    // The direct call above was check 1, so the timer makes checks 2 to 10, nine
                    // ticks at most, and stops early once the offer shows.
                    if (checkOffer() || offerChecks_ >= kOfferChecks)
                        if (Node* widget = getWidget()) widget->unschedule(offerTimer_);
                },
                1.0);
}

bool Layer_rightcenter::checkOffer() {
    ++offerChecks_;
    // An unknown day count and one above 7 both return false and are simply checked again. Day 7
    // still shows the offer, day 8 does not.
    if (!G().has("G_SERVER_DAYS") || G().num("G_SERVER_DAYS") > 7) return false;
    if (Widget* b = control("btn_timedvcoin")) b->setVisible(true);
    return true;
}

// True means that auto-fight can be started, so the start button shows; false shows the cancel
// button. Exactly one of the pair is meant to be visible.
void Layer_rightcenter::switchGuajiBtn(bool isGuaji) {
    if (Widget* b = control("btn_guaji")) b->setVisible(isGuaji);
    if (Widget* b = control("btn_qxgj")) b->setVisible(!isGuaji);
}

bool Layer_rightcenter::arrowMoving() const {
    Widget* arrow = control("box_gjarrow");
    return arrow && arrow->getActionByTag(kArrowTag);
}

void Layer_rightcenter::hideArrow() {
    if (Widget* arrow = control("box_gjarrow")) {
        arrow->stopActionByTag(kArrowTag);
        arrow->setVisible(false);
    }
}

// The arrow needs the request, a network client and a map hide flag of 1; if one is missing it is
// hidden. Otherwise it starts only when a monster is near. An arrow already swinging is left
// alone, so repeated calls don't restart it.
void Layer_rightcenter::setGuajiEffect(bool visible) {
    auto n = ctx().net();
    if (!visible || !n || n->lasting()->_mapHideFlag != 1) {
        hideArrow();
        return;
    }
    Widget* arrow = control("box_gjarrow");
    if (!arrow || arrowMoving()) return;
    if (!mainkit::ghosts().client().getNearestGhost(native::GHOST_MONSTER)) return;
    // The swing uses relative moves and hideArrow can stop it midway, up to 15 off. Without this
    // reset the offsets would add up.
    arrow->setPosition(arrowPos_);
    arrow->setVisible(true);
    auto move = RepeatForever::create(
        Sequence::create({MoveBy::create(0.3, {15, 0}), MoveBy::create(0.3, {-15, 0})}));
    move->setTag(kArrowTag);
    arrow->runAction(move);
}

void Layer_rightcenter::openTejieBuff(int seconds) {
    // Zero or negative time is ignored and does not end a countdown that is already running.
    if (seconds <= 0) return;
    Widget* box = control("tejie_buff");
    auto* label = control<Text>("txt_count");
    if (!box || !label) return;
    box->setVisible(true);
    NodeRef boxRef(box);
    // The end callback goes through a node reference, so a box that no longer exists by then is
    // skipped.
    MyUtil::showCountDown(label, double(seconds), [](double s) { return tejieCountText(s); }, [boxRef] {
        if (Node* b = boxRef.lock().get()) b->setVisible(false);
    });
    // The sweep is created once, centred on the box, and reused by later calls.
    if (!sweep_) {
        sweep_ = Com_progressBar::create("img_skillmask.png", box, Vec2{box->getContentSize().width / 2, box->getContentSize().height / 2}, "radial");
        sweep_->setScale(1.1f);
    }
    // A renewed countdown must drop the old sweep first, or two runs would set the percentage at
    // once. The new one drains from 100 to 0 over the same seconds as the text.
    sweep_->stopAllActions();
    sweep_->runPercentFromTo(seconds, 100, 0);
}

CLIENT_REGISTER_PANEL(Layer_rightcenter)
