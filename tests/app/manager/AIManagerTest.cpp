// Automatic potions, the emergency teleport and the danger warning, on a stepped clock.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/GlobalDef.h"
#include "app/manager/AIManager.h"
#include "app/net/Notify.h"
#include "app/services/Events.h"
#include "engine/Director.h"

namespace {

using J = platform::Json;

struct AIManagerTest : ::testing::Test {
    void SetUp() override {
        GlobalDef::load();
        engine::director().scheduler().cancelAll();
        settings = {{"IsAutoDrugHp", 1}, {"AutoDrugHp", 60}, {"IsAutoFlyHp", 1}, {"AutoFlyHp", 30}, {"FlyItem", "回城石"}};
    }
    void TearDown() override {
        ai.reset();
        engine::director().scheduler().cancelAll();
    }
    AIManager& start() {
        AIManager::Hooks h;
        h.clock = [this] { return nowMs; };
        h.role = [this] { return role; };
        h.itemPos = [this](const J& item) {
            const std::string key = item.is_string() ? item.get<std::string>() : std::to_string(item.get<int>());
            auto it = bag.find(key);
            return it == bag.end() ? -999 : it->second;
        };
        h.itemLevels = [this](int type) -> std::optional<std::pair<int, int>> {
            auto it = levels.find(type);
            if (it == levels.end()) return std::pair{1, 0};
            return it->second;
        };
        h.useItem = [this](int pos, int type) { used.push_back({pos, type}); };
        h.stopMoveAndFight = [this] { ++stops; };
        h.mapId = [this] { return mapId; };
        h.setting = [this](std::string_view k) { return settings.contains(k) ? settings[std::string(k)] : J(); };
        h.inSafeZone = [this] { return safe; };
        h.showDanger = [this](bool open) { danger.push_back(open); };
        ai = std::make_unique<AIManager>(&bus, h);
        return *ai;
    }
    // Steps the clock and the scheduler together, in frames of 1/8 s (exact in binary).
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 8 + 0.5); ++i) {
            nowMs += 125;
            engine::director().scheduler().update(0.125);
        }
    }
    std::vector<int> usedTypes() const {
        std::vector<int> t;
        for (auto& u : used) t.push_back(u.second);
        return t;
    }

    EventBus bus;
    std::unique_ptr<AIManager> ai;
    int64_t nowMs = 100000;
    std::optional<AIManager::Role> role = AIManager::Role{false, 100, 100, 50, 0};
    std::map<std::string, int> bag;
    std::map<int, std::pair<int, int>> levels;
    std::vector<std::pair<int, int>> used;
    int stops = 0;
    std::string mapId = "v001";
    J settings;
    std::optional<bool> safe;
    std::vector<bool> danger;
};

TEST_F(AIManagerTest, HpPotionFollowsTheListOrderAndItsGap) {
    bag = {{"10004", 3}, {"10002", 7}};
    role->hpPercent = 59;
    start();
    EXPECT_TRUE(ai->timerRunning());
    run(1.0);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0], (std::pair{3, 10004}));  // the preferred one only, one per tick
    // Ticks every second: an HP potion each, never sooner than 1000 ms apart.
    run(3.0);
    EXPECT_EQ(usedTypes(), (std::vector<int>{10004, 10004, 10004, 10004}));
}

TEST_F(AIManagerTest, MpPotionsComeAtMostEveryTwoSeconds) {
    bag = {{"10200", 1}, {"10201", 2}, {"10004", 3}};
    role->mpPercent = 10;
    start();
    run(4.0);
    // Ticks at 1, 2, 3, 4 s: drinks at 1 and 3 s; HP is full, so no HP potion.
    EXPECT_EQ(usedTypes(), (std::vector<int>{10201, 10201}));
}

TEST_F(AIManagerTest, PotionsAboveTheRoleLevelAreNotDrunkAndTheTimerStops) {
    bag = {{"10004", 3}, {"10202", 4}};
    levels = {{10004, {60, 0}}, {10202, {1, 2}}};  // level 60 needed; rebirth 2 needed
    role->hpPercent = 10;
    role->mpPercent = 10;
    start();
    run(1.0);
    EXPECT_TRUE(used.empty());
    EXPECT_FALSE(ai->timerRunning());
    // The next damage restarts it; a potion the role may use is then drunk.
    levels[10004] = {50, 0};
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    EXPECT_TRUE(ai->timerRunning());
    run(1.0);
    EXPECT_EQ(usedTypes(), (std::vector<int>{10004}));
}

