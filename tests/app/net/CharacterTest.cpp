/*
 * Feeds encoded server messages about the player's own character to the network client and checks
 * both what it stores and which events it raises. Each test builds a gs::Fixture, names the events
 * it wants with listen(), and delivers messages; the matching events collect in f.got in the order
 * they were raised. State carries over between deliveries, so later messages are judged against
 * earlier ones, and tests clear f.got to look at one step alone. Several cases take away the
 * avatar, the native actor or the main role to show that storing a value and announcing it are
 * separate steps.
 */
#include "GameStateFixture.h"

namespace st = testserver::state;

namespace {
// 40 attributes: HP max, MP max, then zeros except the named ones.
std::vector<int32_t> attrs(int32_t hpMax, int32_t dc, int32_t maxDc, int32_t fight) {
    // The list is positional, and the maximum comes before the plain value: index 12 is the upper
    // bound and 13 the lower, the reverse of the parameter order. MP max is fixed at 50, so it
    // never shows up as a gain.
    std::vector<int32_t> a(40, 0);
    a[0] = hpMax;
    a[1] = 50;
    a[12] = maxDc;  // mMaxDC
    a[13] = dc;     // mDC
    a[23] = fight;  // mFightPoint
    return a;
}
}  // namespace

TEST(Attributes, FirstMessageOnlyChangesLaterGainsAdd) {
    gs::Fixture f;
    f.listen({Notify::EVENT_ATTRIBUTE_CHANGE, Notify::EVENT_ATTRIBUTE_ADD});
    // With nothing stored yet there is no baseline to compare with, so the first message raises no
    // gain even though all its values are new.
    f.deliver(st::attributeChange(attrs(100, 5, 9, 300)));
    EXPECT_EQ(f.names(), std::vector<std::string>{"EVENT_ATTRIBUTE_CHANGE"});
    ASSERT_TRUE(f.net->state().mCharacter.attrs);
    EXPECT_EQ(f.net->state().mCharacter.attrs->mMaxDC, 9);

    f.got.clear();
    // The fight points also rise here, from 300 to 310, and that does not raise a gain either.
    f.deliver(st::attributeChange(attrs(100, 5, 12, 310)));
    EXPECT_EQ(f.names(), std::vector<std::string>{"EVENT_ATTRIBUTE_CHANGE"}) << "an upper bound alone is no gain";

    f.got.clear();
    // Measured against the previous message, HP max grows 120 - 100 = 20, the lower bound 7 - 5 =
    // 2 and the fight points 350 - 310 = 40. The upper bound stays at 12, hence v2 is 0. The gain
    // event comes before the change event, and the second argument arrives as mFlag.
    f.deliver(st::attributeChange(attrs(120, 7, 12, 350), 1));
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_ATTRIBUTE_ADD", "EVENT_ATTRIBUTE_CHANGE"}));
    const auto& add = f.got[0].data;
    EXPECT_EQ(add["fight"], 40);
    EXPECT_EQ(add["mFlag"], 1);
    // The list has twelve rows although only two of the tested attributes grew, so a row's index
    // does not depend on what changed.
    ASSERT_EQ(add["attrInfo"].size(), 12u);
    EXPECT_EQ(add["attrInfo"][0], (platform::Json{{"code", "h  p  z"}, {"v", 20}}));
    EXPECT_EQ(add["attrInfo"][4], (platform::Json{{"code", "acgj"}, {"v", 2}, {"v2", 0}}));
    EXPECT_EQ(add["attrInfo"][9]["code"], "x         Y");

    // Without the main role's avatar the values are stored and nothing is raised.
    f.got.clear();
    // HP max rises by 30 in the next message, which would raise both events if the avatar were
    // there.
    f.role.hasAvatar = false;
    f.deliver(st::attributeChange(attrs(150, 7, 12, 350)));
    EXPECT_TRUE(f.got.empty());
    EXPECT_EQ(f.net->state().mCharacter.attrs->mHpMax, 150);
}

