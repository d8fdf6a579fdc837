/*
 * Runs the wing's cultivation page: single taps and an automatic run send requests to the script,
 * and the replies redraw level, cost and attributes. The last getPeiyangData reply is kept in
 * cultivation_, and its need part decides whether a request may go out. The automatic run is a
 * chain: a reply to autoPeiyangWing arms a timer, and the timer sends the next request. Its state
 * is the title of the auto button, so putting the title back ends the chain at the next reply. One
 * stage button serves both activation, at stage 0, and advancement.
 */
#include "app/panels/growth/Panel_wing.h"

#include "app/core/CString.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/growth/LineRules.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LoadingBar.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
constexpr double kTapLock = 0.3;
}

// ---- the window ----

Panel_wing::Panel_wing() : TabWindow("uilayout/UI_wing.csb", {"Panel_wing_jinjie", "Panel_wing_shenyou"}) {}

// Publishes the stage button as a variable of the window when page 1 opens, since the button
// itself belongs to the page's own panel.
void Panel_wing::pageOpened(int index) {
    LayerManager* m = manager();
    Node* stage = index == 1 && m ? m->getTargetNode("Panel_wing_jinjie", "btn_jinjie") : nullptr;
    if (stage) setVar("btn_jinjie", stage);
}

// ---- advancement ----

NodePtr Panel_wing_jinjie::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_wingjinjie.csb");
    // Kept from the layout because showLevel overwrites it while the wing is inactive and needs it
    // back afterwards.
    if (auto* root = dynamic_cast<Widget*>(w.get())) stageTitle_ = lines::titleOf(kit::find(root, panelName(), "btn_jinjie"));
    return w;
}

void Panel_wing_jinjie::onOpen(const PanelEvent&) {
    // Gained items can change how much material is held, so the kept cultivation data is fetched
    // again.
    listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) {
        if (lines::isItemGain(e.data)) send("getPeiyangData", false);
    });
    send("onOpen", false);
    if (Widget* b = control("btn_startPeiyang"))
        b->addClickEventListener([this](Widget* w) {
            // The waiting automatic step goes first, so it can't send a second request beside this
            // tap's own. The tap also ends a running automatic mode, even when material is
            // lacking.
            cancelStep();
            cultivateOnce();
            items::playClick();
            MyUtil::delayEnabled(w, kTapLock);
            setAuto(false);
        });
    if (Widget* b = control("btn_autoPeiyang"))
        b->addClickEventListener([this](Widget*) {
            items::playClick();
            // The same button starts and stops, and its title tells which.
            if (autoRunning()) {
                setAuto(false);
                return;
            }
            // Before the first cultivation reply the cost is unknown, so the tap starts nothing.
            if (!cultivation_) return;
            const Json need = cultivation_->value("need", Json::object());
            if (!lines::canCultivate(autoBuy(), lines::num(need, "has"), lines::num(need, "num"))) return lacking();
            // Switched on before sending, because handlePanelData continues the chain only if it
            // finds the run on.
            setAuto(true);
            send("autoPeiyangWing", true);
        });
    wireStageButton(false);
    lines::buildStarRow(control("list_star"), lines::kStarCells);
    // Also gives the button its first title, which autoRunning() reads from then on.
    setAuto(false);
}

// The timer's callback uses this page, so it must not stay armed after closing.
void Panel_wing_jinjie::onClose() { cancelStep(); }

void Panel_wing_jinjie::send(const char* cmd, bool withAutoBuy) const {
    Json r{{"cmd", cmd}, {"src", "Panel_wing_jinjie"}};
    // Added for the requests that use up material; plain queries and activation go without it.
    if (withAutoBuy) r["autoBuy"] = autoBuy();
    items::sendScript(kEntry, r);
}

bool Panel_wing_jinjie::autoBuy() const {
    auto* box = items::control<CheckBox>(*this, "ckbox_autobuy");
    return box && box->isSelected();
}

// Compares texts, so the titles for running and stopped must differ, and setAuto has to stay the
// one place that changes them.
bool Panel_wing_jinjie::autoRunning() const { return lines::titleOf(control("btn_autoPeiyang")) == CString::str_click_to_stop; }

void Panel_wing_jinjie::setAuto(bool running) {
    lines::setTitle(control("btn_autoPeiyang"), std::string(running ? CString::str_click_to_stop : CString::str_auto_peiyang));
}

void Panel_wing_jinjie::lacking() const {
    // Name and amount in the notice come from the reply, while the source window opened next is
    // always asked for the same fixed item.
    const Json need = cultivation_ ? cultivation_->value("need", Json::object()) : Json::object();
    items::notice(lines::notEnoughText(lines::shown(need.value("name", Json())), lines::num(need, "num")));
    items::sendScript("newgui.ItemSource.onPanelData",
                      Json{{"cmd", "alert"}, {"mType", "yumao"}, {"itemName", "羽毛"}, {"itemToBuy", "羽毛"}});
}

// True means a request went out. Missing data fails silently, missing material with a notice.
bool Panel_wing_jinjie::cultivateOnce() {
    if (!cultivation_) return false;
    const Json need = cultivation_->value("need", Json::object());
    if (!lines::canCultivate(autoBuy(), lines::num(need, "has"), lines::num(need, "num"))) {
        lacking();
        return false;
    }
    send("peiyangWing", true);
    return true;
}

