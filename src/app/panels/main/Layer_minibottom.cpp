/*
 * Runs the bottom bar of the main screen: the experience bar, the health and mana globes, the walk
 * or fight mark, the feature buttons and their folding. init records the layout positions and
 * onOpen creates the bars and binds events and taps. Experience changes enter through
 * handleExpBarChange, which plans runs that runExp plays one after another until endRun; a change
 * arriving meanwhile only sets pending_ and is raised again at the end. Folding turns on folded_,
 * which must be set before arrows and checkRedNode read it.
 */
#include "app/panels/main/Layer_minibottom.h"

#include <algorithm>
#include <cmath>

#include "app/world/MainRole.h"
#include "app/core/GlobalDef.h"
#include "app/autoplay/AutoPlay.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/MainKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/Guides.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// The buttons whose red dots each fold arrow stands for while they are folded away.
constexpr const char* kLeftGroup[] = {"btn_role", "btn_bag", "btn_qh", "btn_hc", "btn_duanzao", "btn_wing"};
constexpr const char* kRightGroup[] = {"btn_huwei", "btn_social", "btn_huti", "btn_set", "btn_chongzhi", "btn_guild"};
constexpr const char* kDotName = "__redNode__";
constexpr const char* kFoldPicLeft = "n_img_z.png";
constexpr const char* kFoldPicRight = "n_img_y.png";

// Widget -> screen opened, for the bar and its two sub-boxes.
struct Feature {
    const char* widget;
    const char* panel;
};
// btn_duanzao and btn_social are absent because they toggle a sub-box instead of opening a screen;
// onOpen binds them separately.
constexpr Feature kFeatures[] = {
    {"btn_role", "Panel_role"},       {"btn_bag", "Panel_bag"},         {"btn_qh", "Panel_qianghua"},
    {"btn_hc", "Panel_hecheng"},      {"btn_wing", "Panel_wing"},       {"btn_huwei", "Panel_hero"},
    {"btn_huti", "Panel_huti"},       {"btn_set", "Panel_set"},         {"btn_chongzhi", "Panel_chongzhi"},
    {"btn_guild", "Panel_guild"},     {"btn_xs", "Panel_blood"},        {"btn_sd", "Panel_dun"},
    {"btn_xq", "Panel_xiangqian"},    {"btn_gx", "Panel_gongxun"},      {"btn_tejie", "Panel_tejie"},
    {"btn_fabao", "Panel_fabao"},     {"btn_friend", "Panel_friend"},   {"btn_group", "Panel_group"},
    {"btn_mail", "Panel_mail"},
};

// The whole-number text of a value as the server sends it.
std::string whole(double v) { return std::to_string(platform::checkedInt<long long>(std::floor(v))); }

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

bool hasDot(Node* n) { return n && n->getChildByName(kDotName); }

ActionPtr sineOut(const ActionPtr& a) { return EaseAction::create(a, EaseKind::SineOut); }

}  // namespace

// Gives 0 for a maximum that is zero, negative or not a number, which the negated test catches
// too, and for a value that is not finite. Values outside the range are clamped: 150 of 100 gives
// 1.
double barFraction(double value, double maximum) {
    if (!(maximum > 0) || !std::isfinite(value)) return 0;
    return std::clamp(value / maximum, 0.0, 1.0);
}

// Takes the fraction p beside the two amounts: 1234, 5000 and 0.2468 give 1234/5000(24.68%).
std::string expText(double e, double m, double p) {
    char pct[32];
    std::snprintf(pct, sizeof pct, "%.2f", p * 100);
    return whole(e) + "/" + whole(m) + "(" + pct + "%)";
}

