#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/EventBus.h"
#include "platform/Json.h"

class LayerManager;

// Panels closed, opened and hidden when the player changes maps.
class EnterMapManager {
public:
    enum MAP_TYPES { main = 0, fuben = 1 };
    EnterMapManager(EventBus* bus, LayerManager* panels);
    ~EnterMapManager();
    void dispose();

    // Per-map rules; a row may list panels to open when the player goes from it to a main map.
    static const std::map<std::string, platform::Json>& mapConfigs();
    // Acts when `mapId` is the current map of the live network client's map record.
    void onMapOption(const std::string& mapId, int mFlag);

private:
    EventBus* bus_;
    LayerManager* panels_;
    std::unique_ptr<ListenerGroup> listeners_;
};
