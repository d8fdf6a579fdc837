/*
 * Runs the tutorial guides from a static step table: requests arrive as bus events or direct calls
 * and wait in a queue, and one guide at a time is walked step by step. For each step the target
 * control is looked up through the layer manager, the main-screen bar holding it is prepared, and
 * the strong or weak overlay is opened pointing at it. The running guide's name, its step number
 * and the delay timer belong together and are reset together. Closing an overlay raises events
 * that lead back here, so a flag mutes those raised during a stop.
 */
#include "app/manager/GuideManager.h"

#include "app/services/FunctionGate.h"
#include "app/services/MainScreen.h"
#include "app/services/Notices.h"
#include "app/manager/LiveInstance.h"

#include "app/core/GlobalDef.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "engine/Director.h"
#include "platform/Log.h"

#include <algorithm>

namespace {

using platform::Json;

// Flags of a step.
constexpr int W = 1;  // alsoWeakGuide
// The flags combine as bits: W | D marks a step that weak mode shows and that may also wait for
// its target.
constexpr int D = 2;  // delay

// A raw table row of literals; guideData turns it into a GuideStep with owned strings and the
// flags split into two bools.
struct StepDef {
    const char* guide;  // the guide's name on its first step, null on the following ones
    const char* panel;
    // Either a control's name or a path such as [["list_items", 1], "btn_buy"]; findTarget hands
    // it on to getTargetNode unread.
    Json node;
    const char* dir;
    int flags;
    const char* tips;
};

// Each of these three hints is used by two steps, so a change here shows in both.
const char* const kXueshi = "你的心就像一颗红色血石，激活血石，让生命更厚重";
const char* const kShengdun = "给身体加上圣盾，虽非金刚不败之身，但寻常宵小耐我何？";
const char* const kPerboss = "个人Boss是自家养的野禽，能带来大量收益，要经常逗它们玩哦";

// The guide table: the rows of a guide follow its first row.
const std::vector<StepDef>& guideRows() {
    // Row order carries meaning: a row with a null guide belongs to the nearest named row above
    // it, so a named row inserted inside a guide takes over the steps below it. The first row must
    // have a name, because guideData has no guide to append to before it.
    static const std::vector<StepDef> rows = {
        {"huishou", "Panel_recycle", "btn_input", "up", 0, "装备回收可获得大量资源，回收所得积分可在积分商城购买好东西"},
        {nullptr, "Panel_recycle", "btn_recycle", "up", W, "一键回收，就是这么方便"},
        {nullptr, "Panel_recycle", "btn_close", "", 0, "点击关闭"},
        {"wingPeiyang", "minibottom", "btn_wing", "", 0, "激活翅膀，让梦飞翔，实现人生华丽的转身"},
        {nullptr, "Panel_wing", "btn_jinjie", "", 0, "点击激活按钮"},
        {nullptr, "Panel_wing", "btn_close", "", 0, "点击关闭"},
        {"hutiShengxing", "minibottom", "btn_huti", "", 0, "勇者之路充满荆棘，护体加持让你无惧艰险"},
        {nullptr, "Panel_huti", "btn_shengxing", "", 0, "点击激活按钮"},
        {nullptr, "Panel_huti", "btn_close", "", 0, "点击关闭"},
        {"reborn", "minibottom", "btn_role", "", 0, "轮回转生，浴火重生，准备好迎接新的自己吧"},
        {nullptr, "Panel_role", "tab_2", "", 0, "打开转生界面"},
        {nullptr, "Panel_reborn", "btn_reborn", "", 0, "点击转生按钮"},
        {nullptr, "Panel_role", "btn_close", "", 0, "点击关闭"},
        {"qianghua", "minibottom", "btn_qh", "up", W, "强化装备成就强者之路，晋升筋骨只为巅峰守望，你有八块腹肌吗？"},
        {nullptr, "Panel_qianghua", "btn_upgrade", "", 0, "点击强化按钮"},
        {nullptr, "Panel_qianghua", "btn_close", "", 0, "点击关闭"},
        {"xueshi", "minibottom", "btn_duanzao", "", 0, kXueshi},
        {nullptr, "minibottom", "btn_xs", "up", W, kXueshi},
        {nullptr, "Panel_blood", "btn_jinjie", "", 0, "点击获取按钮"},
        {nullptr, "Panel_blood", "btn_close", "", 0, "点击关闭"},
        {"shengdun", "minibottom", "btn_duanzao", "", 0, kShengdun},
        {nullptr, "minibottom", "btn_sd", "up", W, kShengdun},
        {nullptr, "Panel_dun", "btn_jinjie", "", 0, "点击获取按钮"},
        {nullptr, "Panel_dun", "btn_close", "", 0, "点击关闭"},
        {"xueshifb", "Panel_fuben", "btn_enter", "", 0, "进入血石副本"},
        {"shengdunfb", "Panel_fuben", "btn_hdun", "", 0, "点击圣盾副本"},
        {nullptr, "Panel_fuben", "btn_enter", "", 0, "进入圣盾副本"},
        {"wingfb", "Panel_fuben", "btn_ymao", "", 0, "点击羽毛副本"},
        {nullptr, "Panel_fuben", "btn_enter", "", 0, "进入羽毛副本"},
        {"hecheng", "minibottom", "btn_hc", "up", W, "打开合成界面"},
        {"huwei", "minibottom", "btn_huwei", "", 0, "战神乃天生的战士，主人的召唤，会让他从沉睡中苏醒，永世追随"},
        {nullptr, "Panel_hero", "btn_zhaohuan", "up", W, "召唤您的本命战神，助力打怪刷野干BOSS"},
        {"heroup", "minibottom", "btn_huwei", "", 0, "打怪太慢？升级战神可使战神战力大幅提升，升级后打怪如割草哦"},
        {nullptr, "Panel_hero", "btn_uphero", "up", W, "升级战神，打怪如割草"},
        {"tumoji", "minitop", "btn_tumo", "down", 0, "降妖除魔沥炼体魄，与恶魔缠斗，只为保护世间无辜弱小"},
        {nullptr, "Panel_tumo_tmj", "guideBtn", "", D, "点击升级"},
        {nullptr, "Panel_tumo", "btn_close", "", 0, "点击关闭"},
        {"exphulu", "minitop", "btn_expbottle", "down", 0, "击杀Boss可累计大量经验，存在葫芦里慢慢喝"},
        {"chumo", "Panel_chumo", "btn_freshstar", "", 0, "刷新任务星级，可获得更多任务奖励"},
        {nullptr, "Panel_chumo", "btn_task", "", 0, "点击接受任务"},
        {"chumolingqu", "Panel_chumo", "btn_award3", "", 0, "三倍领取，奖励翻三倍，还有比这更划算的生意吗？"},
        {"perboss", "minitop", "btn_boss", "down", 0, kPerboss},
        {nullptr, "Panel_boss", "btn_go", "", W, "点击前往"},
        {"perboss2", "minitop", "btn_boss", "down", 0, kPerboss},
        {nullptr, "Panel_boss", Json::array({Json::array({"list_action", 2})}), "", D, "选择Boss"},
        {nullptr, "Panel_boss", "btn_go", "", 0, "点击前往"},
        {"zhenyuanta", "Panel_zhenyuanta", "btn_chuangta", "", 0, "点击勇闯镇元塔"},
        {"tianshendian", "Panel_tianshen", "btn_in", "", 0, "进入天神殿"},
        {"buydrug", "minibottom", "btn_bag", "", 0, "背包中的【随身商店】可以快速购买补给品，助力PK不要怂"},
        {nullptr, "Panel_bag", "btn_shop", "", W, "打开随身商店，寻医求药不再难"},
        {nullptr, "Panel_minishop", Json::array({Json::array({"list_items", 1}), "btn_buy"}), "", W | D,
         "出来混，身上总得备点药，买买买"},
        {nullptr, "Panel_minishop", "btn_close", "", 0, "点击关闭"},
        {nullptr, "Panel_bag", "btn_close", "", 0, "点击关闭"},
        {"jfshop", "minitop", "btn_jfshop", "", 0, "积分可以购买大量珍稀道具，记得经常光顾本店哦"},
        {nullptr, "Panel_jifenshop", Json::array({Json::array({"page_item", 3}), "btn_buy"}), "", W | D, "点击购买"},
        {"shouchong", "minitop", "btn_shouchong", "down", 0, "充值任意金额即可获得战神升阶丹，战神开启后直升开天战神"},
        {"richang", "minitop", "btn_rcrw", "down", 0, "日常刷脸打卡，生活不会辣么无聊了O(∩_∩)O~"},
        {"clfuben", "Panel_fuben", "btn_enter", "up", 0, "点击进入材料副本"},
        {"tianguan", "Panel_tianguan", "btn_touzi", "up", 0, "点击掷骰子,祝你好运"},
    };
    return rows;
}

}  // namespace

