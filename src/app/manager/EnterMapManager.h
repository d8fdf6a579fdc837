#pragma once

#include <functional>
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
    struct Hooks {
        // The ids of the current and the previous map (the network client's map record).
        std::function<std::optional<std::string>()> currentMapId;
        std::function<std::optional<std::string>()> lastMapId;
    };
    EnterMapManager(EventBus* bus, LayerManager* panels, Hooks hooks);
    ~EnterMapManager();
    void dispose();
    const Hooks& hooks() const { return hooks_; }

    // Per-map rules; a row may list panels to open when the player goes from it to a main map.
    static const std::map<std::string, platform::Json>& mapConfigs();
    void onMapOption(const std::string& mapId, int mFlag);

private:
    EventBus* bus_;
    LayerManager* panels_;
    Hooks hooks_;
    std::unique_ptr<ListenerGroup> listeners_;
};