void Panel_wing_jinjie::scheduleStep() {
    Widget* b = control("btn_autoPeiyang");
    if (!b) return;
    // At most one step may wait; a second timer would double the requests and autoTimer_ could
    // cancel just one of them.
    cancelStep();
    autoTimer_ = b->scheduleOnce([this] {
        // 0 means that no timer waits. It is cleared before sending, so a reply that arrives
        // during the send can arm a new timer without cancelling this spent one.
        autoTimer_ = 0;
        send("autoPeiyangWing", true);
    }, kAutoDelay);
}

void Panel_wing_jinjie::cancelStep() {
    if (!autoTimer_) return;
    // The timer was put on this button, so it has to be taken off the same one.
    if (Widget* b = control("btn_autoPeiyang")) b->unschedule(autoTimer_);
    autoTimer_ = 0;
}

// showLevel calls this at each level reply, which relies on a new click handler replacing the old
// one.
void Panel_wing_jinjie::wireStageButton(bool activation) {
    Widget* b = control("btn_jinjie");
    if (!b) return;
    if (activation) {
        b->addClickEventListener([this](Widget*) { send("jihuo", false); });
        return;
    }
    b->addClickEventListener([this](Widget* w) {
        // Advancing sends the same request as cultivating and so passes the same material check.
        // The brightness is handed over as a function because a reply may change stageBright_
        // while the button is locked.
        cultivateOnce();
        lines::lockDimmed(w, kTapLock, [this] { return stageBright_; });
    });
}

void Panel_wing_jinjie::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = lines::shown(d.value("cmd", Json()));
    if (cmd == "getWingData") {
        if (d.contains("lvInfo") && d["lvInfo"].is_object()) showLevel(d["lvInfo"]);
    } else if (cmd == "getPeiyangData") {
        showCultivation(d);
    } else if (cmd == "getAttr") {
        if (d.contains("nowAttr")) lines::showAttrList(control("list_nowAttr"), d["nowAttr"]);
        if (d.contains("nxtAttr")) lines::showAttrList(control("list_nextAttr"), d["nxtAttr"]);
    } else if (cmd == "autoPeiyangWing" && autoRunning()) {
        scheduleStep();
    }
}

void Panel_wing_jinjie::showLevel(const Json& info) {
    const int star = lines::intOf(info, "curStar"), jie = lines::intOf(info, "curJie"), next = lines::intOf(info, "nxtJie");
    Widget* lastLit = lines::lightStars(control("list_star"), star);
    lines::showStagePictures(*this, jie, next);
    Widget* start = control("btn_startPeiyang");
    Widget* autoButton = control("btn_autoPeiyang");
    Widget* stage = control("btn_jinjie");
    // A full row of stars swaps the two cultivation buttons for the stage button; any other count
    // shows them and hides it.
    const bool fullStars = star == lines::kWingMaxStar;
    lines::setTitle(start, std::string(fullStars ? CString::str_wing_advance : CString::str_star_peiyang));
    if (start) start->setVisible(!fullStars);
    if (autoButton) autoButton->setVisible(!fullStars);
    if (stage) {
        stage->setVisible(fullStars);
        // Dimmed when stage and stars are both at their limit. At the last stage with a star
        // missing, or full stars one stage below, it stays bright.
        stageBright_ = !(jie >= lines::kWingMaxJie && star >= lines::kWingMaxStar);
        stage->setBright(stageBright_);
    }
    if (lines::intOf(info, "lvuped") == 1 && lastLit) lines::playStarUp(lastLit);
    MyUtil::BinClothOptions big;
    big.scale = 1.2f;
    MyUtil::showWing(control("sprite1"), jie, big);
    MyUtil::showWing(control("sprite2"), next);
    // Must follow the star rules above, since an inactive wing overrides them: whatever its stars,
    // it shows the stage button alone, bright and set to activate.
    if (jie == 0) {
        if (start) start->setVisible(false);
        if (autoButton) autoButton->setVisible(false);
        if (stage) {
            stage->setVisible(true);
            stage->setBright(stageBright_ = true);
        }
        lines::setTitle(stage, "激  活");
        wireStageButton(true);
    } else {
        // Undoes the activation title and handler, as the same button stays in use once the wing
        // is active.
        lines::setTitle(stage, stageTitle_);
        wireStageButton(false);
    }
}

void Panel_wing_jinjie::showCultivation(const Json& d) {
    cultivation_ = d;
    // The default of -1 tells a missing exp from a real 0: 0 of 120 is drawn as an empty bar, a
    // missing one leaves the bar alone. The test also makes sure that both keys exist when they
    // are read below and that the total can be divided by.
    const double exp = lines::num(d, "exp", -1), total = lines::num(d, "totalExp");
    if (exp >= 0 && total > 0) {
        const double f = lines::fraction(exp, total);
        if (auto* bar = items::control<LoadingBar>(*this, "bar_progress")) bar->setPercent(float(100 * f));
        lines::setText(control("txt_progress"), lines::shown(d["exp"]) + "/" + lines::shown(d["totalExp"]));
        // A full bar ends the automatic run; 30 of 120 sets 25 percent and lets it go on.
        if (f >= 1) setAuto(false);
    }
    if (!d.contains("need") || !d["need"].is_object()) return;
    const Json& need = d["need"];
    lines::showCost(*this, need, "*", false);
    // Holding exactly the needed amount keeps the run going. With auto-buy ticked, a shortage
    // doesn't stop it.
    if (!autoBuy() && lines::num(need, "has") < lines::num(need, "num")) setAuto(false);
}

CLIENT_REGISTER_PANEL(Panel_wing)
CLIENT_REGISTER_PANEL(Panel_wing_jinjie)