// The message carries four new totals followed by four changes. The totals are stored as they are,
// and the changes only decide the notices.
TEST(Money, NoticesSoundAndEvent) {
    struct Case {
        const char* what;
        double gold;
        int vcoin;
        double goldBind;
        int vcoinBind;
        std::vector<std::string> notices;
    };
    // A negative change is worded as a loss with its absolute value, and a zero change gives no
    // notice. Bound gold gives none even when it changes, so the last case has four changes but
    // three notices.
    const Case cases[] = {
        {"gold lost", -500, 0, 0, 0, {"失去: 金币 x<font color='#00FF00'>500</font>"}},
        {"bound gold only", 0, 0, 300, 0, {}},
        {"all in order", 20, 3, 5, -2,
         {"获得: 金币 x<font color='#00FF00'>20</font>", "获得: 元宝 x<font color='#00FF00'>3</font>",
          "失去: 绑定元宝 x<font color='#00FF00'>2</font>"}},
    };
    for (const auto& c : cases) {
        gs::Fixture f;
        f.listen({Notify::EVENT_NOTIFY_ALERT, Notify::EVENT_GAME_MONEY_CHANGE});
        f.deliver(st::moneyChange(1000, 200, 30, 40, c.gold, c.vcoin, c.goldBind, c.vcoinBind));
        // The sound plays once for each message, however many notices follow, and also when there
        // are none.
        EXPECT_EQ(f.panels.calls, std::vector<std::string>{"sound:money"}) << c.what;
        std::vector<std::string> notices;
        for (const auto& r : f.got) {
            if (r.name != "EVENT_NOTIFY_ALERT") continue;
            EXPECT_EQ(r.data["params"]["lv"], 100);
            notices.push_back(r.data["params"]["msg"]);
        }
        EXPECT_EQ(notices, c.notices) << c.what;
        // The money event is raised last, after all the notices.
        EXPECT_EQ(f.got.back().name, "EVENT_GAME_MONEY_CHANGE") << c.what;
        EXPECT_EQ(*f.net->state().mCharacter.mGameMoney, 1000);
        EXPECT_EQ(*f.net->state().mCharacter.mVCoinBind, 40);
    }
}

TEST(Experience, StoresRaisesAndPostsTheChange) {
    gs::Fixture f;
    f.listen({Notify::EVENT_EXP_CHANGE, Notify::EVENT_NOTIFY_ALERT});
    f.deliver(st::expChange(1500.0, 9000.0, -30));
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_EXP_CHANGE", "EVENT_NOTIFY_ALERT"}));
    EXPECT_EQ(f.got[1].data["params"]["msg"], "失去: 经验 x<font color='#00FF00'>30</font>");
    EXPECT_EQ(*f.net->state().mCharacter.mCurrentLevelMaxExp, 9000.0);
    f.got.clear();
    // A change of zero still raises the experience event, but posts no notice.
    f.deliver(st::expChange(1500.0, 9000.0, 0));
    EXPECT_EQ(f.names(), std::vector<std::string>{"EVENT_EXP_CHANGE"});
}

TEST(Level, StoredBeforeTheActorExistsTheEventWaitsForIt) {
    gs::Fixture f;
    f.listen({Notify::EVENT_LEVEL_CHANGE});
    f.deliver(st::levelChange(10, 0, 1234));
    EXPECT_EQ(f.net->state().mCharacter.mLevel, 10) << "stored without the own actor";
    EXPECT_EQ(game::vars().roleLevel, 10);
    EXPECT_EQ(game::vars().roleLevelUpTime, 1234);
    // The level is stored and reported through the hook even though there is no own actor to raise
    // the event for.
    EXPECT_TRUE(f.got.empty());
    EXPECT_EQ(f.hooksCalled, std::vector<std::string>{"report:roleLevel"});

    f.cc.putGhost(1, 999);
    f.deliver(st::levelChange(11, 0));
    // Only the new change is announced; the one from before the actor existed is not replayed. Its
    // level was stored, though, which is why oldLv is 10.
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].data, (platform::Json{{"oldLv", 10}, {"oldZsLv", 0}, {"level", 11}, {"zsLv", 0}}));
    EXPECT_EQ(f.cc.getMainGhost()->attr(native::net_level), 11);

    f.deliver(st::levelChange(11, 2));
    EXPECT_EQ(f.got.size(), 1u) << "a rebirth change alone raises nothing";
    EXPECT_EQ(f.net->state().mCharacter.zsLv, 2);
}