// Plans the bar's movement. `shown` and the runs are in percent from 0 to 100, while p is a
// fraction. An empty plan tells the caller to set the bar directly, as happens for a fraction
// under 0.005 or a target not above the shown value at the same level.
ExpPlan planExpRuns(double shown, double p, int level, std::optional<int> lastLevel) {
    ExpPlan plan;
    if (p < 0.005) return plan;
    const double target = p * 100;
    if (!lastLevel || *lastLevel >= level) {
        // Same level: from 40 to a fraction of 0.65 gives one run of 25 points lasting 25 * 0.032
        // = 0.8 s.
        if (target > shown) plan.runs.push_back({shown, target, (target - shown) * 0.032});
        return plan;
    }
    // Fill up, one full pass for each level in between, then the rest. From 80 percent at level 10
    // to 0.25 at level 12 the runs are 80 to 100 in 0.2 s, 0 to 100 in 1 s and 0 to 25 in 0.8 s.
    // The cap of 10 limits the full passes to nine, however many levels were gained.
    const int n = std::min(level - *lastLevel, 10);
    plan.runs.push_back({shown, 100, (100 - shown) * 0.01});
    for (int i = 1; i < n; ++i) plan.runs.push_back({0, 100, 1.0});
    plan.runs.push_back({0, target, target * 0.032});
    plan.levelUp = true;
    return plan;
}

NodePtr Layer_minibottom::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_main_minibottom.csb");
    if (!w) return nullptr;
    const kit::Controls ctl(w.get(), panelName());
    // Taken from the fresh layout before any button moves; placeButtons uses these positions as
    // the unfolded places and for the bag's folded place.
    for (const char* name : kFoldList)
        if (Widget* b = ctl.get(name)) initPos_[name] = b->getPosition();
    for (const char* name : {"box_auto", "box_fly", "box_duanzao", "box_social"})
        if (Widget* b = ctl.get(name)) b->setVisible(false);
    if (Widget* box = ctl.get("box_auto")) box->setTouchEnabled(false);
    // Guides, red dots and the function icons' flights find the buttons by name.
    for (const Feature& f : kFeatures)
        if (Widget* b = ctl.get(f.widget)) setVar(f.widget, b);
    setVarsByName(w.get(), {"btn_duanzao", "btn_social"});
    if (Widget* spark = ctl.get("speff")) {
        MyUtil::BinEffectOptions o;
        o.scale = 0.75f;
        MyUtil::showBinEffect("900064", spark, o);
    }
    return w;
}

void Layer_minibottom::onOpen(const PanelEvent&) {
    auto self = [this](void (Layer_minibottom::*fn)(Event&)) { return [this, fn](Event& e) { (this->*fn)(e); }; };
    listeners()
        .addEventListener(Notify::EVENT_EXPBAR_CHANGE, [this](Event&) { handleExpBarChange(false); })
        .addEventListener(Notify::EVENT_SELF_HPMP_CHANGE, [this](Event&) { updateGlobes(); })
        .addEventListener(Notify::EVENT_GUAJI_XUNLU, self(&Layer_minibottom::handleGuaji))
        .addEventListener(Notify::EVENT_SELF_DEAD, [](Event&) {
            if (MainRole* r = mainkit::role()) r->stopMoveAndFight();
        });
    // Sub-boxes, the globe and the touch area.
    mainkit::onTap(control("btn_duanzao"), [this] { showSubBox("box_duanzao", "box_social"); });
    mainkit::onTap(control("btn_social"), [this] { showSubBox("box_social", "box_duanzao"); });
    for (const char* trigger : {"img_bloodbg", "box_touch"})
        mainkit::onTap(control(trigger), [this] {
            kit::playClickSound();
            switchPanelState();
        });
    for (const char* box : {"box_duanzao", "box_social"}) {
        NodeRef ref(control(box));
        // A tap elsewhere closes the sub-box, except during a guide. The reference is locked at
        // the time of the tap, so a box that is gone is skipped.
        MyUtil::clickOtherPlace(getWidget(), [this, ref](Vec2) {
            if (guideRunning()) return;
            if (Node* b = ref.lock().get()) b->setVisible(false);
        });
    }
    expBar_ = mainkit::barInPlaceOf(control("sprite"), "horizontal");
    // Needs expBar_ to exist. It sets the bar without animation and stores the level that later
    // changes are compared with.
    handleExpBarChange(true);
    bindButtons();
    hpBar_ = mainkit::barInPlaceOf(control("sprite_red"), "virtical");
    mpBar_ = mainkit::barInPlaceOf(control("sprite_blue"), "virtical");
    // Runs after both globes exist: updateGlobes remembers the values it has seen and would skip
    // the same values later, leaving new bars unset.
    updateGlobes();
    setToState("fold");
    if (Node* w = getWidget()) w->scheduleOnce([this] { checkRedNode(); }, 3.5);
}