GuideManager::GuideManager(EventBus* bus, LayerManager* panels)
    : bus_(bus), panels_(panels) {
    LiveInstances<GuideManager>::add(this);
    init();
}

// Disposing ends the subscriptions and the delay timer, whose callbacks hold this object's
// address.
GuideManager::~GuideManager() {
    dispose();
    LiveInstances<GuideManager>::remove(this);
}

GuideManager* GuideManager::current() { return LiveInstances<GuideManager>::current(); }

// Builds the table on the first call and hands out the same one afterwards, which is why pointers
// to its steps can be kept.
const std::map<std::string, GuideDef>& GuideManager::guideData() {
    static const std::map<std::string, GuideDef> table = [] {
        std::map<std::string, GuideDef> t;
        // std::map never moves its values, so this pointer stays good while later guides are
        // inserted.
        GuideDef* g = nullptr;
        for (const StepDef& r : guideRows()) {
            if (r.guide) g = &t[r.guide];
            g->steps.push_back(GuideStep{r.panel, r.node, r.tips, r.dir, (r.flags & W) != 0, (r.flags & D) != 0});
        }
        // Guides are weak by default. A strong one shows each of its steps whether or not the step
        // carries W.
        t["huwei"].mType = 1;
        return t;
    }();
    return table;
}

