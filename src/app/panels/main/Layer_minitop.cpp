/*
 * Keeps the activity bar's buttons placed in their rows and folds or unfolds the box that holds
 * them. Pushes arrive in handlePanelData, which changes button visibility and then has layoutRows
 * move the buttons. Folding runs through hideBox and showBox, which share boxVisible_ as the
 * logical state and one action tag on the box. Both also decide when the target frame may show,
 * through a single timer handle, so at most one delayed check is tracked at a time. The button
 * widths and the anchor must be captured in init before the first layout.
 */
#include "app/panels/main/Layer_minitop.h"

#include "app/manager/FunManager.h"
#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/main/MainTopRules.h"
#include "app/services/Events.h"
#include "app/services/RedDots.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "engine/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kFrame = "Panel_ghosthead";
constexpr double kFoldTime = 0.2;
constexpr double kFrameBackDelay = 0.8;
constexpr double kFrameAwayDelay = 8.0;
// Folding and unfolding tweens carry the same tag, so whichever starts next can stop the other
// instead of both driving the box's scale.
constexpr int kBoxActionTag = 7301;

bool frameOpen() {
    LayerManager* lm = maintop::layers();
    return lm && lm->isPanelOpened(kFrame);
}

bool bossFeatureOpen() {
    // Asked without a notice; without the function gate every feature counts as open.
    FunManager* funs = FunManager::current();
    return !funs || funs->isOpen("Panel_boss", true);
}

}  // namespace

Layer_minitop* Layer_minitop::live() { return maintop::livePanel<Layer_minitop>("minitop"); }

NodePtr Layer_minitop::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_main_minitop.csb");
    if (!root) return root;
    for (const auto& b : maintop::topButtons()) {
        Widget* w = maintop::child(root.get(), std::string(b.name));
        if (!w) continue;
        // The width is stored as drawn, scale included: a 100 wide button at scale 0.8 counts as
        // 80 in the row.
        widths_[std::string(b.name)] = w->getContentSize().width * w->getScaleX();
        if (b.hiddenAtBuild) w->setVisible(false);
        // Guides, red dots and the function icons' flights find the buttons by name.
        setVar(std::string(b.name), w);
    }
    // Read before any layout has moved the button, so later layouts start from the designed
    // position and do not drift. Without btn_boss the anchor stays 0.
    if (Widget* boss = maintop::child(root.get(), "btn_boss")) anchorX_ = boss->getPositionX();
    return root;
}

void Layer_minitop::onOpen(const PanelEvent&) {
    if (Widget* fold = button("btn_hide"))
        fold->addClickEventListener([this](Widget*) {
            maintop::clickSound();
            changeBoxVisible();
        });
    maintop::sendScript(kEntry, {{"cmd", "reqHideBtns"}, {"login", 1}});
    maintop::sendScript(kEntry, {{"cmd", "reqTimedCount"}, {"btn", "btn_timed"}});
    for (const auto& b : maintop::topButtons()) {
        Widget* w = button(std::string(b.name));
        if (!w) continue;
        // The lambda owns a copy of the screen name, and the layer manager is looked up again at
        // each tap.
        const std::string screen(b.screen);
        w->addClickEventListener([screen](Widget*) {
            if (LayerManager* lm = maintop::layers()) lm->open(screen);
        });
    }
    // The network client's "boss of an activity map died" road.
    listeners().addEventListener(services::events::EVENT_SHOW_ACTIVITY_BOX, [this](Event&) { showBox(); });
}

void Layer_minitop::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    // A missing or non-string actionid becomes an empty string, which matches no branch, so the
    // push is ignored.
    const std::string action = d.contains("actionid") && d["actionid"].is_string() ? d["actionid"].get<std::string>() : "";
    const Json result = d.value("result", Json());
    if (action == "hideButton") {
        hideButtonByPanel(result);
    } else if (action == "showButton") {
        showButtonByPanel(result);
    } else if (action == "showButtonCount") {
        if (!result.is_string() || !d.contains("count") || !d["count"].is_number()) {
            platform::log("minitop: showButtonCount without a button name or a count");
            return;
        }
        showButtonCount(result.get<std::string>(), d["count"].get<double>());
    }
}

