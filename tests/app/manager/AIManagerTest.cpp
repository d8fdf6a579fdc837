// Automatic potions, the emergency teleport and the danger warning, on a stepped clock.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ServiceRecorders.h"
#include "app/core/GlobalDef.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/manager/AIManager.h"
#include "app/net/NetClient.h"
#include "app/core/records/ItemDef.h"
#include "app/services/Bag.h"
#include "app/services/MainScreen.h"
#include "app/services/PanelFramework.h"
#include "platform/Clock.h"
#include "platform/KeyValueStore.h"
#include "platform/TempDir.h"
#include "app/net/Notify.h"
#include "app/services/Events.h"
#include "engine/Director.h"

namespace {

using J = platform::Json;

// The bag as the manager reads it: positions by type id or name, definitions with the levels
// they need (1 and 0 unless set), and the items used.
struct PotionBag : services::Bag {
    std::map<std::string, int> positions;
    std::map<int, std::pair<int, int>> levels;
    std::vector<std::pair<int, int>> used;
    std::map<int, ItemDef> defs;
    int itemPos(const J& item) override {
        const std::string key = item.is_string() ? item.get<std::string>() : std::to_string(item.get<int>());
        auto it = positions.find(key);
        return it == positions.end() ? -999 : it->second;
    }
    std::vector<const NetItem*> bagItems() override { return {}; }
    const ItemDef* itemDef(int type, bool) override {
        auto it = levels.find(type);
        const auto [need, zs] = it == levels.end() ? std::pair{1, 0} : it->second;
        ItemDef& d = defs[type];
        d.mNeedParam = need;
        d.mNeedZsLevel = zs;
        return &d;
    }
    void useItem(int pos, int type) override { used.push_back({pos, type}); }
    std::optional<Offer> betterEquip() override { return std::nullopt; }
};

// The panel framework of the session: records the danger warning's opens (true) and closes (false).
struct DangerPanels : services::PanelFramework {
    std::vector<bool>& shown;
    explicit DangerPanels(std::vector<bool>& s) : shown(s) {}
    void dispose() override {}
    void open(const std::string& name, const J&) override {
        if (name == "Panel_danger") shown.push_back(true);
    }
    void close(const std::string& name, bool) override {
        if (name == "Panel_danger") shown.push_back(false);
    }
};

struct SafeMap : services::MiniMap {
    bool safe = false;
    void genHeroOndead() override {}
    bool isInSafe() const override { return safe; }
};

// A session with a network client (its map record) and a recording panel framework, the settings
// store, and recorders of the main role, the bag and the mini map, on a stepped clock.
struct AIManagerTest : ::testing::Test {
    void SetUp() override {
        platform::setUserDefaultPath(dir / "prefs.db");
        engine::director().reset();
        Session::Options o;
        o.factories = {};
        o.factories.netClient = Session::defaultFactories().netClient;
        o.factories.layerManager = [this](Session&) -> std::unique_ptr<services::PanelFramework> {
            return std::make_unique<DangerPanels>(danger);
        };
        o.native = nullptr;
        session = std::make_unique<Session>(std::move(o));
        session->requireAll();
        session->netClient()->state().mNetMap.mMapID = "v001";
        engine::director().scheduler().cancelAll();
        cfg = std::make_unique<UserConfig>();
        const J settings = {{"IsAutoDrugHp", 1}, {"AutoDrugHp", 60}, {"IsAutoFlyHp", 1}, {"AutoFlyHp", 30}, {"FlyItem", "回城石"}};
        for (auto& [k, v] : settings.items()) cfg->setConf(k, v);
        roleState.state = AIManager::Role{false, 100, 100, 50, 0};
        tokens.push_back(session->provided().provide<services::MainRole>(&roleState));
        tokens.push_back(session->provided().provide<services::Bag>(&bagState));
    }
    void TearDown() override {
        ai.reset();
        engine::director().scheduler().cancelAll();
        mapToken.reset();
        tokens.clear();
        cfg.reset();
        session.reset();
        engine::director().reset();
    }
    AIManager& start() {
        ai = std::make_unique<AIManager>(&bus);
        return *ai;
    }
    // Steps the clock and the scheduler together, in frames of 1/8 s (exact in binary).
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 8 + 0.5); ++i) {
            clock->advance(125);
            engine::director().scheduler().update(0.125);
        }
    }
    std::vector<int> usedTypes() const {
        std::vector<int> t;
        for (auto& u : used) t.push_back(u.second);
        return t;
    }
    void setting(const std::string& key, const J& value) { cfg->setConf(key, value); }
    void setMap(const std::string& id) { session->netClient()->state().mNetMap.mMapID = id; }
    // The mini map: not loaded (nothing), or loaded with the role in or out of a safe zone.
    void setSafe(std::optional<bool> safe) {
        mapToken.reset();
        if (!safe) return;
        safeMap.safe = *safe;
        mapToken = session->provided().provide<services::MiniMap>(&safeMap);
    }

    platform_test::TempDir dir;
    platform::ScopedManualClock clock{100000};
    EventBus bus;
    std::vector<bool> danger;
    std::unique_ptr<Session> session;
    std::unique_ptr<UserConfig> cfg;
    std::unique_ptr<AIManager> ai;
    fwtest::RoleRecorder roleState;
    PotionBag bagState;
    SafeMap safeMap;
    std::vector<services::Provided::Token> tokens;
    services::Provided::Token mapToken;
    std::optional<AIManager::Role>& role = roleState.state;
    std::map<std::string, int>& bag = bagState.positions;
    std::map<int, std::pair<int, int>>& levels = bagState.levels;
    std::vector<std::pair<int, int>>& used = bagState.used;
    int& stops = roleState.stops;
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
    setting("IsAutoDrugHp", 0);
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
    clock->advance(800);
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyTooSoon);
    clock->advance(200);  // 1000 ms: still too soon
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyTooSoon);
    clock->advance(1);
    EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyUsed);
    // The map check forbids "smzc" and boss maps; without it the buttons still work there.
    for (const char* m : {"smzc", "boss1", "v_boss_3"}) {
        setMap(m);
        clock->advance(2000);
        EXPECT_EQ(ai->useFlyItem(J("回城石"), true), AIManager::kFlyMapForbids) << m;
        EXPECT_EQ(ai->useFlyItem(J("回城石"), false), AIManager::kFlyUsed) << m;
    }
}

TEST_F(AIManagerTest, DamageTeleportsBelowTheFlyThresholdExceptOnForbiddenMaps) {
    bag["回城石"] = 9;
    start();
    role->hpPercent = 25;
    for (const char* m : {"smzc", "fb_boss"}) {
        setMap(m);
        bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    }
    EXPECT_TRUE(used.empty());
    setMap("v001");
    role->hpPercent = 30;  // not below 30
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    EXPECT_TRUE(used.empty());
    role->hpPercent = 29;
    setting("IsAutoFlyHp", 0);
    bus.dispatchEvent(std::string(Notify::EVENT_SELF_INJURE), J::object());
    EXPECT_TRUE(used.empty());
    setting("IsAutoFlyHp", 1);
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
        setSafe(c.safe);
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