TEST(OwnCharacter, HpClampShortcutsParamsModelsAttackMode) {
    gs::Fixture f;
    f.listen({Notify::EVENT_SELF_HPMP_CHANGE, Notify::EVENT_ATTACKMODE_CHANGE});
    // HP of -20 is raised to 0 in the event, while the change of -30 is passed on as sent. The
    // message for actor 9 raises nothing, since the own id is 1.
    f.deliver(st::hpmpChange(1, -20, 5, 100, 50, -30));
    f.deliver(st::hpmpChange(9, 10, 5, 100, 50));  // another actor
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].data["param"]["hp"], 0);
    EXPECT_EQ(f.got[0].data["param"]["hpchange"], -30);

    f.deliver(st::loadShortcut({{1, 1, 201}, {2, 1, 202}, {3, 2, 30001}, {4, 1, 204}, {5, 1, 205}}));
    // Slots are numbered by order in the message, not by cut_id, so these three entries replace
    // slots 1 to 3 and leave 4 and 5 alone.
    f.deliver(st::loadShortcut({{11, 1, 301}, {12, 1, 302}, {13, 1, 303}}));
    EXPECT_EQ(f.net->state().mShortCut.at(1).cut_id, 11);
    EXPECT_EQ(f.net->state().mShortCut.at(3).param, 303);
    EXPECT_EQ(f.net->state().mShortCut.at(4).param, 204) << "slots above the count keep their content";
    EXPECT_EQ(f.net->state().mShortCut.at(5).itemnum, 1);

    f.deliver(testserver::Writer(NetProtocol::cNotifyParamDataLsit).i(1).i(2).i(7).z("a").i(8).z("b"));
    // The single update replaces key 8 and leaves key 7 from the list untouched. A key that was
    // never sent reads as the text 0.
    f.deliver(testserver::Writer(NetProtocol::cNotifyParamData).i(1).i(8).z("c"));
    EXPECT_EQ(f.net->getServerParam(7), "a");
    EXPECT_EQ(f.net->getServerParam(8), "c");
    EXPECT_EQ(f.net->getServerParam(9), "0");

    std::vector<uint32_t> vip;
    f.net->addEventListener(services::events::EVENT_SHOW_PLAYER_VIP,
                            [&](Event& e) { vip.push_back(e.data.value("srcid", 0u)); });
    f.deliver(testserver::Writer(NetProtocol::cNotifySetModel).u(44).i(1).i(3));
    // Model index 5 raises no VIP event, unlike index 1 just before, so the list ends with a
    // single 44.
    f.deliver(testserver::Writer(NetProtocol::cNotifySetModel).u(44).i(5).i(6));
    EXPECT_EQ(f.net->state().mModels[44][1], 3);
    EXPECT_EQ(vip, std::vector<uint32_t>{44});

    f.got.clear();
    f.deliver(testserver::Writer(NetProtocol::cResChangeAttackMode).i(100).i(0));
    // The same mode is sent again, so modeChange is false, but the event is still raised and
    // carries the new modeForce.
    f.deliver(testserver::Writer(NetProtocol::cResChangeAttackMode).i(100).i(1));
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[0].data, (platform::Json{{"modeChange", true}, {"modeForce", 0}}));
    EXPECT_EQ(f.got[1].data, (platform::Json{{"modeChange", false}, {"modeForce", 1}}));

    f.deliver(testserver::Writer(NetProtocol::cNotifyVipChange).i(1).i(4));
    EXPECT_EQ(game::vars().viplevel, 4);
}

TEST(OwnCharacter, OwnActorIdFallsBackOnTheNativeOwnActor) {
    gs::Fixture f;
    // An id of 0 counts as unknown, so the client looks to the native own actor; until that
    // exists, no message can match.
    f.role.roleId = 0;  // a main role that does not tell its id
    f.listen({Notify::EVENT_SELF_HPMP_CHANGE});
    f.deliver(st::hpmpChange(1, 10, 5, 100, 50));
    EXPECT_TRUE(f.got.empty()) << "no own actor yet";
    f.cc.putGhost(1, 999);
    f.deliver(st::hpmpChange(1, 10, 5, 100, 50));
    EXPECT_EQ(f.got.size(), 1u);
    // The native actor is still there, but the fallback applies only while a main role is
    // provided, so the id becomes 0.
    f.roleToken.reset();
    EXPECT_EQ(f.net->mainRoleId(), 0u) << "no main role module: no own id";
}