// The list is the complete set of hidden buttons: every known button not named in it is made
// visible, including those hidden at build. A result that is not an array therefore shows them
// all.
void Layer_minitop::hideButtonByPanel(const Json& names) {
    std::vector<std::string> hidden;
    if (names.is_array())
        for (const auto& n : names)
            if (n.is_string()) hidden.push_back(n.get<std::string>());
    for (const auto& b : maintop::topButtons())
        if (Widget* w = button(std::string(b.name)))
            w->setVisible(std::find(hidden.begin(), hidden.end(), b.name) == hidden.end());
    layoutRows();
}

// Unlike the hide list, this only adds: buttons that are not named keep their current state. Names
// outside the button table are skipped, so a push can't reveal another control of the panel.
void Layer_minitop::showButtonByPanel(const Json& names) {
    if (names.is_array())
        for (const auto& n : names)
            if (n.is_string() && maintop::topButton(n.get<std::string>()))
                if (Widget* w = button(n.get<std::string>())) w->setVisible(true);
    layoutRows();
}

void Layer_minitop::showButtonCount(const std::string& name, double seconds) {
    if (!maintop::topButton(name)) return;
    Widget* w = button(name);
    if (!w) return;
    w->setVisible(true);
    // The button may just have become visible, so the rows need room for it before the countdown
    // starts.
    layoutRows();
    if (auto* label = maintop::childAs<Text>(w, "txt_time"))
        MyUtil::showCountDown(label, seconds, [](double s) { return util::formatTimer(s, 2); });
}

void Layer_minitop::layoutRows() {
    // While the boss feature is closed both rows are anchored 20 further left: an anchor of 600
    // becomes 580.
    const float anchor = bossFeatureOpen() ? anchorX_ : anchorX_ - 20;
    for (int row : {1, 2}) {
        std::vector<Widget*> ws;
        std::vector<float> xs, widths;
        std::vector<bool> visible;
        for (const auto& b : maintop::topButtons()) {
            // rows is a bit mask tested against 1 and 2. An entry with value 3 takes part in both
            // passes, the second starting from the x the first one set.
            if (!(b.rows & row)) continue;
            Widget* w = button(std::string(b.name));
            if (!w) continue;
            ws.push_back(w);
            xs.push_back(w->getPositionX());
            widths.push_back(widths_[std::string(b.name)]);
            // Hidden buttons are passed along with their flag instead of being dropped, which
            // keeps the four vectors and the returned positions aligned by index.
            visible.push_back(w->isVisible());
        }
        const std::vector<float> placed = maintop::layoutRow(xs, widths, visible, anchor);
        for (size_t i = 0; i < ws.size(); ++i) ws[i]->setPositionX(placed[i]);
    }
}

void Layer_minitop::changeBoxVisible() {
    if (boxVisible_ == 1) hideBox();
    else showBox();
}

void Layer_minitop::setFoldPicture(bool open) {
    if (auto* fold = button<Button>("btn_hide"))
        fold->loadTextureNormalAny(open ? "btn_sanjiao1.png" : "btn_sanjiao2.png");
}

// Looks for a red dot or a button effect, on visible buttons only, so a hidden activity never
// marks the fold button. An effect query without an answer counts as no effect.
bool Layer_minitop::isRedNodeInTops() {
    services::RedDots* dots = maintop::redDots();
    for (const auto& b : maintop::topButtons()) {
        Widget* w = button(std::string(b.name));
        if (!w || !w->isVisible()) continue;
        if (dots && dots->hasRedNode(NodeRef(w))) return true;
        if (MyUtil::hasBinEffect(w).value_or(false)) return true;
    }
    return false;
}

void Layer_minitop::hideBox() {
    // An already folded box returns here, so repeated calls neither add another dot nor restart
    // the delayed frame check.
    if (boxVisible_ == 0) return;
    Widget* box = button("box_activitys");
    if (box) {
        box->stopActionByTag(kBoxActionTag);
        auto shrink = ScaleTo::create(kFoldTime, 0);
        shrink->setTag(kBoxActionTag);
        box->runAction(shrink);
    }
    boxVisible_ = 0;
    setFoldPicture(false);
    // With the buttons folded away their red dots can't be seen, so the fold button carries one
    // for them until showBox removes it.
    if (isRedNodeInTops())
        if (services::RedDots* dots = maintop::redDots())
            if (Widget* fold = button("btn_hide")) {
                if (Node* dot = dots->addRedNodeTo(NodeRef(fold), "img_rednode.png", {0.98f, 0.93f},
                                                   {-34, -4}))
                    dot->setScale(0.6f);
            }
    showFrameLater();
    // A guide that points into the folded box has nothing left to point at.
    if (GuideManager* g = GuideManager::current(); g && g->getCurPanel() == std::optional<std::string>("minitop"))
        g->stopCurGuide();
}

