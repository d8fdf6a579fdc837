/*
 * Runs the dialog shown on death and sends the player's choice of revival to the server script.
 * onOpen plays the death sound, wires the buttons and starts a one-second timer; handlePanelData
 * later fills in the killer and the cost. tick, reviveBack and reviveLocal all stop at done_,
 * which close and onClose set, so at most one choice leaves the dialog. Until the data arrives,
 * the members' defaults apply: no free revivals and a price of 200.
 */
#include "app/panels/world/Panel_relive.h"

#include <cctype>

#include "app/core/GlobalDef.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/panels/tips/Panel_item_source.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/MyUtil.h"
#include "app/world/NativeHandlers.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
// A missing key, a value that is not a number or a d that is not an object gives the fallback, so
// a partial message still fills the dialog.
int intField(const Json& d, const char* key, int fallback) {
    if (!d.is_object() || !d.contains(key)) return fallback;
    const Json& v = d[key];
    if (v.is_number()) return platform::checkedInt<int>(v.get<double>());
    return fallback;
}
}  // namespace

NodePtr Panel_relive::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_relive.csb"); }

// "Wolf12" is shown as "Wolf". The cast to unsigned char is needed because bytes of UTF-8 text can
// be negative as char, which std::isdigit does not accept.
std::string Panel_relive::shownEnemy(const std::string& name) {
    std::string out;
    for (char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

void Panel_relive::setText(const std::string& name, const std::string& text) {
    if (auto* t = tips::control<Text>(*this, name)) t->setString(text);
}

void Panel_relive::onOpen(const PanelEvent&) {
    if (G().num(GKey::G_ShieldSound) != 1)
        if (FrameworkModule* fw = FrameworkModule::current()) {
            native::NetGhost* me = world::liveCC().getMainGhost();
            // Without a main ghost the gender is unknown and the dieWomen sound is played.
            const bool male = me && me->attr(native::net_gender) == 200;
            fw->sound().play(male ? "dieMan" : "dieWomen");
        }
    if (auto* b = tips::control<Button>(*this, "btn_back"))
        b->addClickEventListener([this](Widget*) { reviveBack(); });
    if (auto* b = tips::control<Button>(*this, "btn_local"))
        b->addClickEventListener([this](Widget*) { reviveLocal(); });
    if (auto* b = tips::control<Button>(*this, "btn_bianqiang")) {
        LayerManager* m = manager();
        // Captures the manager and not the panel. Nothing here closes the dialog or stops the
        // countdown.
        b->addClickEventListener([m](Widget*) {
            if (m) m->open("Panel_bianqiang");
        });
    }
    // Written once by hand, because the first tick comes a second later and already shows 19.
    setText("txt_countdown", std::to_string(countDown_) + "秒");
    timer_ = director().scheduler().scheduleRepeat([this](double) { tick(); }, 1.0, getWidget());
}

void Panel_relive::tick() {
    if (done_) return;
    // Counts 20 down to 0 in twenty ticks; the last one revives at home. The clamp keeps a
    // negative number off the label.
    if (--countDown_ < 0) countDown_ = 0;
    setText("txt_countdown", std::to_string(countDown_) + "秒");
    if (countDown_ == 0) reviveBack();
}

void Panel_relive::handlePanelData(const Json& d) {
    // Messages with another cmd are ignored. The countdown is not restarted by the data, which may
    // come some time after the opening.
    if (!d.is_object() || d.value("cmd", std::string()) != "reliveopen") return;
    const Json extend = d.contains("extend") && d["extend"].is_object() ? d["extend"] : Json::object();
    freeTimes_ = intField(extend, "freeTimes", 0);
    needVcoin_ = intField(extend, "needVcoin", kNeedVcoin);
    const std::string enemy = extend.contains("enemy") && extend["enemy"].is_string() ? extend["enemy"].get<std::string>() : "";
    setText("txt_name", shownEnemy(enemy));
    // Laid out after txt_name is set, because the name's length decides where txt_2 has to stand.
    MyUtil::arrangeInRow({tips::control(*this, "txt_0"), tips::control(*this, "txt_name"), tips::control(*this, "txt_2")});
    // With 3 free revivals the row reads 剩余 3 次; with none and a price of 200 it reads 消耗 200 元宝.
    if (freeTimes_ > 0) {
        setText("txt_a", "剩余");
        setText("txt_time", std::to_string(freeTimes_));
        setText("txt_b", "次");
    } else {
        setText("txt_a", "消耗");
        setText("txt_time", std::to_string(needVcoin_));
        setText("txt_b", "元宝");
    }
    // A message without vip counts as 0, so the label is shown. Its visibility is settled before
    // the row is arranged.
    if (Widget* vip = tips::control(*this, "txt_vip_free")) vip->setVisible(intField(extend, "vip", 0) <= 0);
    MyUtil::arrangeInRow({tips::control(*this, "txt_a"), tips::control(*this, "txt_time"), tips::control(*this, "txt_b"),
                          tips::control(*this, "txt_vip_free")},
                         3);
}

void Panel_relive::send(const char* action) {
    // The payload for going home is {"actionid":"reliveback"}. Without a network client nothing is
    // sent.
    if (auto n = ctx().net()) n->script().PushLuaTable(kScript, Json{{"actionid", action}}.dump());
}

void Panel_relive::close() {
    // Set before the close event goes out, so that whatever the event triggers already finds the
    // choice made.
    done_ = true;
    if (timer_) director().scheduler().cancel(timer_);
    timer_ = 0;
    if (EventBus* b = bus()) b->dispatchEvent("EVENT_CLOSE_PANEL", Json{{"str", "Panel_relive"}});
}

void Panel_relive::reviveBack() {
    if (done_) return;
    send("reliveback");
    close();
}

void Panel_relive::reviveLocal() {
    if (done_) return;
    auto n = ctx().net();
    const int vcoin = n ? n->character()->mCharacter.mVCoin.value_or(0) : 0;
    // A free revival is enough whatever the balance. With none left, a price of 200 and 150 in
    // hand, the notice appears and the dialog stays open with its countdown running.
    if (freeTimes_ > 0 || vcoin >= needVcoin_) {
        send("relivelocal");
        close();
    } else if (n) {
        n->notices().alertLocalMsg(kNotEnough, "alert");
    }
}

// Repeats the clean-up of close() for a window closed from elsewhere. After close() timer_ is
// already 0, so nothing is cancelled twice.
void Panel_relive::onClose() {
    done_ = true;
    if (timer_) director().scheduler().cancel(timer_);
    timer_ = 0;
}

CLIENT_REGISTER_PANEL(Panel_relive)