bool Layer_minibottom::guideRunning() const {
    services::Guides* g = services::guides();
    return g && g->isGuiding(std::string());
}

// ---- experience bar ----

double Layer_minibottom::shownPercent() const { return expBar_ ? expBar_->getPercentage() : 0; }
double Layer_minibottom::hpPercent() const { return hpBar_ ? hpBar_->getPercentage() : 0; }
double Layer_minibottom::mpPercent() const { return mpBar_ ? mpBar_->getPercentage() : 0; }

// Refreshes the text and bar from the character's current data, so changes held back need no
// queue: one later call shows the latest values. `noAnimation` skips the planning and sets the bar
// directly.
void Layer_minibottom::handleExpBarChange(bool noAnimation) {
    const services::ExpCelebration* banner = services::expCelebration();
    // Held back while a run plays or a banner celebrates. endRun raises the event again after a
    // run, and the banner's spark does so on its arrival.
    if (running_ || (banner && banner->isRunningExpAction())) {
        pending_ = true;
        return;
    }
    auto n = ctx().net();
    MainRole* r = mainkit::role();
    const double e = n ? n->character()->mCharacter.mCurExperience.value_or(0) : 0;
    const double m = n ? n->character()->mCharacter.mCurrentLevelMaxExp.value_or(0) : 0;
    const int level = r ? int(r->getAttrInt(native::net_level)) : 0;
    const double p = barFraction(e, m);
    if (auto* t = control<Text>("txt_exp")) t->setString(expText(e, m, p));
    ExpPlan plan = noAnimation ? ExpPlan{} : planExpRuns(shownPercent(), p, level, lastLevel_);
    // Stored only after the plan is made, since the plan compares the new level with the previous
    // one.
    lastLevel_ = level;
    if (plan.runs.empty()) {
        if (expBar_) {
            expBar_->stopAllActions();
            // setPercent takes the fraction, while placeSpark, like getPercentage, works with 0 to
            // 100.
            expBar_->setPercent(p);
        }
        placeSpark(p * 100, 0);
        running_ = false;
        return;
    }
    running_ = true;
    runExp(std::move(plan), 0);
}

// Plays one run and chains the next from its end callback. The callback holds its own copy of the
// plan, so nothing has to be kept in the object between runs.
void Layer_minibottom::runExp(ExpPlan plan, size_t index) {
    const ExpRun run = plan.runs[index];
    // The jump to the start comes first: after a full pass the spark stands at the right end and
    // has to begin again at the left, in step with the bar.
    placeSpark(run.from, 0);
    placeSpark(run.to, run.seconds);
    auto next = [this, plan, index] {
        if (index + 1 < plan.runs.size()) runExp(plan, index + 1);
        else endRun(plan.levelUp);
    };
    if (!expBar_) {
        // Without a bar there is nothing to wait for, so the runs are passed through at once and
        // endRun still clears running_.
        next();
        return;
    }
    expBar_->stopAllActions();
    expBar_->runPercentFromTo(run.seconds, run.from, run.to, next);
}

void Layer_minibottom::endRun(bool levelUp) {
    if (levelUp) {
        Node* w = getWidget();
        // A level-up within the 0.2 s wait replaces the earlier timer, so the effect starts once.
        if (w && levelUpTimer_) w->unschedule(levelUpTimer_);
        if (w) levelUpTimer_ = w->scheduleOnce([this] { playLevelUp(); }, 0.2);
    }
    // Both flags are cleared before the event is raised; otherwise handleExpBarChange would take
    // it as pending again and the bar would not move.
    running_ = false;
    if (pending_) {
        pending_ = false;
        if (auto n = ctx().net()) n->DispatchEvent(Notify::EVENT_EXPBAR_CHANGE);
    }
}

