#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/net/EventBus.h"
#include "engine/Scheduler.h"
#include "platform/Json.h"

class Session;

// Keeps the main role alive while the player is busy: drinks HP and MP potions from the bag when
// a bar falls below the player's threshold, uses the chosen teleport item at low HP and shows the
// danger warning. Every screen uses a teleport item through useFlyItem, so all of them share one
// cool-down and one answer code. One instance per load of the client code.
class AIManager {
public:
    // The main role as the potion rules read it.
    struct Role {
        bool dead = false;
        double hpPercent = 100;  // 100 while the maximum is 0 (not known yet)
        double mpPercent = 100;
        int level = 0;    // net_level
        int zsLevel = 0;  // net_zslevel
    };
    struct Hooks {
        std::function<int64_t()> clock;                   // ms; game::getTime when empty
        std::function<std::optional<Role>()> role;        // nothing: no main role
        std::function<int(const platform::Json&)> itemPos;  // bag position of a type id or name; below 0: none
        // The definition's level and rebirth level; nothing while it is unknown (asked of the server).
        std::function<std::optional<std::pair<int, int>>(int typeId)> itemLevels;
        std::function<void(int pos, int typeId)> useItem;
        std::function<void()> stopMoveAndFight;
        std::function<std::string()> mapId;
        // A per-role setting (the settings store); null when unknown.
        std::function<platform::Json(std::string_view key)> setting;
        // Whether the role stands in a safe zone; nothing while the mini map is not loaded.
        std::function<std::optional<bool>()> inSafeZone;
        std::function<void(bool open)> showDanger;  // opens or closes "Panel_danger"
    };

    // Answers of useFlyItem.
    static constexpr int kFlyUsed = 1;
    static constexpr int kFlyNoItem = 0;
    static constexpr int kFlyTooSoon = -1;
    static constexpr int kFlyMapForbids = -2;
    static constexpr int kMpGapMs = 2000;
    static constexpr int kHpGapMs = 1000;
    static constexpr int kFlyGapMs = 1000;
    static constexpr std::string_view kTooSoonText = "再次使用需间隔1秒";

    AIManager(EventBus* bus, Hooks hooks);
    ~AIManager();
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // The newest live instance, or null.
    static AIManager* current();
    // The production hooks: the session's network client, main role, settings and panels.
    static Hooks sessionHooks(Session& s);
    const Hooks& hooks() const { return hooks_; }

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
    int64_t now() const;
    int settingInt(std::string_view key, int fallback) const;
    // Drinks the first counting potion of the list when the gap has passed; true when one counts.
    bool drink(const int* types, size_t count, int64_t& last, int gapMs, const Role& role);
    void stopTimer();
    void onSelfInjure();

    EventBus* bus_;
    Hooks hooks_;
    std::unique_ptr<ListenerGroup> listeners_;
    engine::TimerId timer_ = 0;
    int64_t lastHp_ = 0;
    int64_t lastMp_ = 0;
    int64_t lastFly_ = 0;
};