// Disposing first keeps a repeated init from subscribing twice, but it also drops the queue and
// the running guide.
void GuideManager::init() {
    dispose();
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener(Notify::EVENT_SHOW_GUIDE, [this](Event& e) {
        if (!e.data.contains("guideName") || !e.data["guideName"].is_string()) {
            platform::log("guides: EVENT_SHOW_GUIDE without a guide name dropped");
            return;
        }
        // Params that are missing or no object become an empty object, which addGuide reads as an
        // ordinary request without priority.
        const Json params = e.data.contains("params") && e.data["params"].is_object() ? e.data["params"]
                                                                                      : Json::object();
        addGuide(e.data["guideName"].get<std::string>(), params);
    });
    listeners_->addEventListener(Notify::EVENT_NEXT_GUIDE, [this](Event& e) { doNextGuide(e.data); });
    listeners_->addEventListener(Notify::EVENT_NEXT_GUIDE_STEP, [this](Event&) { guideNextStep(); });
    // A weak guide ends when the panel its current step points into closes, since its target went
    // with it; a strong guide stays. The names must match exactly, and no other guide is started
    // from here.
    listeners_->addEventListener(Notify::EVENT_PANEL_CLOSED, [this](Event& e) {
        const GuideStep* s = currentStep();
        if (!s || isStrongGuide(curGuide_)) return;
        if (e.data.contains("pName") && e.data["pName"].is_string() && e.data["pName"].get<std::string>() == s->panel)
            stopCurGuide();
    });
}

// Unlike stopCurGuide, this also empties the queue and leaves the overlay panels alone.
void GuideManager::dispose() {
    listeners_.reset();
    endDelayTimer();
    guides_.clear();
    curGuide_.clear();
    curStep_ = 0;
    lastStep_ = -1;
}

// Steps count from 1, so step 0 gives null, as does an unknown guide. For "huishou" with its three
// rows, 3 is the closing step and 4 gives null, which is how guideNextStep notices the end.
const GuideStep* GuideManager::step(const std::string& guide, int n) const {
    auto g = guideData().find(guide);
    if (g == guideData().end() || n < 1 || n > int(g->second.steps.size())) return nullptr;
    return &g->second.steps[size_t(n - 1)];
}

// Null while curStep_ is still 0: a guide that has been picked but has not reached its first step
// does not count as running.
const GuideStep* GuideManager::currentStep() const { return step(curGuide_, curStep_); }

// An empty name asks whether any guide is running.
bool GuideManager::isGuiding(const std::string& guideName) {
    if (!currentStep()) return false;
    return guideName.empty() || guideName == curGuide_;
}

std::optional<std::string> GuideManager::getCurPanel() {
    if (const GuideStep* s = currentStep()) return s->panel;
    return std::nullopt;
}

// A name that is not in the table, the empty one included, counts as weak.
bool GuideManager::isStrongGuide(const std::string& guideName) const {
    auto g = guideData().find(guideName);
    return g != guideData().end() && g->second.mType == 1;
}

