/*
 * Keeps the one host object that the widget kit calls, with fallback behaviour for each operation.
 * Glows and node lookups go to the current managers and give null without one; the rest log a line
 * or do nothing.
 */
#include "app/services/KitHost.h"

#include "app/manager/EffectManager.h"
#include "app/manager/LayerManager.h"
#include "platform/Log.h"

namespace services {

namespace {
std::shared_ptr<KitHost>& slot() {
    static std::shared_ptr<KitHost> host = std::make_shared<KitHost>();
    return host;
}
}  // namespace

void KitHost::showTips(Com_item&) { platform::log("kit: no tips manager to show tips"); }
void KitHost::closeTips() {}
void KitHost::runCommand(const std::string& cmdId, const platform::Json&) {
    platform::log("kit: no item actions for command {}", cmdId);
}
void KitHost::playClickSound() {}
engine::NodePtr KitHost::showColorEffect(engine::Node& node, uint32_t color) {
    EffectManager* effects = EffectManager::current();
    engine::Node* glow = effects ? effects->showColorEffect(&node, static_cast<int>(color)) : nullptr;
    // The effect manager hands back a raw node; self() gives the caller a shared pointer to it.
    return glow ? glow->self() : nullptr;
}
engine::Node* KitHost::getTargetNode(const std::string& panel, const std::string& node) {
    LayerManager* layers = LayerManager::current();
    return layers ? layers->getTargetNode(panel, node) : nullptr;
}
void KitHost::flyItem(const ItemFlight&) { platform::log("kit: no flying-icon screen"); }
bool KitHost::playBinAnimate(engine::Node&, int, const std::string& id, int, int, bool, bool, std::function<void()>) {
    platform::log("kit: no animation manager for effect {}", id);
    return false;
}

KitHost& kitHost() { return *slot(); }
// Null puts a default host back, so the slot is never empty when kitHost() dereferences it. A
// reference taken earlier dangles once the replaced host has no other owner.
void setKitHost(std::shared_ptr<KitHost> host) { slot() = host ? std::move(host) : std::make_shared<KitHost>(); }

}  // namespace services
