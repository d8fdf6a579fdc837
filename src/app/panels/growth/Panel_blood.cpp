/*
 * Runs two star line panels on one shared flow: opening sends the line's request and builds the
 * star row, and each matching reply redraws the whole panel. A tap only sends a command and locks
 * the button; levels and values change when the server answers. The Member record holds what
 * differs between the lines, and showValues fills the texts of each. Only the top stage and the
 * button's light are kept between replies.
 */
#include "app/panels/growth/Panel_blood.h"

#include "app/manager/LayerManager.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/LoadingBar.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr double kTapLock = 0.3;

// Joins two neighbouring elements and puts "0" for a missing one: [3, 7, 2] gives "3-7" from low 0
// and "2-0" from low 2.
std::string range(const Json& values, size_t low) {
    auto at = [&](size_t i) { return values.is_array() && i < values.size() ? lines::shown(values[i]) : std::string("0"); };
    return at(low) + "-" + at(low + 1);
}

}  // namespace

NodePtr StarLinePanel::init(const PanelEvent&) { return LayerManager::LoadWidget(m_.layout); }

void StarLinePanel::send(const char* action) const {
    items::sendScript(m_.entry, Json{{"cmd", action}});
}

void StarLinePanel::onOpen(const PanelEvent&) {
    if (Widget* b = control("btn_jinjie"))
        b->addClickEventListener([this](Widget* w) {
            send("btnJinjie");
            items::playClick();
            if (m_.dimsOnTap) lines::lockDimmed(w, kTapLock, [this] { return bright_; });
            else MyUtil::delayEnabled(w, kTapLock, true);
        });
    send(m_.openRequest);
    lines::buildStarRow(control("list_star"), lines::kStarCells);
}

void StarLinePanel::onClose() {
    // Closing is reported to the forge entry, not to the line's own entry that send() uses.
    items::sendScript(kForgeEntry, Json{{"actionid", "btnClose"}, {"params", Json::object()}});
}

void StarLinePanel::handlePanelData(const Json& d) {
    // Replies with another action id are ignored. One without params is drawn as zeros and empty
    // texts, while params that are no object drop the reply.
    if (!d.is_object() || lines::shown(d.value("actionid", Json())) != m_.reply) return;
    const Json p = d.value("params", Json::object());
    if (!p.is_object()) return;
    const int jie = lines::intOf(p, "curJie"), next = lines::intOf(p, "nextJie"), xing = lines::intOf(p, "curXing");
    const double curExp = lines::num(p, "curExp"), needExp = lines::num(p, "needExp");
    lines::playStageEffect(control("sprite1"), lines::stageEffect(m_.line, jie), 1);
    lines::playStageEffect(control("sprite2"), lines::stageEffect(m_.line, next), 1);
    // Has to come before lineButton, which compares the stage with this maximum. A reply without
    // the field keeps the last known value.
    if (m_.takesMaxJie) maxJie_ = lines::intOf(p, "maxJie", maxJie_);
    showValues(p);

    Widget* list = control("list_star");
    Widget* lastLit = lines::lightStars(list, xing);
    // All cells are cleared before a new effect starts, because the star that played it last time
    // need not be the last lit one now.
    for (int i = 0; i < lines::kStarCells; ++i)
        if (Widget* cell = lines::starCell(list, i)) MyUtil::removeBinEffectFrom(cell);

    const lines::LineButtonState s = lines::lineButton(jie, xing, maxJie_, curExp, needExp);
    Widget* button = control("btn_jinjie");
    lines::setTitle(button, s.title);
    // Stored as well as applied, so that a tap lock still running ends on this light.
    bright_ = s.bright;
    if (button) button->setBright(s.bright);
    Widget* progressText = control("txt_progress");
    if (progressText) progressText->setVisible(s.progressShown);

    if (lines::flag(p, "flag") && lastLit)
        MyUtil::showBinEffect("900008", lastLit, [] {
            MyUtil::BinEffectOptions o;
            o.loop = 1;
            o.offset = Vec2{-3, -2};
            return o;
        }());
    // With curExp 30 and needExp 120 the bar stands at 25; a need of 0 leaves it empty.
    if (auto* bar = items::control<LoadingBar>(*this, "bar_progress")) bar->setPercent(float(100 * lines::fraction(curExp, needExp)));
    lines::setText(progressText, lines::shown(p.value("curExp", Json())) + "/" + lines::shown(p.value("needExp", Json())));
    lines::showStagePictures(*this, jie, next);
}

Panel_blood::Panel_blood()
    : StarLinePanel({lines::Line::Blood, "uilayout/UI_blood.csb", kEntry, "reqBloodAttr", "resBloodData", false, true}) {}

void Panel_blood::showValues(const Json& p) {
    lines::setText(control("txt_hp"), lines::shown(p.value("curHp", Json())));
    lines::setText(control("txt_hp_pres"), lines::percentText(lines::num(p, "curHpres")));
    lines::setText(control("txt_nexthp"), lines::shown(p.value("nextHp", Json())));
    lines::setText(control("txt_nexthp_pres"), lines::percentText(lines::num(p, "nextHpres")));
}

Panel_dun::Panel_dun()
    : StarLinePanel({lines::Line::Dun, "uilayout/UI_dun.csb", kEntry, "reqDunAttr", "resDunData", true, false}) {}

// One list carries both value pairs: elements 0 and 1 go to the ac texts, 2 and 3 to the mac
// texts.
void Panel_dun::showValues(const Json& p) {
    const Json cur = p.value("curAttr", Json()), next = p.value("nextAttr", Json());
    lines::setText(control("txt_ac"), range(cur, 0));
    lines::setText(control("txt_nextac"), range(next, 0));
    lines::setText(control("txt_mac"), range(cur, 2));
    lines::setText(control("txt_nextmac"), range(next, 2));
}

CLIENT_REGISTER_PANEL(Panel_blood)
CLIENT_REGISTER_PANEL(Panel_dun)
