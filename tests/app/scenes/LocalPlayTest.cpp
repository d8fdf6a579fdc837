// A whole short session of local play: the client as it runs against the test server's play world
// and login web stand-in on loopback, under the stepped clock.
#include <algorithm>
#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/display/AssetPaths.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "testserver/PlayScript.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/PlayWorld.h"
#include "native/anim/AnimationManager.h"
#include "engine/display/Label.h"
#include "native/map/LogicMap.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

namespace {

using localplay::LocalPlay;

TEST_F(LocalPlay, ANewAccountFightsPicksUpGrowsTalksAndChangesMap) {
    game::vars().mAccount = "hero";
    app->run();
    ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
        << app->currentSceneName();
    EXPECT_EQ(cc().getMap()->mapId(), "novice");
    // The notice board played the login music, role creation the role music.
    std::vector<std::string> music;
    for (const auto& c : audio->calls())
        if (c.op == "playMusic") music.push_back(c.file);
    EXPECT_EQ(music, (std::vector<std::string>{"sound/entergame.mp3", "sound/role.mp3"}));
    const int startLevel = net().state().mCharacter.mLevel.value_or(0);
    EXPECT_EQ(startLevel, 1);

    // Monsters graze near the entry; automatic fighting walks to one and fights it to death.
    ASSERT_TRUE(play_until([&] { return !cc().getNearGhost(native::GHOST_MONSTER).empty(); }, 2000));
    MainRole* role = MainRole::current();
    ASSERT_NE(role, nullptr);
    role->startAutoFight();
    // Fight until a kill has paid experience and a monster has struck back (the lowest HP seen:
    // a role that died meanwhile revives whole). A hen often falls before it strikes: when none
    // did, a wolf (a kind that attacks on sight) comes at the role and is fought to its end.
    int lowest = hp(me()->id());
    const auto struck = [&] {
        if (hp(me()->id()) > 0) lowest = std::min(lowest, hp(me()->id()));
        return lowest < int(me()->attr(native::net_maxhp));
    };
    const auto paid = [&] { return net().state().mCharacter.mCurExperience.value_or(0) > 0; };
    ASSERT_TRUE(play_until([&] { return struck() && paid(); }, 20000) || play_until([&] {
        struck();
        return paid();
    }, 40000));
    if (!struck()) {
        testserver::LiveWorld& world = *testserver::playWorldOf(play).live;
        const std::vector<uint32_t> wolf = world.spawnOnce("野狼", "novice", {{me()->x() + 1, me()->y()}});
        ASSERT_EQ(wolf.size(), 1u);
        ASSERT_TRUE(play_until([&] {
            struck();
            return !world.alive(wolf[0]);
        }, 30000)) << "the role fights the wolf to its end";
        ASSERT_TRUE(struck()) << "the wolf struck the role";
    }
    role->stopAutoFight();
    EXPECT_GT(net().state().mCharacter.mCurrentLevelMaxExp.value_or(0), 0);

    // Its gold lies on the ground (unless the automatic play picked it up already): walk onto it
    // and pick it up.
    play_until([&] { return !avatar()->autoMoving(); }, 5000);
    uint32_t gold = 0;
    auto findGold = [&] {
        for (uint32_t id : cc().getNearGhost(native::GHOST_ITEM, false))
            if (cc().getGhostByID(id)->attr(native::net_itemtype) == 19000) gold = id;
        return gold != 0;
    };
    const auto rich = [&] { return net().state().mCharacter.mGameMoney.value_or(0) > 0; };
    if (!rich() && !findGold()) {
        // Not every kill drops gold in view (a role that died revives in the village): fight on.
        role->startAutoFight();
        ASSERT_TRUE(play_until([&] { return rich() || findGold(); }, 60000));
        role->stopAutoFight();
        play_until([&] { return !avatar()->autoMoving(); }, 5000);
    }
    if (!rich()) {
        ASSERT_TRUE(play_until(findGold, 2000));
        const int gx = cc().getGhostByID(gold)->x(), gy = cc().getGhostByID(gold)->y();
        // A wandering monster stepping into the way ends a walk early; walk on from where it stopped.
        const auto arrived = [&] { return me()->x() == gx && me()->y() == gy && !avatar()->autoMoving(); };
        for (int walk = 0; walk < 5 && !arrived(); ++walk) {
            if (!avatar()->autoMoving()) {
                ASSERT_TRUE(avatar()->startAutoMoveToPos(gx, gy, native::move_to_pos)) << gx << "," << gy;
            }
            play_until(arrived, 8000);
        }
        ASSERT_TRUE(arrived()) << "at " << me()->x() << "," << me()->y() << ", gold at " << gx << "," << gy;
        net().PickUp(int(gold));
        ASSERT_TRUE(play_until([&] { return net().state().mCharacter.mGameMoney.value_or(0) > 0; }, 2000));
        EXPECT_TRUE(play_until([&] { return cc().getGhostByID(gold) == nullptr; }, 1000));
    }
    EXPECT_GT(net().state().mCharacter.mGameMoney.value_or(0), 0);

    // Fighting back hurt the role, and the HP stays lowered.
    EXPECT_LT(lowest, int(me()->attr(native::net_maxhp)));
    const int hurt = hp(me()->id());
    EXPECT_GT(hurt, 0);
    play_until([] { return false; }, 2000);
    if (hurt < int(me()->attr(native::net_maxhp))) {
        EXPECT_LE(hp(me()->id()), hurt);
    }

    // The village chief (at 12, 11) answers with his dialogue.
    ASSERT_TRUE(avatar()->startAutoMoveToPos(13, 12, native::move_to_pos));
    native::NetGhost* chief = nullptr;
    ASSERT_TRUE(play_until([&] { return (chief = cc().findGhostByName("村长")) != nullptr; }, 20000));
    net().NpcTalk(chief->id(), "100");
    ASSERT_TRUE(play_until([&] { return !net().state().m_strNpcTalkMsg.empty(); }, 2000));
    EXPECT_NE(net().state().m_strNpcTalkMsg.find("村长"), std::string::npos) << net().state().m_strNpcTalkMsg;

    // Through the east gate into the field.
    ASSERT_NE(cc().getMap()->gateAt(39, 15), nullptr);
    ASSERT_TRUE(avatar()->startAutoMoveToPos(39, 15, native::move_to_pos));
    ASSERT_TRUE(play_until([&] { return cc().getMap()->mapId() == "field"; }, 30000)) << me()->x() << "," << me()->y();
    EXPECT_EQ(app->currentSceneName(), "MainScene");
}

// The play world's demo player shows the title, guild label and magic weapon his avatar change
// tells after his meet, and the role entering gets the world's statuses.
TEST_F(LocalPlay, ADemoPlayerShowsHisTitleGuildLabelAndMagicWeapon) {
    game::vars().mAccount = "looker";
    app->run();
    ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
        << app->currentSceneName();
    native::NetGhost* lord = nullptr;
    ASSERT_TRUE(play_until([&] {
        lord = cc().findGhostByName("龙城少主");
        return lord && lord->attr(native::net_fabao) == 3;
    }, 5000));
    EXPECT_EQ(lord->text(native::net_name_pre), "1|title/img_ch2.png");
    EXPECT_EQ(lord->attr(native::net_guild_title), 1000);
    native::PixesGhost* view = net().ghosts()->getPixesGhostByID(lord->id());
    ASSERT_NE(view, nullptr);
    engine::Node* plate = view->getNameSprite();
    ASSERT_NE(plate, nullptr);
    auto* guild = dynamic_cast<engine::Label*>(plate->getChildByName("mGuildLabel"));
    ASSERT_NE(guild, nullptr);
    EXPECT_TRUE(guild->isVisible());
    EXPECT_EQ(guild->getString(), "龙门.会长");
    engine::Node* title = plate->getChildByName("mTitleSprite1");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    auto* weapon = dynamic_cast<native::EffectNode*>(view->effect("fbEffect"));
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->effectId(), 880203);
    std::vector<int> statuses;
    for (const auto& [id, s] : MainRole::current()->statusList()) statuses.push_back(id);
    EXPECT_EQ(statuses, (std::vector<int>{26, 33, 42, 71, 72}));
}

