/*
 * Carries out the widget kit's requests for tips, commands, sounds, glows, flights and effects by
 * passing them to the manager that is current at the time of the call. Where that manager is
 * missing, the request does nothing or returns null or false, in some cases with a log line. A
 * single shared slot holds the host, which setKitHost can swap for another.
 */
#include "app/services/KitHost.h"

#include "app/manager/CmdManager.h"
#include "app/manager/EffectManager.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/TipsManager.h"
#include "app/panels/funopen/Panel_fly_item.h"
#include "app/ui/Com_item.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"
#include "native/anim/AnimationManager.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

namespace services {

namespace {
std::shared_ptr<KitHost>& slot() {
    static std::shared_ptr<KitHost> host = std::make_shared<KitHost>();
    return host;
}
}  // namespace

void KitHost::showTips(Com_item& cell) {
    if (TipsManager* tips = TipsManager::current())
        tips->showTips(cell);
    else
        platform::log("kit: no tips manager to show tips");
}
void KitHost::closeTips() {
    if (TipsManager* tips = TipsManager::current()) tips->close();
}
bool KitHost::runCommand(const std::string& cmdId, const platform::Json& params) {
    CmdManager* cmds = CmdManager::current();
    if (!cmds) {
        platform::log("kit: no item actions for command {}", cmdId);
        return false;
    }
    return cmds->execute(cmdId, params);
}
void KitHost::playClickSound() {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}
engine::NodePtr KitHost::showColorEffect(engine::Node& node, uint32_t color) {
    EffectManager* effects = EffectManager::current();
    engine::Node* glow = effects ? effects->showColorEffect(&node, static_cast<int>(color)) : nullptr;
    return glow ? glow->self() : nullptr;
}
engine::Node* KitHost::getTargetNode(const std::string& panel, const std::string& node) {
    LayerManager* layers = LayerManager::current();
    if (!layers) return nullptr;
    // The layer manager's own lookup goes first; the search through the panel's widgets is tried
    // only when it finds nothing.
    if (engine::Node* direct = layers->getTargetNode(panel, node)) return direct;
    // A control inside a box of the screen (the bottom bar's bag button sits in "box_bottom").
    engine::Node* root = layers->getWidgetByName(panel);
    return root ? kit::find(root, node) : nullptr;

}
void KitHost::flyItem(const ItemFlight& f) {
    LayerManager* lm = LayerManager::current();
    if (!lm || !f.item) {
        platform::log("kit: no flying-icon layer for a flight");
        return;
    }
    FlightRecord r;
    r.item = f.item;
    if (f.startNode) {
        r.startNode = f.startNode;
        // The flag tells the flight which field to read: the node when it is set, startPoint
        // otherwise. The end has no point to fall back on, so without an end node the record keeps
        // its defaults there.
        r.startIsNode = true;
    } else {
        r.startPoint = f.startPos;
    }
    if (f.endNode) {
        r.endNode = f.endNode;
        r.endIsNode = true;
    }
    r.flyTime = f.flyTime;
    if (f.hasJump) r.jumpData = FlightRecord::Jump{f.jumpTime, f.jumpBy.x, f.jumpBy.y, f.jumpHeight};
    Panel_fly_item::fly(*lm, std::move(r));
}
bool KitHost::playBinAnimate(engine::Node& sprite, int group, const std::string& id, int, int loop, bool, bool,
                             std::function<void()> end) {
    // False tells the caller that nothing was started and that end has not been called.
    if (group != native::BIZ_GROUP_EFFECT) return false;
    const auto effectId = platform::textInt<int>(id);
    if (!effectId) {
        platform::log("kit: effect id \"{}\" is not a number", id);
        return false;
    }
    // The flag is shared because the callback can run inside create or long after this method has
    // returned.
    auto ended = std::make_shared<bool>(false);
    auto node = native::EffectNode::create(*effectId, loop, [ended, end] {
        *ended = true;
        if (end) end();
    });
    // A failed load has already run the end callback.
    if (!node) return *ended;
    auto sz = sprite.getContentSize();
    // Half of each side puts the effect at the sprite's centre: a 100 by 60 sprite gives (50, 30).
    node->setPosition({sz.width / 2, sz.height / 2});
    sprite.addChild(node);
    return true;
}

// The reference lasts until setKitHost replaces the host, so fetch it anew instead of storing it.
KitHost& kitHost() { return *slot(); }
// Passing null puts a fresh default host in place, so the slot is never empty and kitHost can
// dereference it.
void setKitHost(std::shared_ptr<KitHost> host) { slot() = host ? std::move(host) : std::make_shared<KitHost>(); }

}  // namespace services