void Layer_minibottom::playLevelUp() {
    levelUpTimer_ = 0;
    MainRole* r = mainkit::role();
    native::PixesMainAvatar* me = r ? r->mainAvatar() : nullptr;
    if (!me) return;
    // Removed first so that an effect still playing starts afresh.
    me->remEffect("avatarLevelUp");
    me->addEffect("avatarLevelUp", 900033, 100, {30, 0});
    NodeRef ref(me);
    // The avatar may be gone after 0.64 s, so it is looked up through the reference.
    me->scheduleOnce([ref] {
        if (auto* a = dynamic_cast<native::PixesGhost*>(ref.lock().get())) a->remEffect("avatarLevelUp");
    }, 0.64);
}

void Layer_minibottom::placeSpark(double percent, double seconds) {
    Widget* bg = control("img_expbg2");
    Widget* spark = control("speff");
    if (!bg || !spark) return;
    // The travel is 22 shorter than the background: with a width of 522, 50 percent gives x = 250
    // and 100 percent gives 500.
    const float x = float(percent / 100.0 * (bg->getContentSize().width - 22));
    spark->stopAllActions();
    if (seconds <= 0) spark->setPositionX(x);
    else spark->runAction(MoveTo::create(seconds, {x, spark->getPositionY()}));
}

// The end of the fill as now shown, in the coordinates of the background's parent. A background at
// x 10 and 500 wide with 40 percent shown gives x = 210.
Vec2 Layer_minibottom::getExpProgressPos() {
    Widget* bg = control("img_expbg2");
    if (!bg) return {};
    return {bg->getPositionX() + bg->getContentSize().width * float(shownPercent() / 100.0), bg->getPositionY()};
}

// Converts through the parent because getExpProgressPos answers in the parent's space. The spark's
// flight uses this as its target.
Vec2 Layer_minibottom::expProgressWorldPos() {
    Widget* bg = control("img_expbg2");
    Node* parent = bg ? bg->getParent() : nullptr;
    return parent ? parent->convertToWorldSpace(getExpProgressPos()) : Vec2{};
}

// ---- globes ----

void Layer_minibottom::updateGlobes() {
    MainRole* r = mainkit::role();
    if (!r) return;
    const std::array<double, 4> v{double(r->getAttrInt(native::net_hp)), double(r->getAttrInt(native::net_maxhp)),
                                  double(r->getAttrInt(native::net_mp)), double(r->getAttrInt(native::net_maxmp))};
    // The event may come without a change in these four values; equal values leave the bars alone.
    if (globes_ && *globes_ == v) return;
    globes_ = v;
    if (hpBar_) hpBar_->setPercent(barFraction(v[0], v[1]));
    if (mpBar_) mpBar_->setPercent(barFraction(v[2], v[3]));
}

// ---- walk / fight mark ----

void Layer_minibottom::walkMark(bool noFly) {
    if (Widget* box = control("box_auto")) box->setVisible(true);
    if (Widget* s = control("sprite_auto")) MyUtil::showBinEffect("900001", s);
    if (Widget* fly = control("box_fly")) {
        // With flying allowed, box_fly appears only when the setting is above zero; otherwise its
        // visibility stays as it was.
        if (noFly) fly->setVisible(false);
        else if (G().has("G_AUTO_FLY_SHOSE") && G().num("G_AUTO_FLY_SHOSE") > 0) fly->setVisible(true);
    }
    if (auto* w = services::skillWheel()) w->switchGuajiBtn(true);
}

void Layer_minibottom::fightMark() {
    if (Widget* box = control("box_auto")) box->setVisible(true);
    if (Widget* s = control("sprite_auto")) MyUtil::showBinEffect("900002", s);
    if (Widget* fly = control("box_fly")) fly->setVisible(false);
    if (auto* w = services::skillWheel()) {
        w->setGuajiEffect(false);
        w->switchGuajiBtn(false);
    }
}