// Guides wait while a panel of level 2 or 3 is visible. Panel_show_yugao holds them back even when
// hidden, because isPanelOpened does not look at visibility. Without a layer manager nothing can
// be in the way.
bool GuideManager::isOkToGuide() {
    if (!panels_) return true;
    if (panels_->hasOpenedAndVisiblePanels(2) || panels_->hasOpenedAndVisiblePanels(3)) return false;
    return !panels_->isPanelOpened("Panel_show_yugao");
}

// The exception to isOkToGuide: the front guide may start over an open panel of level 2 or 3 if
// its own first step lies in that panel. Guides further back in the queue are not considered.
bool GuideManager::firstStepInOpenPanel() {
    if (guides_.empty() || !panels_) return false;
    const GuideStep* first = step(guides_.front(), 1);
    if (!first) return false;
    const auto lv = panels_->getPanelLv(first->panel);
    return lv && (*lv == 2 || *lv == 3) && panels_->isPanelOpened(first->panel);
}

// Queues a guide and starts the front of the queue if nothing holds it back. A guide that is
// already running or queued is not added a second time; with putFisrt a queued one moves to the
// front.
void GuideManager::addGuide(const std::string& guideName, const Json& params) {
    const double skip = G().num("G_SKIP_GUIDE");
    if (skip > 0) return;
    if (guideData().count(guideName)) {
        const bool first = params.is_object() && params.value("putFisrt", false) == true;
        const bool running = isGuiding(guideName);
        if (first && !running) {
            // With c running and the queue [a, b], putting b first gives [b, a], then [b, c, a].
            // The guide c is stopped and later begins again from its first step.
            guides_.erase(std::remove(guides_.begin(), guides_.end(), guideName), guides_.end());
            guides_.push_front(guideName);
            if (isGuiding()) {
                // The search starts behind the new front entry. The running guide has to be put
                // back before stopCurGuide, which clears curGuide_.
                guides_.erase(std::remove(guides_.begin() + 1, guides_.end(), curGuide_), guides_.end());
                guides_.insert(guides_.begin() + 1, curGuide_);
                stopCurGuide();
            }
        } else if (!running && std::find(guides_.begin(), guides_.end(), guideName) == guides_.end()) {
            guides_.push_back(guideName);
        }
    } else {
        platform::log("guides: no guide named '{}'", guideName);
    }
    // Reached even after an unknown name, so guides queued earlier get their chance too. What
    // cannot start now stays queued until another addGuide or an EVENT_NEXT_GUIDE, such as the one
    // LayerManager raises when a level 2 or 3 panel closes.
    services::FunctionGate* gate = services::functionGate();
    const bool showing = gate && gate->isFunOpening();
    if (guides_.empty() || isGuiding() || showing) return;
    if (isOkToGuide() || firstStepInOpenPanel()) doNextGuide();
}

// No other guide is started in its place; the queue waits for the next request or event.
void GuideManager::removeGuide(const std::string& guideName) {
    guides_.erase(std::remove(guides_.begin(), guides_.end(), guideName), guides_.end());
    if (guides_.empty() || guideName == curGuide_) stopCurGuide();
}

// Leaves the queue alone. The state is cleared before the overlays close, so code run by those
// closes already sees no running guide.
void GuideManager::stopCurGuide() {
    curGuide_.clear();
    curStep_ = 0;
    lastStep_ = -1;
    endDelayTimer();
    if (panels_) {
        // The overlays' closes raise EVENT_NEXT_GUIDE; whoever stops the guide decides what follows.
        closingOverlays_ = true;
        panels_->close(kStrongPanel, true);
        panels_->close(kWeakPanel, true);
        closingOverlays_ = false;
    }
}

void GuideManager::doNextGuide(const Json& event) {
    if (closingOverlays_) return;
    // A named request goes through addGuide, which applies the same checks and comes back here
    // without a name if the guide may start.
    if (event.is_object() && event.contains("guide") && event["guide"].is_string()) {
        addGuide(event["guide"].get<std::string>());
        return;
    }
    if (!isOkToGuide() && !firstStepInOpenPanel()) return;
    // A guide still running at this point is given up, not queued again.
    stopCurGuide();
    if (guides_.empty() || !guideData().count(guides_.front())) return;
    curGuide_ = guides_.front();
    guides_.pop_front();
    // guideNextStep counts up before it looks, so 0 leads to step 1.
    curStep_ = 0;
    lastStep_ = -1;
    if (services::BottomBar* bar = services::bottomBar()) bar->hideBoxDuanzaoSocial();
    guideNextStep();
}

