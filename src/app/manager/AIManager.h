#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/net/EventBus.h"
#include "engine/Scheduler.h"
#include "app/services/GameWorld.h"
#include "platform/Json.h"

// Keeps the main role alive while the player is busy: drinks HP and MP potions from the bag when
// a bar falls below the player's threshold, uses the chosen teleport item at low HP and shows the
// danger warning. Every screen uses a teleport item through useFlyItem, so all of them share one
// cool-down and one answer code. One instance per load of the client code.
class AIManager {
public:
    // The main role as the potion rules read it.
    using Role = services::MainRole::Vitals;

    // Answers of useFlyItem.
    static constexpr int kFlyUsed = 1;
    static constexpr int kFlyNoItem = 0;
    static constexpr int kFlyTooSoon = -1;
    static constexpr int kFlyMapForbids = -2;
    static constexpr int kMpGapMs = 2000;
    static constexpr int kHpGapMs = 1000;
    static constexpr int kFlyGapMs = 1000;
    static constexpr std::string_view kTooSoonText = "再次使用需间隔1秒";

    // Everything else is asked of the live session at call time: the time (game::getTime), the
    // main role (services::mainRole()), the bag (services::bag()), the current map of the network
    // client, the per-role settings (UserConfig), the mini map's safe zone (services::miniMap())
    // and the panel framework, which opens and closes "Panel_danger".
    explicit AIManager(EventBus* bus);
    ~AIManager();
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // The newest live instance, or null.
    static AIManager* current();

    // Starts or stops the potion timer by the setting IsAutoDrugHp.
    void checkAutoUseDrug();
    // Uses one teleport item (name or type id): nothing without a living main role, else one of
    // the kFly answers.
    std::optional<int> useFlyItem(const platform::Json& item, bool checkMaps);
    void showDangerHp();
    // Removes the listeners and stops the timer.
    void dispose();

    bool timerRunning() const { return timer_ != 0; }
    // One tick of the potion timer (the timer calls it every second).
    void potionTick();

private:
    static int64_t now();
    // A per-role setting of the settings store; null when unknown.
    static platform::Json setting(std::string_view key);
    static int settingInt(std::string_view key, int fallback);
    static std::optional<Role> role();
    void showDanger(bool open);
    // Drinks the first counting potion of the list when the gap has passed; true when one counts.
    bool drink(const int* types, size_t count, int64_t& last, int gapMs, const Role& role);
    void stopTimer();
    void onSelfInjure();

    EventBus* bus_;
    std::unique_ptr<ListenerGroup> listeners_;
    engine::TimerId timer_ = 0;
    int64_t lastHp_ = 0;
    int64_t lastMp_ = 0;
    int64_t lastFly_ = 0;
};