// Follows up a stopped walk or fight: starts the fight that was to follow the walk, then turns the
// wheel's effect on if no automatic fight is running.
void Layer_minibottom::afterStop() {
    MainRole* r = mainkit::role();
    if (!r) return;
    if (r->_moveEndAutoFight) {
        // Cleared before the fight starts, so the request is used once even if starting it leads
        // back here.
        r->_moveEndAutoFight = false;
        r->startAutoFight();
    }
    // Read again here because startAutoFight may just have changed it.
    if (!r->_autoFight)
        if (auto* w = services::skillWheel()) w->setGuajiEffect(true);
}

void Layer_minibottom::handleGuaji(Event& e) {
    if (!e.data.is_object() || !e.data.contains("params") || !e.data["params"].is_object()) return;
    const Json& params = e.data["params"];
    MainRole* r = mainkit::role();
    bool noFly = r && r->_autoMoveFly;
    // A boolean in the event overrides the role's own setting; any other kind of value is ignored.
    if (e.data.contains("noFeiXie") && e.data["noFeiXie"].is_boolean()) noFly = e.data["noFeiXie"].get<bool>();
    const std::string type = params.value("mType", std::string());
    auto* wheel = services::skillWheel();
    if (type == "autoMove") {
        walkMark(noFly);
        // Stored on each walk, while the tap handlers are bound once. They read it when tapped and
        // so send the latest walk's parameters.
        flyParams_ = params;
        if (!flyBound_) {
            flyBound_ = true;
            auto fly = [this] {
                mainkit::send("newgui.PanelFly.onPanelData", Json{{"cmd", "fly"}, {"params", flyParams_}});
                if (MainRole* role = mainkit::role()) role->_aimGhostID = 0;
            };
            mainkit::onTap(control("box_fly"), fly);
            mainkit::onTap(control("btn_fly"), fly);
        }
        if (r && !r->_autoFight && wheel) wheel->setGuajiEffect(true);
    } else if (type == "autoMoveEnd" || type == "stopAutoFight") {
        // The mark is hidden first, then one of the next lines may bring it back: a walk that ends
        // during an automatic fight shows the fight mark, and a fight stopped during a walk shows
        // the walk mark.
        if (Widget* box = control("box_auto")) box->setVisible(false);
        if (wheel) wheel->switchGuajiBtn(true);
        if (r && type == "autoMoveEnd" && r->_autoFight && !r->_autoMoving) fightMark();
        if (r && type == "stopAutoFight" && !r->_autoFight && r->_autoMoving) walkMark(noFly);
        afterStop();
    } else if (type == "autoFight") {
        fightMark();
    }
}

// ---- companion state ----

void Layer_minibottom::handlePanelData(const Json& d) {
    if (!d.is_object() || d.value("cmd", std::string()) != "herostate") return;
    heroState(d);
}

// Handles two exclusive cases: state 0 with a positive id offers the summon through the mini map,
// and a positive state together with `gen` plays an effect on the player's own companion.
void Layer_minibottom::heroState(const Json& d) {
    if (!d.contains("herostate") || !d["herostate"].is_number()) return;
    const double heroid = d.contains("heroid") && d["heroid"].is_number() ? d["heroid"].get<double>() : 0;
    const double state = d["herostate"].get<double>();
    auto n = ctx().net();
    if (heroid > 0 && state == 0 && n && n->lasting()->_mapnohero.value_or(0) == 0) {
        if (services::MiniMap* map = services::miniMap()) map->genHeroOndead();
        else platform::log("bottom bar: no mini map to offer the companion's summon");
    }
    if (!d.contains("gen") || state <= 0) return;
    MainRole* r = mainkit::role();
    if (!r) return;
    const double own = double(r->getAttrInt(native::net_id));
    native::CCGhostManager& gm = mainkit::ghosts();
    // Searches the nearby companions for one owned by this player that also has a view. The first
    // match gets the effect and ends the search.
    for (uint32_t id : gm.client().getNearGhost(native::GHOST_SLAVE)) {
        native::NetGhost* g = gm.client().getGhostByID(id);
        native::PixesGhost* v = gm.getPixesGhostByID(id);
        if (!g || !v || double(g->attr(native::net_owner_id)) != own) continue;
        v->remEffect("heroGened");
        v->addEffect("heroGened", 900034, 100, {30, -60});
        if (Node* w = getWidget())
            w->scheduleOnce([id, own] {
                // Looked up again by id after 0.96 s, since the companion may have left or the id
                // may no longer belong to this player.
                native::CCGhostManager& m = mainkit::ghosts();
                native::NetGhost* still = m.client().getGhostByID(id);
                if (!still || double(still->attr(native::net_owner_id)) != own) return;
                if (native::PixesGhost* view = m.getPixesGhostByID(id)) view->remEffect("heroGened");
            }, 0.96);
        return;
    }
}

