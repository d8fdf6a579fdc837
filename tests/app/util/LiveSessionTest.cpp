#include <gtest/gtest.h>

#include <map>

#include "app/ui/ActionLink.h"
#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/game/ItemRules.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/world/SettingsReach.h"
#include "app/scenes/UISceneGame.h"
#include "native/net/EventRegistry.h"
#include "engine/Director.h"
#include "platform/Log.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"
#include "platform/TempDir.h"

namespace {

// The main role of the session: an avatar whose attributes the test sets.
class TestAvatar final : public services::Avatar {
public:
    double numAttr(int id) const override { return nums.count(id) ? nums.at(id) : 0; }
    std::string textAttr(int id) const override { return texts.count(id) ? texts.at(id) : std::string(); }
    std::map<int, double> nums;
    std::map<int, std::string> texts;
};

class TestMainRole final : public services::MainRole {
public:
    explicit TestMainRole(std::shared_ptr<TestAvatar> a) : avatar_(std::move(a)) {}
    void initVar() override {}
    services::Avatar* getMainRole() override { return inWorld ? avatar_.get() : nullptr; }
    static inline bool inWorld = false;

private:
    std::shared_ptr<TestAvatar> avatar_;
};

// A session of this build's modules plus a test main role; the helpers read it when no hooks
// are installed.
class LiveSession : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUserDefaultPath(dir / "prefs.db");
        engine::director().reset();
        TestMainRole::inWorld = false;
        Session::Options o;
        o.factories.mainRole = [this](Session&) { return std::make_unique<TestMainRole>(avatar); };
        session = std::make_unique<Session>(std::move(o));
        reachToken = session->provided().provide<services::SettingsReach>(&reach);
        session->requireAll();
        ASSERT_NE(session->netClient(), nullptr);
    }
    void TearDown() override {
        reachToken.reset();
        session.reset();
        engine::director().reset();
    }
    NetClient& net() { return *session->netClient(); }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) engine::director().scheduler().update(UserConfig::kPollInterval);
    }

    platform_test::TempDir dir;
    std::shared_ptr<TestAvatar> avatar = std::make_shared<TestAvatar>();
    std::unique_ptr<Session> session;
    std::vector<std::pair<int, int>> fashion;
    // The world's own reach but for the fashion requests, which are recorded.
    struct Reach : world::WorldSettingsReach {
        std::vector<std::pair<int, int>>& out;
        explicit Reach(std::vector<std::pair<int, int>>& o) : out(o) {}
        void showFashion(int w, int c) override { out.emplace_back(w, c); }
    };
    Reach reach{fashion};
    services::Provided::Token reachToken;
};

TEST_F(LiveSession, ItemRulesReadTheNetworkClientAndTheMainRole) {
    ItemDef worn;
    worn.mTypeID = 21001;
    worn.mEquipComp = 10;
    ItemDef better = worn;
    better.mTypeID = 21002;
    better.mEquipComp = 20;
    better.mJob = Const::JOB_ZS;
    net().state().mItemDesp[21001] = worn;
    net().state().mItemDesp[21002] = better;
    NetItem wornItem;
    wornItem.mTypeID = 21001;
    wornItem.position = Const::ITEM_WEAPON_POSITION;
    net().state().mItems[Const::ITEM_WEAPON_POSITION] = wornItem;
    NetItem bagItem;
    bagItem.mTypeID = 21002;
    bagItem.position = 3;
    net().state().mItems[3] = bagItem;

    EXPECT_FALSE(game::isBetterThanBody(&bagItem));  // no main role: the job does not match
    TestMainRole::inWorld = true;
    avatar->nums[Const::net_job] = Const::JOB_ZS;
    avatar->nums[Const::net_level] = 10;
    EXPECT_TRUE(game::isBetterThanBody(&bagItem));
    EXPECT_TRUE(game::checkBagItem(21002));
    EXPECT_FALSE(game::checkBagItem(21001));  // worn, not in the bag
}

TEST_F(LiveSession, ActionLinksUseTheEventBusAndTheGuildOfTheLiveSession) {
    // The main role of this session offers no walks: a walk link is a console line.
    {
        platform::LogCapture log;
        net().state().mNetMap.mMapID = "v009";
        util::clickAction("local_goto_120_80");
        EXPECT_TRUE(log.contains("the walk is not available"));
    }

    platform::Json got;
    net().addEventListener("EVENT_SHOW_GUIDE", [&](Event& e) { got = e.data; });
    util::clickAction(R"(guide_{"guideName":"skill","params":[1]})");
    EXPECT_EQ(got["guideName"], "skill");
    EXPECT_EQ(got["params"], platform::Json::array({1}));

    // A guild link of a role that has a guild: the notice goes through the live client.
    std::vector<std::string> notices;
    net().addEventListener("EVENT_NOTIFY_ALERT", [&](Event& e) { notices.push_back(e.data["params"].value("msg", "")); });
    TestMainRole::inWorld = true;
    avatar->texts[Const::net_guild_name] = "龙城";
    MyUtil::clickUrl("event:guild_飞龙");
    EXPECT_EQ(notices, std::vector<std::string>{"您已拥有公会，无法继续申请！"});
}

TEST_F(LiveSession, SettingsStoreFollowsTheMainRoleAcrossFullReloads) {
    EXPECT_EQ(UserConfig::current()->currentKey(), "usrconf");
    session->requireAll();  // the full reload builds a new store; only it may poll
    session->requireAll();
    step(3);
    EXPECT_TRUE(fashion.empty());
    TestMainRole::inWorld = true;
    avatar->texts[Const::net_name] = "战神";
    step(3);
    ASSERT_EQ(fashion.size(), 1u);  // one fashion request, from the live store
    EXPECT_EQ(UserConfig::current()->currentKey(), "战神");
    EXPECT_TRUE(platform::userDefault().contains("战神"));
}

}  // namespace

// The game scene's instance and the native callbacks bound by name outlive the session that
// loaded them: once it is gone they reach nothing, not even a session made after it.
TEST_F(LiveSession, TheGameSceneAndTheNativeCallbacksOfAGoneSessionReachNothing) {
    auto& events = native::EventRegistry::instance();
    ASSERT_NE(UISceneGame::current(), nullptr);
    events.call("scene_game_enter", native::NativeArgs());
    EXPECT_TRUE(session->mainIsInGame) << "the scene enters its own session";
    session.reset();
    Session later(Session::Options{.factories = {}, .loads = {}, .native = nullptr});
    ASSERT_NE(UISceneGame::current(), nullptr) << "the loaded instance stays until the next load";
    for (const char* name : {"scene_game_enter", "game_scene_update", "on_socket_error", "on_message"})
        events.call(name, native::NativeArgs());
    EXPECT_FALSE(later.mainIsInGame);
}
