#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/EventBus.h"
#include "engine/Node.h"
#include "platform/Json.h"

class LayerManager;

// Named result effects over the screen (through the effect panel) or on a control, and the
// quality glows of item icons.
class EffectManager {
public:
    // Plays effect `effectId` on `sprite` with the row as settings; calls onStart just before it
    // starts and onEnd after its last counted play. Answers false when it cannot start (onEnd is
    // then called by the manager). Installed by the native layer's effect player.
    using Player = std::function<bool(engine::Node* sprite, int effectId, const platform::Json& settings,
                                      std::function<void()> onStart, std::function<void()> onEnd)>;

    EffectManager(EventBus* bus, LayerManager* panels);
    ~EffectManager();
    void init();
    void dispose();
    static EffectManager* current();

    static const std::map<std::string, platform::Json>& effectData();
    static const std::map<int, int>& ColorEffects();

    void setPlayer(Player p) { player_ = std::move(p); }
    const Player& player() const { return player_; }

    void showEffect(const std::string& effectName);
    engine::Node* showBinEffect(engine::Node* widget, const std::string& effName, const platform::Json& params = {},
                                std::function<void()> callback = {});
    engine::Node* showColorEffect(engine::Node* item, int color, const platform::Json& params = {},
                                  std::function<void()> callback = {});
    void removeBinEffectFrom(engine::Node* widget);
    bool isPlayingEffect() const;

    // Plays one effect on a child "__effect<id>" of the widget (created once).
    engine::Node* playOn(engine::Node* widget, int effectId, const platform::Json& settings, std::function<void()> onStart,
                         std::function<void()> onEnd);

private:
    EventBus* bus_;
    LayerManager* panels_;
    Player player_;
    std::unique_ptr<ListenerGroup> listeners_;
};