TEST_F(AIManagerTest, TimerStopsWhenNothingIsNeededAndRestartsOnMedicineOrSettings) {
    bag = {{"10004", 3}};
    start();
    run(1.0);
    EXPECT_FALSE(ai->timerRunning());  // HP and MP full
    bus.dispatchEvent(std::string(Notify::EVENT_ITEM_CHANGE), {{"pos", 5}, {"newType", 30001}});
    EXPECT_FALSE(ai->timerRunning());  // not a medicine
    bus.dispatchEvent(std::string(Notify::EVENT_ITEM_CHANGE), {{"pos", 5}, {"newType", 10004}});
    EXPECT_TRUE(ai->timerRunning());
    run(1.0);
    EXPECT_FALSE(ai->timerRunning());
    // The settings screen's notification reaches the manager.
    bus.dispatchEvent(std::string(services::events::EVENT_POTION_SETTINGS), J::object());
    EXPECT_TRUE(ai->timerRunning());
    // Switched off: stopped, and never drinks even at 1 per cent.
    settings["IsAutoDrugHp"] = 0;
    role->hpPercent = 1;
    bus.dispatchEvent(std::string(services::events::EVENT_POTION_SETTINGS), J::object());
    EXPECT_FALSE(ai->timerRunning());
    run(3.0);
    EXPECT_TRUE(used.empty());
}

TEST_F(AIManagerTest, DeadOrMissingRoleStopsTheTimer) {
    bag = {{"10004", 3}};
    role->hpPercent = 10;
    start();
    role->dead = true;
    run(1.0);
    EXPECT_FALSE(ai->timerRunning());
    EXPECT_TRUE(used.empty());
    role.reset();
    ai->checkAutoUseDrug();
    run(1.0);
    EXPECT_FALSE(ai->timerRunning());
}

TEST_F(AIManagerTest, TeleportAnswers) {
    start();
    role.reset();
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), std::nullopt);
    role = AIManager::Role{true, 0, 0, 50, 0};
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), std::nullopt);
    role = AIManager::Role{false, 25, 100, 50, 0};
    // No item: 0, and the cool-down does not start.
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyNoItem);
    bag["回城石"] = 9;
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyUsed);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(used.back().first, 9);
    nowMs += 800;
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyTooSoon);
    nowMs += 200;  // 1000 ms: still too soon
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyTooSoon);
    nowMs += 1;
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyUsed);
    // The map check forbids "smzc" and boss maps; without it the buttons still work there.
    for (const char* m : {"smzc", "boss1", "v_boss_3"}) {
        mapId = m;
        nowMs += 2000;
        EXPECT_EQ(ai->useFlyItem(J("回城石"), true), AIManager::kFlyMapForbids) << m;
        EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyUsed) << m;
    }
}

TEST_F(AIManagerTest, DamageTeleportsBelowTheFlyThresholdExceptOnForbiddenMaps) {
    bag["回城石"] = 9;
    start();
    role->hpPercent = 25;
    for (const char* m : {"smzc", "fb_boss"}) {
        mapId = m;
        bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    }
    EXPECT_TRUE(used.empty());
    mapId = "v001";
    role->hpPercent = 30;  // not below 30
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    EXPECT_TRUE(used.empty());
    role->hpPercent = 29;
    settings["IsAutoFlyHp"] = 0;
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    EXPECT_TRUE(used.empty());
    settings["IsAutoFlyHp"] = 1;
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].first, 9);
}

TEST_F(AIManagerTest, DangerWarningByHpAndSafeZone) {
    start();
    struct Case {
        double hp;
        std::optional<bool> safe;
        std::vector<bool> shown;
    } cases[] = {
        {20, std::nullopt, {true}}, {20, false, {true}}, {21, std::nullopt, {}}, {0, std::nullopt, {}},
        {10, true, {false}},
    };
    for (const Case& c : cases) {
        danger.clear();
        role->hpPercent = c.hp;
        safe = c.safe;
        ai->showDangerHp();
        EXPECT_EQ(danger, c.shown) << c.hp;
    }
}

TEST_F(AIManagerTest, DisposeDropsListenersAndTimer) {
    bag = {{"10004", 3}};
    role->hpPercent = 10;
    start();
    ai->dispose();
    EXPECT_FALSE(ai->timerRunning());
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    EXPECT_FALSE(ai->timerRunning());
    run(2.0);
    EXPECT_TRUE(used.empty());
}

}  // namespace