// Moves to the next step, or on to the next guide when this one is finished. The calls back into
// doNextGuide come to an end because every guide started there leaves the queue first.
void GuideManager::guideNextStep() {
    if (!guideData().count(curGuide_)) {
        stopCurGuide();
        doNextGuide();
        return;
    }
    ++curStep_;
    // The previous step's timer must not live on: its tick works on whatever step is current and
    // would show the new one again.
    endDelayTimer();
    const GuideStep* s = currentStep();
    // A weak guide passes step 1 only through steps marked W, and the first unmarked one ends it.
    // "xueshi" therefore shows steps 1 and 2 in weak mode and stops before its third.
    if (!s || (!isStrongGuide(curGuide_) && curStep_ != 1 && !s->alsoWeakGuide)) {
        stopCurGuide();
        doNextGuide();
        return;
    }
    if (engine::Node* target = findTarget(*s)) {
        showStep(*s, target);
        return;
    }
    // A missing target ends the guide here without starting the next one. Only steps marked D get
    // the timer below.
    if (!s->delay) {
        platform::log("guides: '{}' step {}: {} {} not found; the guide stops", curGuide_, curStep_, s->panel,
                      s->node.is_string() ? s->node.get<std::string>() : s->node.dump());
        stopCurGuide();
        return;
    }
    delayTicks_ = 0;
    delayTimer_ = engine::director().scheduler().scheduleRepeat([this](double) { delayTick(); }, kDelayTick);
}

// The first tick comes 0.4 s after the step began, and a tick without a target stops the guide.
// While the target is found, the step is shown again on each tick up to the eleventh, about 4.4 s
// in, each time with the node found at that moment.
void GuideManager::delayTick() {
    ++delayTicks_;
    // Lets checkCurGuide point at this step afresh instead of taking it as already done.
    lastStep_ = -1;
    const GuideStep* s = currentStep();
    engine::Node* target = s ? findTarget(*s) : nullptr;
    if (!target) {
        stopCurGuide();
        return;
    }
    showStep(*s, target);
    if (delayTicks_ >= kDelayTicks) endDelayTimer();
}

// Zero means that no timer runs, which is also what waiting() tests.
void GuideManager::endDelayTimer() {
    if (delayTimer_) engine::director().scheduler().cancel(delayTimer_);
    delayTimer_ = 0;
    delayTicks_ = 0;
}

engine::Node* GuideManager::findTarget(const GuideStep& s) {
    return panels_ ? panels_->getTargetNode(s.panel, s.node) : nullptr;
}

// The bar is prepared before the overlay opens on the control. The bottom bar gets the step's own
// node spec, the top bar the name of the node that was found.
void GuideManager::showStep(const GuideStep& s, engine::Node* target) {
    if (s.panel == "minibottom") {
        if (services::BottomBar* bar = services::bottomBar())
            bar->checkGuideState(s.node.is_string() ? s.node.get<std::string>() : s.node.dump());
    } else if (s.panel == "minitop") {
        if (services::TopBar* top = services::topBar()) top->setBoxVisibleByBtn(target->getName(), true);
    }
    openOverlay(s, target);
}

// If the overlay is already open, LayerManager passes it this event as an update, so one overlay
// can be pointed at a new target.
void GuideManager::openOverlay(const GuideStep& s, engine::Node* target) {
    if (!panels_) return;
    PanelEvent ev(Json{{"tips", s.tips}, {"dir", s.dir}});
    ev.target = engine::NodeRef(target);
    panels_->open(isStrongGuide(curGuide_) ? kStrongPanel : kWeakPanel, ev);
}

// Points the overlay at the current step once: after a success lastStep_ equals curStep_ and
// further calls return early. A missing target sets it back to -1, so the next call tries again.
// It never advances the guide and does not prepare the bars.
void GuideManager::checkCurGuide() {
    const GuideStep* s = currentStep();
    if (!s || lastStep_ == curStep_) return;
    if (engine::Node* target = findTarget(*s)) {
        lastStep_ = curStep_;
        openOverlay(*s, target);
    } else {
        lastStep_ = -1;
    }
}

void GuideManager::notice(const std::string& text) {
    if (services::Notices* n = services::notices())
        n->notice(text);
    else
        platform::log("guides: {}", text);
}
