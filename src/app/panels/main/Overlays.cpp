/*
 * Two overlays that run on engine actions and close themselves through the layer manager: a timed
 * gathering bar and a red low-HP vignette. Updating the bar starts a fill whose end callback
 * closes the panel, and the network client's collecting flag is raised by the update and lowered
 * by the close. The vignette tests its danger conditions on opening and after every fade cycle,
 * then either pulses again or closes. Both give their callbacks a weak pointer to life_, so a
 * callback that outlives its panel does nothing.
 */
#include "app/panels/main/Overlays.h"

#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/Layer_minimap.h"
#include "app/panels/main/MainKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"

using namespace engine;
using platform::Json;

// ---- gathering bar ----

NodePtr Panel_caijiprogress::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_caijiprogress.csb");
    if (root) bar_ = mainkit::barInPlaceOf(kit::find(root.get(), "img_bar"), "horizontal");
    return root;
}

double Panel_caijiprogress::percent() const { return bar_ ? bar_->getPercent() : 0; }

void Panel_caijiprogress::onUpdate(const PanelEvent& event) {
    if (auto n = ctx().net()) {
        n->trade().setCollecting(true);
    }
    const Json& d = event.data;
    std::string info = kDefaultText;
    if (d.is_object() && d.contains("info") && d["info"].is_string() && !d["info"].get<std::string>().empty())
        info = d["info"].get<std::string>();
    if (auto* tip = kit::find<ui::Text>(getWidget(), "txt_tip")) tip->setString(info);
    // A missing or non-numeric time falls back to kDefaultSeconds, and a negative one is raised to
    // 0.
    double seconds = kDefaultSeconds;
    if (d.is_object() && d.contains("mCollectTime") && d["mCollectTime"].is_number())
        seconds = std::max(0.0, d["mCollectTime"].get<double>());
    if (!bar_) return;
    // A fill still running from an earlier update has to go first: its end callback would close
    // the panel before the new time is over.
    bar_->stopAllActions();
    bar_->setPercent(0);
    // The callback captures copies of the manager pointer and the panel name instead of the panel
    // itself, so it reads no member.
    std::weak_ptr<int> life = life_;
    LayerManager* lm = manager();
    const std::string key = panelName();
    bar_->runPercentFromTo(seconds, 0, 100, [life, lm, key] {
        if (!life.expired() && lm) lm->close(key, true);
    });
}

void Panel_caijiprogress::onClose() {
    auto n = ctx().net();
    if (!n) return;
    n->trade().setCollecting(false);
    n->character().endMountAndDig();
}

// ---- low-HP overlay ----

double Panel_danger::hpPercent(int64_t hp, int64_t maxHp) { return maxHp > 0 ? double(hp) * 100 / double(maxHp) : 0; }

NodePtr Panel_danger::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_danger.csb");
    if (Node* img = kit::find(root.get(), "img_danger")) img->setColor({255, 0, 0});
    return root;
}

void Panel_danger::onOpen(const PanelEvent&) {
    // The injury that opens the overlay is being delivered now, and a listener added during it
    // does not hear it: it is recorded here.
    lastInjuryTime_ = game::getTime();
    listeners().addEventListener(Notify::EVENT_SELF_INJURE, [this](Event&) { lastInjuryTime_ = game::getTime(); });
    Node* w = getWidget();
    Node* img = kit::find(w, "img_danger");
    const Size screen = director().getVisibleSize();
    if (w) w->setContentSize(screen);
    if (img) {
        const Size own = img->getContentSize();
        img->setAnchorPoint({0.5f, 0.5f});
        img->setPosition({screen.width / 2, screen.height / 2});
        // Each axis is stretched on its own: a 640 wide image on a 1280 wide screen gets a scale
        // of 2. The size test keeps a zero out of the divisions.
        if (own.width > 0 && own.height > 0) {
            img->setScaleX(screen.width / own.width);
            img->setScaleY(screen.height / own.height);
        }
    }
    // An HP that does not count as danger (a maximum of 0 among them) shows no pulse at all.
    if (!inDanger()) {
        if (LayerManager* lm = manager()) lm->close(panelName(), true);
        return;
    }
    pulse();
}

// The first failing test ends the danger. An HP exactly at G_DANGER_HP and an injury exactly
// kInjuryGapMs old still count as danger; at the end one monster or one player nearby is enough.
bool Panel_danger::inDanger() const {
    MainRole* role = mainkit::role();
    if (!role || role->isDead()) return false;
    const double hp = hpPercent(role->getAttrInt(native::net_hp), role->getAttrInt(native::net_maxhp));
    if (hp <= 0 || hp > G().num(GKey::G_DANGER_HP)) return false;
    if (Layer_minimap::liveInSafe()) return false;
    if (game::getTime() - lastInjuryTime_ > kInjuryGapMs) return false;
    const native::NetCC& cc = native::NetCC::getInstance();
    return !cc.getNearGhost(native::GHOST_MONSTER).empty() || !cc.getNearGhost(native::GHOST_PLAYER).empty();
}

void Panel_danger::pulse() {
    Node* img = kit::find(getWidget(), "img_danger");
    if (!img) return;
    img->setOpacity(0);
    std::weak_ptr<int> life = life_;
    img->runAction(Sequence::create({
        EaseAction::create(FadeIn::create(kFadeSeconds), EaseKind::SineOut),
        EaseAction::create(FadeOut::create(kFadeSeconds), EaseKind::SineOut),
        CallFunc::create([this, life] {
            // The life test comes before any use of the panel, since the action belongs to the
            // image and not to the panel.
            if (life.expired()) return;
            ++pulses_;
            if (inDanger()) {
                pulse();
            } else if (LayerManager* lm = manager()) {
                lm->close(panelName(), true);
            }
        }),
    }));
}

CLIENT_REGISTER_PANEL(Panel_caijiprogress)
CLIENT_REGISTER_PANEL(Panel_danger)
