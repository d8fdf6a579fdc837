/*
 * Plays named result effects and icon glows. showEffect looks a name up in the effectData table
 * and hands its row to Panel_effect, while showBinEffect and showColorEffect turn a name or a
 * colour into an effect id and go through playOn, which starts it on a node with the installed
 * player. A bus listener, set up in init and dropped in dispose, lets a push start showEffect.
 * Without a player an effect ends at once, so its end callback still runs.
 */
#include "app/manager/EffectManager.h"
#include "app/manager/LiveInstance.h"

#include "app/manager/LayerManager.h"
#include "engine/display/Sprite.h"

namespace {
// Builds one settings row. An offset brings a centred anchor with it; without one neither key is
// set, so whoever reads the row must cope with their absence.
platform::Json row(int id, std::optional<std::pair<float, float>> offset, platform::Json extra = platform::Json::object()) {
    platform::Json r = {{"effectId", id}, {"loop", 1}};
    if (offset) {
        r["offset"] = {offset->first, offset->second};
        r["anchor"] = {0.5, 0.5};
    }
    // Runs last, so a key in extra replaces a default of the same name, "loop" included.
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}
}  // namespace

const std::map<std::string, platform::Json>& EffectManager::effectData() {
    static const std::map<std::string, platform::Json> rows = [] {
        using P = std::pair<float, float>;
        std::map<std::string, platform::Json> m = {
            {"taskAccept", row(900003, P{0, 190}, {{"noNeedPanel", true}})},
            {"taskFinish", row(900004, P{0, 190}, {{"noNeedPanel", true}})},
            {"qiangHua", row(900005, P{-180, 110})},
            {"levelUp", row(900006, P{-200, 75})},
            {"xiangQian", row(900007, P{-200, 50})},
            {"shengXing", row(900008, P{-130, 50})},
            {"shengJie", row(900009, P{-155, 45})},
            {"zhuansheng", row(900016, P{-140, 75})},
            {"skillUp", row(900017, P{-200, 75})},
            {"jinSheng", row(821001, P{-200, 75})},
            {"heroup", row(900009, P{-10, -100}, {{"scaleX", 2}})},
            {"jmai", row(900029, P{-50, -150})},
            {"qianghuaZi", row(900006, P{-170, -90})},
            {"xingxing", row(900026, std::nullopt)},
            {"tjShengJie", row(900009, P{-100, 35})},
        };
        // The panel receives just the row, not the map key, so the name is copied into it.
        for (auto& [k, v] : m) v["name"] = k;
        return m;
    }();
    return rows;
}

const std::map<int, int>& EffectManager::ColorEffects() {
    static const std::map<int, int> glows = {{0x00ff00, 900041}, {0xd271ff, 900042}, {0xffa500, 900043}, {0xff0000, 900044}};
    return glows;
}

EffectManager::EffectManager(EventBus* bus, LayerManager* panels) : bus_(bus), panels_(panels) {
    LiveInstances<EffectManager>::add(this);
    init();
}

EffectManager::~EffectManager() {
    dispose();
    LiveInstances<EffectManager>::remove(this);
}

EffectManager* EffectManager::current() { return LiveInstances<EffectManager>::current(); }

// Drops the old listener first, so a second call leaves one listener and a push is not handled
// twice.
void EffectManager::init() {
    dispose();
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener("EVENT_PUSH_PANEL_DATA", [this](Event& e) {
        // Other managers listen to the same event; the type field picks out the pushes meant for
        // this one.
        if (e.data.value("type", std::string()) != "EffectManager") return;
        const auto& d = e.data.contains("data") ? e.data["data"] : platform::Json();
        if (d.is_object() && d.value("cmd", std::string()) == "showEffect" && d.contains("effectName") &&
            d["effectName"].is_string())
            showEffect(d["effectName"].get<std::string>());
    });
}

void EffectManager::dispose() { listeners_.reset(); }

void EffectManager::showEffect(const std::string& effectName) {
    auto it = effectData().find(effectName);
    if (it == effectData().end() || !panels_) return;
    const bool always = it->second.value("noNeedPanel", false);
    // "levelUp" is dropped unless a visible panel is open at level 2 or 3; "taskAccept" carries
    // noNeedPanel and plays regardless.
    if (!always && !panels_->hasOpenedAndVisiblePanels(2) && !panels_->hasOpenedAndVisiblePanels(3)) return;
    panels_->open("Panel_effect", PanelEvent(it->second));
}

// A Sprite is played on directly. For another widget a child sprite is found by name or made at
// its centre, (30, 30) in a 60 by 60 widget, so replaying the same id reuses one child while
// different ids get their own. Returns the node used, even when the effect could not start.
engine::Node* EffectManager::playOn(engine::Node* widget, int effectId, const platform::Json& settings,
                                    std::function<void()> onStart, std::function<void()> onEnd) {
    if (!widget) return nullptr;
    engine::Node* target = widget;
    if (!dynamic_cast<engine::Sprite*>(widget)) {
        const std::string name = "__effect" + std::to_string(effectId);
        target = widget->getChildByName(name);
        if (!target) {
            auto s = engine::Sprite::create();
            s->setName(name);
            auto size = widget->getContentSize();
            s->setPosition(size.width / 2, size.height / 2);
            widget->addChild(s);
            target = s.get();
        }
    }
    // Calling an empty std::function throws, so missing callbacks become no-ops before they are
    // passed on or called below.
    if (!onStart) onStart = [] {};
    if (!onEnd) onEnd = [] {};
    if (!player_ || !player_(target, effectId, settings, onStart, onEnd)) {
        // No effect player or the animation cannot start: it ends at once.
        onEnd();
    }
    return target;
}

engine::Node* EffectManager::showBinEffect(engine::Node* widget, const std::string& effName, const platform::Json& params,
                                           std::function<void()> callback) {
    auto it = effectData().find(effName);
    if (it == effectData().end()) return nullptr;
    // Non-empty params replace the row as a whole and are not merged with it, so a caller passing
    // only a scale loses the row's offset and loop. The effect id still comes from the row.
    const platform::Json& settings = params.is_object() && !params.empty() ? params : it->second;
    return playOn(widget, it->second["effectId"].get<int>(), settings, {}, std::move(callback));
}

engine::Node* EffectManager::showColorEffect(engine::Node* item, int color, const platform::Json& params,
                                             std::function<void()> callback) {
    auto it = ColorEffects().find(color);
    if (it == ColorEffects().end()) return nullptr;
    platform::Json settings = params.is_object() ? params : platform::Json::object();
    // Set after the copy, so it overrides a loop value given by the caller.
    settings["loop"] = 0;  // a glow repeats while it stays on the icon
    return playOn(item, it->second, settings, {}, std::move(callback));
}

void EffectManager::removeBinEffectFrom(engine::Node* widget) {
    if (!widget) return;
    // Collected first and removed afterwards, because removing a child while walking the child
    // list would change the list under the loop.
    std::vector<engine::NodePtr> drop;
    for (auto& c : widget->getChildren())
        if (c->getName().find("__effect") != std::string::npos) drop.push_back(c);
    for (auto& c : drop) c->removeFromParent();
}

bool EffectManager::isPlayingEffect() const { return panels_ && panels_->isPanelOpened("Panel_effect"); }