// ---- feature buttons and sub-boxes ----

void Layer_minibottom::bindButtons() {
    for (const Feature& f : kFeatures) {
        const std::string panel = f.panel;
        mainkit::onTap(control(f.widget), [this, panel] { openFeature(panel); });
    }
}

void Layer_minibottom::openFeature(const std::string& panel) {
    // Comes before the checks, so a tap on a feature closes the sub-boxes even when no screen
    // opens.
    hideBoxDuanzaoSocial();
    LayerManager* lm = manager();
    if (!lm) return;
    if (panel == "Panel_hero" && lm->isPanelOpened("Panel_juexing")) return;
    lm->open(panel);
}

// Toggles one sub-box and hides the other, so a normal tap leaves at most one of them open.
void Layer_minibottom::showSubBox(const std::string& box, const std::string& other) {
    kit::playClickSound();
    Widget* b = control(box);
    if (!b) return;
    // During a guide a tap can only open the box, since closing it would take away the buttons the
    // guide may point to.
    if (guideRunning()) {
        if (!b->isVisible()) b->setVisible(true);
        return;
    }
    if (Widget* o = control(other)) o->setVisible(false);
    b->setVisible(!b->isVisible());
}

void Layer_minibottom::hideBoxDuanzaoSocial() {
    for (const char* box : {"box_duanzao", "box_social"})
        if (Widget* b = control(box)) b->setVisible(false);
}

// ---- fold state ----

void Layer_minibottom::arrows() {
    auto* left = control<ImageView>("img_left");
    auto* right = control<ImageView>("img_right");
    // The two pictures swap sides with the fold state, so both arrows turn round together.
    if (left) left->loadTextureAny(folded_ ? kFoldPicLeft : kFoldPicRight);
    if (right) right->loadTextureAny(folded_ ? kFoldPicRight : kFoldPicLeft);
}

void Layer_minibottom::tellFollowers(bool fold, bool animated) {
    // The followers work opposite to the buttons: folding the bar shows them and unfolding hides
    // them.
    const std::string state = fold ? "show" : "hide";
    for (const char* key : {"miniskill", "minichat"}) {
        services::FoldFollower* f = services::foldFollower(key);
        if (!f) continue;
        if (animated) f->switchPanelState(kMoveTime, state);
        else f->setToState(state);
    }
}

void Layer_minibottom::clearArrowDots() {
    if (services::RedDots* dots = redDots())
        for (const char* a : {"img_left", "img_right"}) dots->removeRedNodeFrom(NodeRef(control(a)));
}