// The main line on the tracker: the chief sends the role to the guard, whose task, once taken,
// is what the tracker follows (not the talk it offered before).
TEST_F(LocalPlay, TheTrackerFollowsTheGuardsTaskOnceItIsTaken) {
    game::vars().mAccount = "tracker";
    app->run();
    ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
        << app->currentSceneName();
    // The tracker's main task row: its tag and its line of what to do.
    auto mainRow = [&]() -> std::pair<std::string, std::string> {
        auto* layer = dynamic_cast<engine::ui::Widget*>(LayerManager::current()->getWidgetByName("minitask"));
        auto* list = dynamic_cast<engine::ui::ListView*>(engine::ui::Widget::seekWidgetByName(layer, "list_task"));
        if (!list || list->getItemCount() == 0) return {};
        engine::ui::Widget* row = list->getItem(0);
        auto* tag = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(row, "txt_state"));
        auto* desc = dynamic_cast<UIRichText*>(row->getChildByName("__desc"));
        return {tag ? tag->getString() : "", desc ? desc->getString() : ""};
    };
    auto taskName = [&] {
        auto it = net().state().mTasks.find(1000);
        return it == net().state().mTasks.end() ? std::string() : it->second.mInfo.value("task_name", std::string());
    };
    ASSERT_TRUE(play_until([&] { return taskName() == "拜见村长"; }, 5000));
    native::NetGhost* chief = nullptr;
    ASSERT_TRUE(play_until([&] { return (chief = cc().findGhostByName("村长")) != nullptr; }, 5000));
    net().NpcTalk(chief->id(), "100");
    ASSERT_TRUE(play_until([&] { return taskName() == "前往荒野"; }, 2000));
    EXPECT_EQ(mainRow().first, "[可接]");
    EXPECT_NE(mainRow().second.find("守卫"), std::string::npos) << mainRow().second;

    // Into the field, where the guard stands; his task offered, then taken as the dialogue's
    // button sends it.
    ASSERT_TRUE(avatar()->startAutoMoveToPos(39, 15, native::move_to_pos));
    ASSERT_TRUE(play_until([&] { return cc().getMap()->mapId() == "field"; }, 30000)) << me()->x() << "," << me()->y();
    native::NetGhost* guard = nullptr;
    ASSERT_TRUE(play_until([&] { return (guard = cc().findGhostByName("守卫")) != nullptr; }, 5000));
    net().state().m_strNpcTalkMsg.clear();
    net().NpcTalk(guard->id(), "100");
    ASSERT_TRUE(play_until([&] { return !net().state().m_strNpcTalkMsg.empty(); }, 2000));
    EXPECT_NE(net().state().m_strNpcTalkMsg.find("task_accept"), std::string::npos) << net().state().m_strNpcTalkMsg;
    EXPECT_EQ(mainRow().first, "[可接]") << "offered only";
    net().NpcTalk(guard->id(), "task_accept");
    ASSERT_TRUE(play_until([&] { return taskName() == "狼患"; }, 2000));
    EXPECT_EQ(mainRow().first, "[已接]");
    EXPECT_EQ(mainRow().second.find("交谈"), std::string::npos) << mainRow().second;
    EXPECT_NE(mainRow().second.find("击杀"), std::string::npos) << mainRow().second;
    EXPECT_NE(mainRow().second.find("(0/3)"), std::string::npos) << mainRow().second;
}

}  // namespace
