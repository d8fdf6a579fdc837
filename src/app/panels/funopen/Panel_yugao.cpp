/*
 * Drives two panels about functions that are still to open: a small preview with a progress bar,
 * and a popup that presents one function. For the preview, yugaoBarOf turns the event into a goal,
 * a value and a target kept in bar_, and the level and task listeners later move the bar toward
 * that target. A tap on the preview sends a command to the server script rather than opening the
 * popup itself. The popup keeps its event in event_, which its button, listener and close handling
 * read back, and isOpen selects between the open and the not-yet-open presentation.
 */
#include "app/panels/funopen/Panel_yugao.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

namespace {

constexpr int kMainTask = 1000;

// A missing or non-numeric field counts as 0, which the callers use as "no requirement" or
// "nothing reached".
double numberOf(const Json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<double>() : 0;
}

std::string textOf(const Json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

// A count as the server sends it: whole numbers without a fraction.
std::string countText(double v) {
    // A whole number in its digits, however large the server made it.
    if (std::isfinite(v) && v == std::floor(v)) return fmt::format("{:.0f}", v);
    // Fractions get the six decimals of std::to_string, so 2.5 becomes 2.500000; infinities and
    // NaN also end up here.
    return std::to_string(v);
}

// Without a network client the command is logged and dropped; it is not queued for later.
void sendFunManager(const char* cmd) {
    if (auto n = screen::ctx().net()) n->script().PushLuaTable(Panel_yugao::kScript, Json{{"cmd", cmd}}.dump());
    else platform::log("function preview: no network client for '{}'", cmd);
}

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

}  // namespace

// The goals are tried in a fixed order: a task wins over rebirth, and rebirth over level. Level is
// also the fallback when no requirement is given, with a target of 0 that the bar shows as empty.
YugaoBar yugaoBarOf(const Json& e) {
    YugaoBar b;
    if (!e.is_object() || !e.contains("ygData") || !e["ygData"].is_object()) return b;
    if (e.contains("nowTask")) {
        b.goal = YugaoGoal::Task;
        b.text = "主线任务开启";
        // The current task is not done yet, so it is not counted: nowTask 8 with maxTask 20 gives
        // 7 of 20.
        b.value = numberOf(e, "nowTask") - 1;
        b.target = numberOf(e, "maxTask");
    } else if (numberOf(e, "needZsLv") > 0) {
        b.goal = YugaoGoal::Rebirth;
        // With needZsLv 2 and myZsLv 1 the text is "2转开启" and the bar stands at 1 of 2.
        b.text = countText(numberOf(e, "needZsLv")) + "转开启";
        b.value = numberOf(e, "myZsLv");
        b.target = numberOf(e, "needZsLv");
    } else {
        b.goal = YugaoGoal::Level;
        b.text = countText(numberOf(e, "needLv")) + "级开启";
        b.value = numberOf(e, "myLv");
        b.target = numberOf(e, "needLv");
    }
    return b;
}

// ---- the preview widget ----

engine::NodePtr Panel_yugao::init(const PanelEvent&) {
    engine::NodePtr w = LayerManager::LoadWidget("uilayout/UI_yugao.csb");
    if (!w) return nullptr;
    const kit::Controls ctl(w.get(), panelName());
    if (Widget* sprite = ctl.get("sprite")) progress_ = Com_progressBar::create("bar_com1.png", sprite);
    if (Widget* icon = ctl.get("img_icon")) {
        MyUtil::BinEffectOptions o;
        o.scale = 1.2f;
        o.offset = engine::Vec2{3, -1};
        MyUtil::showBinEffect("900012", icon, o);
    }
    if (Widget* eff = ctl.get("box_eff")) {
        MyUtil::BinEffectOptions o;
        o.scale = 0.65f;
        o.additive = true;
        o.offset = engine::Vec2{20, 0};
        MyUtil::showBinEffect("900065", eff, o);
        // The size from the layout is the full length of the strip. It has to be read before the
        // first writeProgress, which overwrites the content size with a share of it.
        effFullWidth_ = eff->getContentSize().width;
        effHeight_ = eff->getContentSize().height;
    }
    return w;
}

void Panel_yugao::onOpen(const PanelEvent&) {
    LayerManager* lm = manager();
    if (Widget* bg = kit::find(getWidget(), "img_bg")) {
        bg->setTouchEnabled(true);
        bg->addClickEventListener([lm](Widget*) {
            // While the popup is open, a tap sends no further request.
            if (lm && lm->isPanelOpened("Panel_show_yugao")) return;
            sendFunManager("showyugao");
        });
    }
    // The goal picks the field to read from the same event, and the target stays the one from the
    // last onUpdate. With a task goal or none, the event changes nothing.
    listeners().addEventListener(Notify::EVENT_LEVEL_CHANGE, [this](Event& e) {
        if (bar_.goal == YugaoGoal::Level) runPercent(numberOf(e.data, "level"), bar_.target);
        else if (bar_.goal == YugaoGoal::Rebirth) runPercent(numberOf(e.data, "zsLv"), bar_.target);
    });
    // Follows the main task alone, and takes the progress from the task's state in the combat data
    // rather than from the event. If the client or the task is absent, the bar stays as it is.
    listeners().addEventListener(Notify::EVENT_TASK_CHANGE, [this](Event& e) {
        if (bar_.goal != YugaoGoal::Task || numberOf(e.data, "cur_id") != kMainTask) return;
        auto n = ctx().net();
        if (!n) return;
        auto it = n->combat()->mTasks.find(kMainTask);
        if (it == n->combat()->mTasks.end()) return;
        runPercent(Const::taskStateExtra(it->second.mState), bar_.target);
    });
}

void Panel_yugao::onUpdate(const PanelEvent& event) {
    const YugaoBar b = yugaoBarOf(event.data);
    // An event without ygData leaves the previous preview and its bar_ untouched.
    if (b.goal == YugaoGoal::None) return;
    bar_ = b;
    if (auto* t = kit::find<engine::ui::Text>(getWidget(), "txt_open")) t->setString(b.text);
    // A fresh event sets the bar at once; the animated way, runPercent, serves the changes that
    // the listeners report.
    setPercent(b.value, b.target);
    const std::string icon = textOf(event.data["ygData"], "icon");
    if (auto* img = kit::find<engine::ui::ImageView>(getWidget(), "img_icon"); img && !icon.empty()) img->loadTextureAny(icon);
}

void Panel_yugao::onClose() { sendFunManager("checkyugao"); }

double Panel_yugao::percent() const { return progress_ ? progress_->getPercent() : 0; }

// The text shows the raw numbers while the strip is clamped: 12 of 10 reads "12/10" at full width,
// and 3 of 10 on a strip 200 wide makes it 60.
void Panel_yugao::writeProgress(double v, double max) {
    if (auto* t = kit::find<engine::ui::Text>(getWidget(), "txt_progress")) t->setString(countText(v) + "/" + countText(max));
    if (Widget* eff = kit::find(getWidget(), "box_eff")) {
        // A requirement of 0 counts as nothing reached (no division by zero).
        const double f = max > 0 ? std::clamp(v / max, 0.0, 1.0) : 0.0;
        eff->setContentSize({float(effFullWidth_ * f), effHeight_});
    }
}

// Hands the bar a share from 0 to 1, whereas runPercent works with 0 to 100.
void Panel_yugao::setPercent(double v, double max) {
    if (progress_) progress_->setPercent(max > 0 ? std::clamp(v / max, 0.0, 1.0) : 0.0);
    writeProgress(v, max);
}

void Panel_yugao::runPercent(double v, double max) {
    const double target = max > 0 ? std::clamp(100.0 * v / max, 0.0, 100.0) : 0.0;
    // When the bar already stands at the target, the animation, the text and the flash are all
    // skipped. For example, 45 of 60 is a target of 75, and a second call with the same numbers
    // ends here.
    if (std::abs(percent() - target) < 0.0001) return;
    if (progress_) progress_->runPercentTo(kRunTime, target);
    writeProgress(v, max);
    if (Widget* box = kit::find(getWidget(), "box_progbar")) {
        MyUtil::BinEffectOptions flash;
        flash.loop = 2;
        MyUtil::showBinEffect("900063", box, flash);
    }
}

// ---- the presenting popup ----

engine::NodePtr Panel_show_yugao::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_show_yugao.csb"); }

// Reads a text from the ygData of the kept event, so it is empty until onUpdate has stored one.
std::string Panel_show_yugao::guide(const char* key) const {
    return event_.is_object() && event_.contains("ygData") ? textOf(event_["ygData"], key) : std::string();
}

void Panel_show_yugao::onOpen(const PanelEvent&) {
    if (Widget* go = kit::find(getWidget(), "btn_jihuo")) go->addClickEventListener([this](Widget*) { tapGo(); });
    listeners().addEventListener(Notify::EVENT_PANEL_OPENED, [this](Event& e) {
        const std::string opened = textOf(e.data, "pName");
        // The check for an empty name keeps an event without pName from matching a popup that has
        // none either.
        if (opened.empty() || opened != textOf(event_, "pName")) return;
        // The player reached the function by another way.
        if (GuideManager* g = GuideManager::current(); g && !guide("guide").empty()) g->removeGuide(guide("guide"));
        if (LayerManager* lm = manager()) lm->close(panelName());
    });
}

void Panel_show_yugao::onUpdate(const PanelEvent& event) {
    LayerManager* lm = manager();
    // The popup cannot present anything without ygData, so it closes before the kept event is
    // replaced.
    if (!event.data.is_object() || !event.data.contains("ygData") || !event.data["ygData"].is_object()) {
        if (lm) lm->close(panelName());
        return;
    }
    event_ = event.data;
    // A reference into event_, valid as long as event_ is not assigned again; hence the event is
    // stored first.
    const Json& yg = event_["ygData"];
    const std::string pName = textOf(event_, "pName");
    forOpenFunction_ = event_.value("isOpen", false) == true;
    auto* go = kit::find<engine::ui::Button>(getWidget(), "btn_jihuo");
    if (go) {
        const std::string title = textOf(yg, "title");
        go->setTitleText(title.empty() ? "立即前往" : title);
    }
    if (auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_attr")) {
        // Without an attrData array the list is hidden instead of being left with its earlier
        // rows.
        const Json attrs = event_.contains("attrData") && event_["attrData"].is_array() ? event_["attrData"] : Json();
        list->setVisible(!attrs.is_null());
        if (!attrs.is_null())
            Com_listView::create(list, attrs, {}, [](Widget* row, const Json& a, int, Com_listView&) {
                if (auto* n = kit::find<engine::ui::Text>(row, "txt_name"))
                    n->setString(std::string(CString::BaseAttrs2(textOf(a, "k"))) + ":");
                if (auto* v = kit::find<engine::ui::Text>(row, "txt_value")) {
                    const Json& val = a.is_object() && a.contains("v") ? a["v"] : Json();
                    // Text values pass unchanged and numbers go through countText; other kinds
                    // give an empty cell.
                    v->setString(val.is_string() ? val.get<std::string>() : val.is_number() ? countText(val.get<double>()) : "");
                }
            });
    }
    services::RedDots* dots = redDots();
    // Removed for each event, so a button that glowed for an open function does not keep the glow
    // when the next one is still closed.
    if (go && dots) dots->removeBinEffectFrom(engine::NodeRef(go));
    auto* countdown = kit::find<engine::ui::Text>(getWidget(), "txt_cntdown");
    engine::Node* root = getWidget();
    // A new event replaces what the last one started.
    if (root && summon_) root->unschedule(summon_);
    summon_ = 0;
    if (forOpenFunction_) {
        if (guide("guide") == "huwei" && root) {
            // The companion's popup stays hidden while its summon waits.
            if (lm) lm->setPanelVisible(panelName(), false);
            summon_ = root->scheduleOnce(
                [this, lm] {
                    // The timer has fired, so its handle is cleared; otherwise a later event would
                    // try to unschedule a finished one.
                    summon_ = 0;
                    auto n = ctx().net();
                    const std::string map = n && n->map()->mNetMap.mMapID ? *n->map()->mNetMap.mMapID : std::string();
                    // Tests for a prefix. On maps whose id starts with "fubenjsd" the popup is
                    // shown again and no summon is sent; elsewhere genhero is sent and the popup
                    // closes unseen.
                    if (map.rfind("fubenjsd", 0) == 0) {
                        if (lm) lm->setPanelVisible(panelName(), true);
                        return;
                    }
                    if (n) n->script().PushLuaTable("newgui.PanelHero.onPanelData", Json{{"actionid", "genhero"}, {"curid", 0}}.dump());
                    if (lm) lm->close(panelName());
                },
                kSummonAfter);
        }
        if (countdown) countdown->setVisible(false);
        if (go) {
            go->setBright(true);
            if (dots) dots->showBinEffect(engine::NodeRef(go), "btn_mid7", {});
        }
        if (GuideManager* g = GuideManager::current()) {
            // Either key may be missing; a guide is added for each one that has a name, "guide"
            // before "guide2".
            for (const char* key : {"guide", "guide2"})
                if (!guide(key).empty()) g->addGuide(guide(key));
        }
    } else {
        // Dimmed, yet it still answers: the gate explains why it cannot open.
        if (go) go->setBright(false);
        if (countdown) {
            countdown->setVisible(true);
            // The seconds are rounded down, so 5.4 left reads "5秒后自动关闭". The popup closes when the
            // countdown ends.
            MyUtil::showCountDown(countdown, kCloseAfter, [](double s) { return countText(std::floor(s)) + kNotOpenTail; },
                                  [lm, me = panelName()] {
                                      if (lm) lm->close(me);
                                  });
        }
    }
    showPictures(yg, pName);
}

void Panel_show_yugao::showPictures(const Json& yg, const std::string& pName) {
    if (Widget* bg = kit::find(getWidget(), "attr_bg"); bg && !textOf(yg, "attrbg").empty())
        MyUtil::loadTextureToVirutalSize(bg, textOf(yg, "attrbg"));
    Widget* effect = kit::find(getWidget(), "sprite_effect");
    if (effect) {
        MyUtil::removeBinEffectFrom(effect);
        // effId may come as text or as a number; countText writes a whole number without decimals,
        // so both forms give the same effect name.
        const Json id = yg.contains("effId") ? yg["effId"] : Json();
        const std::string eff = id.is_string() ? id.get<std::string>() : id.is_number() ? countText(id.get<double>()) : "";
        if (!eff.empty()) {
            MyUtil::BinEffectOptions o;
            o.scale = 0.9f;
            MyUtil::showBinEffect(eff, effect, o);
        }
    }
    Widget* show = kit::find(getWidget(), "img_show");
    Widget* show2 = kit::find(getWidget(), "img_show2");
    if (show && !textOf(yg, "img").empty()) {
        MyUtil::loadTextureToVirutalSize(show, textOf(yg, "img"));
        if (textOf(yg, "guide") == "richang") show->setPosition(show->getPosition() + engine::Vec2{14, -30});
    }
    if (show2 && !textOf(yg, "img2").empty()) MyUtil::loadTextureToVirutalSize(show2, textOf(yg, "img2"));
    auto n = ctx().net();
    if (pName == "Panel_huti" && n) {
        // The protective aura shows the role's own looks.
        MyUtil::showCloth(show, items::dollClothId(*n, items::roleAttr(Const::net_gender), Const::ITEM_CLOTH_POSITION));
        MyUtil::showWeapon(show2, items::dollWeaponId(*n, Const::ITEM_WEAPON_POSITION));
    } else if (pName == "Panel_wing" && effect) {
        effect->setPosition(effect->getPosition() + engine::Vec2{-40, 0});
        MyUtil::BinClothOptions o;
        o.scale = 1.3f;
        MyUtil::showWing(effect, 1, o);
        // The height is set absolutely after the shift, so the layout decides x alone.
        effect->setPositionY(120);
    }
}

void Panel_show_yugao::tapGo() {
    LayerManager* lm = manager();
    if (!lm) return;
    // For this guide the button has no panel to open: it just closes the popup, and onClose then
    // reports to the server.
    if (forOpenFunction_ && guide("guide") == "huwei") {
        lm->close(panelName());
        return;
    }
    const std::string pName = textOf(event_, "pName");
    // A refused opening leaves the popup up: the gate has said why.
    if (pName.empty() || !lm->open(pName)) return;
    // The guide goes once the panel has opened, so a refused opening keeps it.
    if (GuideManager* g = GuideManager::current(); g && !guide("guide").empty()) g->removeGuide(guide("guide"));
    lm->close(panelName());
}

// checkyugao is sent just for an opened function, while the next-guide event follows every close
// that has a bus.
void Panel_show_yugao::onClose() {
    if (forOpenFunction_) sendFunManager("checkyugao");
    if (bus()) bus()->dispatchEvent(Notify::EVENT_NEXT_GUIDE, Json::object());
}

CLIENT_REGISTER_PANEL(Panel_yugao)
CLIENT_REGISTER_PANEL(Panel_show_yugao)