// Moves each button to its folded or unfolded place, at once or over kMoveTime. Folded, only the
// bag stays visible; the others meet at the centre and fade out.
void Layer_minibottom::placeButtons(bool fold, bool animated, std::function<void()> done) {
    Widget* box = control("box_bottom");
    if (!box) return;
    // Folded buttons gather at the screen's horizontal centre; the bag takes the companion's place.
    const Size vis = director().getVisibleSize();
    // The screen's middle is converted into the box's space because button positions are relative
    // to it.
    const float centreX = box->convertToNodeSpace({director().getVisibleOrigin().x + vis.width / 2, 0}).x;
    for (const char* name : kFoldList) {
        Widget* b = control(name);
        if (!b) continue;
        // Ends a movement still under way. Otherwise the Hide step of an earlier fold could hide a
        // button that has just been brought back.
        b->stopAllActions();
        const bool bag = std::string_view(name) == "btn_bag";
        const bool stays = !fold || bag;
        const Vec2 own = initPos_[name], companion = initPos_["btn_huwei"];
        // Unfolded goes to the recorded place. Folded, a button keeps its height and moves to the
        // centre, while the bag goes to btn_huwei's place, keeping its own height when not
        // animated.
        const Vec2 to = !fold ? own : !bag ? Vec2{centreX, own.y} : animated ? companion : Vec2{companion.x, own.y};
        if (!animated) {
            b->setVisible(stays);
            b->setOpacity(stays ? 255 : 0);
            b->setPosition(to);
            continue;
        }
        // Made visible before the fade-in, since an earlier fold left it hidden.
        if (stays) b->setVisible(true);
        std::vector<ActionPtr> steps;
        if (fold && bag) steps.push_back(sineOut(MoveTo::create(kMoveTime, to)));
        else steps.push_back(Spawn::create({sineOut(MoveTo::create(kMoveTime, to)), sineOut(FadeTo::create(kMoveTime, stays ? 255 : 0))}));
        if (!stays) steps.push_back(Hide::create());
        // Tied to one button so that the callback runs once per switch and not once per button.
        if (std::string_view(name) == "btn_chongzhi" && done) steps.push_back(CallFunc::create(done));
        b->runAction(Sequence::create(steps));
    }
}

// Flag 1 unfolds and any other value folds; without a flag the state is toggled. A running guide
// refuses the fold, and then nothing moves and `done` is not called.
void Layer_minibottom::switchPanelState(std::optional<int> flag, std::function<void()> done) {
    if (flag.value_or(folded_ ? 1 : 0) == 1) {
        clearArrowDots();
        folded_ = false;
    } else {
        if (guideRunning()) return;
        // Set before checkRedNode, which puts dots on the arrows only in the folded state.
        folded_ = true;
        checkRedNode();
    }
    placeButtons(folded_, true, std::move(done));
    arrows();
    hideBoxDuanzaoSocial();
    tellFollowers(folded_, true);
}

// Sets the state without movement and without asking for a running guide. A text other than "fold"
// or "unfold" changes nothing.
void Layer_minibottom::setToState(const std::string& state) {
    if (state == "fold") {
        folded_ = true;
        checkRedNode();
    } else if (state == "unfold") {
        clearArrowDots();
        folded_ = false;
    } else {
        return;
    }
    placeButtons(folded_, false, {});
    arrows();
    tellFollowers(folded_, false);
}

void Layer_minibottom::checkGuideState(const std::string& nodeName) {
    // The bag is visible in both states, so only a guide to another button needs the bar unfolded.
    if (nodeName != "btn_bag") setToState("unfold");
}

// ---- red dots of the fold arrows ----

bool Layer_minibottom::isRedNodeInLeft() {
    for (const char* name : kLeftGroup)
        if (hasDot(control(name))) return true;
    return false;
}

bool Layer_minibottom::isRedNodeInRight() {
    for (const char* name : kRightGroup)
        if (hasDot(control(name))) return true;
    // The folded bag stands in the place of a right-hand button, so its dot then counts for this
    // arrow too.
    return folded_ && hasDot(control("btn_bag"));
}

void Layer_minibottom::checkRedNode() {
    services::RedDots* dots = redDots();
    if (!dots) return;
    struct Arrow {
        const char* name;
        bool on;
        Vec2 offset;
    };
    // Unfolded, both entries are off, because the buttons show their own dots.
    const Arrow arrows[] = {{"img_left", folded_ && isRedNodeInLeft(), {-30, -4}},
                            {"img_right", folded_ && isRedNodeInRight(), {0, -4}}};
    for (const Arrow& a : arrows) {
        NodeRef ref(control(a.name));
        if (!a.on) {
            // Taken off when no longer due, so repeated calls bring the arrows into line with the
            // buttons.
            dots->removeRedNodeFrom(ref);
            continue;
        }
        if (Node* dot = dots->addRedNodeTo(ref, "", {1, 1}, a.offset)) dot->setScale(0.6f);
    }
}

CLIENT_REGISTER_PANEL(Layer_minibottom)
