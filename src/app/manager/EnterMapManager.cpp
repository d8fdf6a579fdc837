/*
 * Tidies the panels when a map option event arrives for the map the player is on. The constructor
 * subscribes to the bus and passes the map id and flag to onMapOption, which compares them with
 * the network client's map record, closes panels by level, and opens those listed in the rules of
 * the map just left. dispose ends the subscription.
 */
#include "app/manager/EnterMapManager.h"

#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/session/Live.h"

namespace {
// By the exact id, else by the id without its trailing digits.
const platform::Json* rulesOf(const std::string& id) {
    // "v001" matches exactly, while "default7" falls back to "default". An id made of digits alone
    // gives an empty base, which has no row, so the answer is null.
    const auto& cfg = EnterMapManager::mapConfigs();
    if (auto it = cfg.find(id); it != cfg.end()) return &it->second;
    const auto cut = id.find_last_not_of("0123456789");
    const std::string base = cut == std::string::npos ? std::string() : id.substr(0, cut + 1);
    if (auto it = cfg.find(base); it != cfg.end()) return &it->second;
    return nullptr;
}
}  // namespace

const std::map<std::string, platform::Json>& EnterMapManager::mapConfigs() {
    static const std::map<std::string, platform::Json> cfg = {
        {"default", platform::Json::object()},
        {"v001", platform::Json::object()},
        {"v002", platform::Json::object()},
        {"v003", platform::Json::object()},
    };
    return cfg;
}

EnterMapManager::EnterMapManager(EventBus* bus, LayerManager* panels) : bus_(bus), panels_(panels) {
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener("EVENT_PUSH_PANEL_DATA", [](Event&) {});  // "EnterMapManager" pushes change nothing
    listeners_->addEventListener("EVENT_MAP_OPTION", [this](Event& e) {
        if (!e.data.contains("mapId") || !e.data["mapId"].is_string()) return;
        onMapOption(e.data["mapId"].get<std::string>(), e.data.value("mFlag", 0));
    });
}

EnterMapManager::~EnterMapManager() { dispose(); }
void EnterMapManager::dispose() { listeners_.reset(); }

void EnterMapManager::onMapOption(const std::string& mapId, int mFlag) {
    if (!panels_) return;
    NetClient* net = util::live::netClient();
    if (!net) return;
    const std::optional<std::string> current = net->state().mNetMap.mMapID;
    // An event for another map than the recorded one is ignored, so a late event cannot close
    // panels on the wrong map.
    if (!current || current->empty() || *current != mapId) return;
    const std::optional<std::string> last = net->state().mNetMap.mLastMapID;
    const platform::Json* lastRules = last ? rulesOf(*last) : nullptr;
    const bool mainMap = mFlag == MAP_TYPES::main;
    // An open guide keeps its surroundings: no level is closed then. Otherwise levels 2 and 3
    // close on each change, and level 1 just on entering a main map.
    if (!panels_->isPanelOpened("Panel_guide")) {
        if (mainMap) panels_->closePanelsByLv(1);
        panels_->closePanelsByLv(2);
        panels_->closePanelsByLv(3);
    }
    if (mapId.find("fbzyt") == std::string::npos) panels_->close("Panel_guwu");
    panels_->close("Panel_ghosthead");
    // Comes after the closing above, which would otherwise shut the panels opened here. Malformed
    // entries are skipped one by one.
    if (mainMap && lastRules && lastRules->contains("openWhenLeave") && (*lastRules)["openWhenLeave"].is_array())
        for (const auto& o : (*lastRules)["openWhenLeave"])
            if (o.is_object() && o.contains("pName") && o["pName"].is_string())
                panels_->open(o["pName"].get<std::string>(), PanelEvent(o.value("params", platform::Json::object())));
    panels_->setPanelVisible("minitask", mainMap);
}
