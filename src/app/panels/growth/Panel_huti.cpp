/*
 * Shows the protective aura's stars, stages and attributes and offers the one action that fits its
 * state. Opening the panel and gaining an item both send the onOpen script, and the getHutiData
 * and getAttr replies are drawn by handlePanelData. The limits and the button's light are kept
 * between replies, so a reply that leaves the limits out falls back on the last known ones.
 */
#include "app/panels/growth/Panel_huti.h"

#include "app/manager/EffectManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/growth/LineRules.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Widget.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
constexpr double kTapLock = 0.3;
}

NodePtr Panel_huti::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_huti.csb"); }

void Panel_huti::onOpen(const PanelEvent&) {
    // The listener captures nothing, because kEntry is static. A gained item may change the owned
    // count in the cost, hence the same request as at opening.
    listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [](Event& e) {
        if (lines::isItemGain(e.data)) items::sendScript(kEntry, Json{{"cmd", "onOpen"}});
    });
    items::sendScript(kEntry, Json{{"cmd", "onOpen"}});
    // The star row is built before any reply is handled, since showData lights stars in this same
    // list.
    lines::buildStarRow(control("list_star"), maxStar_);
    if (Widget* b = control("btn_challenge"))
        b->addClickEventListener([this](Widget*) {
            LayerManager* m = manager();
            if (!m) return;
            m->open("Panel_zhenyuanta", PanelEvent(Json{{"openedFrom", "Panel_huti"}}));
            m->close("Panel_huti");
        });
}

void Panel_huti::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = lines::shown(d.value("cmd", Json()));
    if (cmd == "getHutiData") showData(d);
    else if (cmd == "getAttr") {
        if (d.contains("nowAttr")) lines::showAttrList(control("list_nowAttr"), d["nowAttr"]);
        if (d.contains("nxtAttr")) lines::showAttrList(control("list_nextAttr"), d["nxtAttr"]);
    }
}

void Panel_huti::showData(const Json& d) {
    // The cmd key itself counts as one entry, so a reply of size 1 carries no aura data and must
    // not reset the view.
    if (d.size() <= 1) return;
    maxJie_ = lines::intOf(d, "maxJie", maxJie_);
    maxStar_ = lines::intOf(d, "maxStar", maxStar_);
    const Json info = d.value("lvInfo", Json::object());
    const int jie = lines::intOf(info, "curJie"), star = lines::intOf(info, "curStar"), next = lines::intOf(info, "nxtJie");
    Widget* lastLit = lines::lightStars(control("list_star"), star);
    lines::showStagePictures(*this, jie, next);
    // hutiScale gives a percentage: 80, for example, becomes a sprite scale of 0.8.
    lines::playStageEffect(control("sprite1"), lines::stageEffect(lines::Line::Huti, jie), lines::hutiScale(jie, false) / 100.f);
    lines::playStageEffect(control("sprite2"), lines::stageEffect(lines::Line::Huti, next), lines::hutiScale(next, true) / 100.f);
    // The star-up effect needs a lit star to play on; lightStars may return null, and the effect
    // is then left out.
    if (lines::intOf(info, "lvuped") == 1 && lastLit) lines::playStarUp(lastLit);

    Widget* button = control("btn_shengxing");
    if (button) {
        // Stage 0 means the aura is not active yet, so the button sends jihuo instead of
        // shengxing.
        if (jie == 0) {
            button->setBright(bright_ = true);
            lines::setTitle(button, "激  活");
            button->addClickEventListener([](Widget*) {
                items::sendScript(kEntry, Json{{"cmd", "jihuo"}, {"src", "Panel_huti"}});
            });
        } else {
            const bool full = lines::hutiFull(jie, star, maxJie_, maxStar_);
            // full is copied into the listener, so a tap is judged by the reply that set it. While
            // an effect is playing, a tap makes its sound but sends nothing.
            button->addClickEventListener([this, full](Widget* w) {
                items::playClick();
                if (EffectManager* fx = EffectManager::current(); fx && fx->isPlayingEffect()) return;
                if (full) items::notice("护体已满级");
                else items::sendScript(kEntry, Json{{"cmd", "shengxing"}});
                // bright_ is read through a function rather than copied, so a reply that arrives
                // during the lock can still decide the button's light.
                lines::lockDimmed(w, kTapLock, [this] { return bright_; });
            });
        }
    }
    // Without a cost object the cost row stays as it was, and the title and light keep what was
    // set above.
    if (!d.contains("need") || !d["need"].is_object()) return;
    const Json& need = d["need"];
    if (Widget* box = control("box_need")) box->setVisible(true);
    lines::showCost(*this, need, "", true);
    const lines::ButtonState s = lines::hutiButton(jie, star, maxJie_, maxStar_, lines::num(need, "has"), lines::num(need, "num"));
    bright_ = s.bright;
    if (button) {
        lines::setTitle(button, s.title);
        button->setBright(s.bright);
    }
    // The cost box was made visible above for each reply with a cost, so hiding it here lasts only
    // until the next such reply.
    if (s.hideNeed)
        if (Widget* box = control("box_need")) box->setVisible(false);
}

CLIENT_REGISTER_PANEL(Panel_huti)