// The handle is cleared even when there is no widget, so 0 always means that no check is pending.
void Layer_minitop::cancelFrameCheck() {
    if (Node* w = getWidget(); w && frameCheck_) w->unschedule(frameCheck_);
    frameCheck_ = 0;
}

// Brings the target frame back 0.8 s after a fold, well past the 0.2 s tween. The aim is read when
// the timer fires, not when it is set, so a target lost in between leaves the frame as it is.
void Layer_minitop::showFrameLater() {
    Node* w = getWidget();
    if (!w) return;
    cancelFrameCheck();
    frameCheck_ = w->scheduleOnce(
        [this] {
            frameCheck_ = 0;
            const maintop::Aim aim = maintop::aimedKind();
            if ((aim == maintop::Aim::Boss || aim == maintop::Aim::Player) && frameOpen())
                maintop::layers()->setPanelVisible(kFrame, true);
        },
        kFrameBackDelay);
}

void Layer_minitop::showBox() {
    if (boxVisible_ == 1) return;
    if (Widget* box = button("box_activitys")) {
        box->stopActionByTag(kBoxActionTag);
        box->setVisible(true);
        // Grows for 0.2 s, then nudges 7 left and 7 back, 0.3 s in all; the two moves cancel out,
        // so the box ends where it began.
        auto grow = Sequence::create({EaseAction::create(ScaleTo::create(kFoldTime, 1), EaseKind::Out),
                                      MoveBy::create(0.05, {-7, 0}), MoveBy::create(0.05, {7, 0})});
        grow->setTag(kBoxActionTag);
        box->runAction(grow);
    }
    boxVisible_ = 1;
    setFoldPicture(true);
    if (services::RedDots* dots = maintop::redDots())
        if (Widget* fold = button("btn_hide")) dots->removeRedNodeFrom(NodeRef(fold));
    // A fold's pending check would show the frame over the open box.
    cancelFrameCheck();
    // Without an open target frame nothing competes for the space, and no timer is needed.
    if (!frameOpen()) return;
    maintop::layers()->setPanelVisible(kFrame, false);
    if (Node* w = getWidget())
        frameCheck_ = w->scheduleOnce(
            [this] {
                // Must be cleared before hideBox below, which schedules the next check and stores
                // its handle here; clearing afterwards would lose that handle.
                frameCheck_ = 0;
                LayerManager* lm = maintop::layers();
                if (!lm || !lm->isPanelOpened(kFrame)) return;
                // After 8 s a player or boss target wins the space back and the box folds. Another
                // kind of target has its frame closed, and in the remaining cases the frame stays
                // open but hidden.
                switch (maintop::aimedKind()) {
                    case maintop::Aim::Player:
                    case maintop::Aim::Boss:
                        lm->setPanelVisible(kFrame, true);
                        hideBox();
                        break;
                    case maintop::Aim::Other: lm->close(kFrame); break;
                    default: break;
                }
            },
            kFrameAwayDelay);
}

// Sets the state at once, without a tween, a red dot or any change to the target frame. The
// running tween is stopped first, as it would go on overwriting the scale set here.
void Layer_minitop::setBoxVisible(bool visible) {
    Widget* box = button("box_activitys");
    if (box) {
        box->stopActionByTag(kBoxActionTag);
        box->setVisible(visible);
        box->setScale(visible ? 1.f : 0.f);
    }
    boxVisible_ = visible ? 1 : 0;
    setFoldPicture(visible);
}

// The button name is ignored: the box is shown or hidden as a whole.
void Layer_minitop::setBoxVisibleByBtn(const std::string&, bool visible) { setBoxVisible(visible); }

CLIENT_REGISTER_PANEL(Layer_minitop)
