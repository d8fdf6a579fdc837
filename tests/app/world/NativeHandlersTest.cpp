/*
 * Raises native callbacks through the fixture's registry, by enum value or by bare number, and
 * checks what the bound handlers leave behind. The tests put ghosts into the world first, because
 * a handler's answer depends on the kind of actor an id stands for. Recorded sounds, avatar
 * scales, sprite positions, the download counter and dispatched events are then read back.
 */
#include "WorldFixture.h"

#include "app/session/UserConfig.h"
#include "app/net/Notify.h"
#include "native/GameDefs.h"

namespace {
using worldtest::Fixture;
using NH = Fixture;

TEST_F(NH, EventsWithoutAHandlerAreIgnored) {
    // raise returns false when no handler is bound to the id. True only means that one is bound,
    // even if it finds nothing to do, as the raise for actor 999 further down shows.
    for (int id : {0, 1, 2, 7, 8, 9, 10, 11, 17, 18, 19, 21, 23, 24, 25, 26, 33, 36, 37})
        EXPECT_FALSE(registry().raise(id, {int64_t(1), int64_t(2)})) << id;
    // The bound ones reach their handler.
    EXPECT_EQ(registry().boundName(34), "cast_skill_effect");
    EXPECT_EQ(registry().boundName(12), "scene_game_enter");
    EXPECT_EQ(registry().boundName(15), "select_some_one");
    // The game scene's answer is the one in force.
    EXPECT_EQ(std::get<bool>(registry().call("check_touch_pos", {int64_t(501), int64_t(1)})), false);
}

TEST_F(NH, CastSoundOnlyForTheMainRole) {
    put(7, native::GHOST_THIS);
    put(8, native::GHOST_PLAYER);
    // The first argument is the caster and the third comes back as the sound's name, so the same
    // cast is silent for 8 and leaves "1002" for 7.
    registry().raise(native::Callback::CAST_SKILL, {int64_t(8), int64_t(1), int64_t(1002)});
    EXPECT_TRUE(sounds.empty());
    registry().raise(native::Callback::CAST_SKILL, {int64_t(7), int64_t(1), int64_t(1002)});
    EXPECT_EQ(sounds, std::vector<std::string>{"1002"});
}

TEST_F(NH, StepsAndInjuriesFollowTheSoundSwitch) {
    native::NetGhost& me = put(7, native::GHOST_THIS);
    me.setNetValue(native::net_gender, int64_t(201));
    registry().raise(native::Callback::WALK_UPDATE, {int64_t(1)});
    registry().raise(native::Callback::WALK_UPDATE, {int64_t(2)});
    // Three step updates give two step sounds in the list below, so one of them is silent.
    registry().raise(native::Callback::WALK_UPDATE, {int64_t(11)});
    registry().raise(native::Callback::ON_ATTACKED, {int64_t(0)});
    EXPECT_EQ(sounds, (std::vector<std::string>{"walk", "run", "injureWomen"}));
    sounds.clear();
    G().set(GKey::G_ShieldSound, 1.0);
    registry().raise(native::Callback::WALK_UPDATE, {int64_t(1)});
    registry().raise(native::Callback::ON_ATTACKED, {int64_t(0)});
    EXPECT_TRUE(sounds.empty());
    // A monster's idle sound is still asked for; the sound manager decides.
    native::NetGhost& deer = put(9, native::GHOST_MONSTER);
    deer.setNetValue(native::net_cloth, int64_t(3001));
    registry().raise(native::Callback::DO_ACTION, {static_cast<engine::Node*>(ghosts().getPixesGhostByID(9)), int64_t(0)});
    EXPECT_EQ(sounds, std::vector<std::string>{"idle:3001"});
    G().set(GKey::G_ShieldSound, 0.0);
}

TEST_F(NH, AvatarScaleRules) {
    // The avatar is dereferenced unchecked, so scaleOf is for ids that have one; 999 below is
    // raised directly instead.
    auto scaleOf = [&](uint32_t id) {
        registry().raise(native::Callback::SET_AVATAR_SCALE, {int64_t(id)});
        return ghosts().getPixesAvatarByID(id)->getSprite2()->getScaleX();
    };
    put(20, native::GHOST_NPC).setNetValue(native::net_scale, int64_t(150));
    put(21, native::GHOST_NPC);
    // 22 and 23 are the same kind of ghost, so it is the name that decides which of them follows
    // the setting.
    put(22, native::GHOST_SLAVE, 5, 5, "狗");
    put(23, native::GHOST_SLAVE, 5, 5, "战神一号");
    put(24, native::GHOST_PLAYER);
    // Two settings tell a scale that follows the setting from a fixed one: ghost 21 gets 0.9 *
    // 0.82 = 0.738 at 8200 and 0.45 at 5000, while ghost 20 stays at 1.5.
    for (double setting : {8200.0, 5000.0}) {
        UserConfig::current()->setConf("AVATAR_PLAYER_SCALE", setting);
        EXPECT_FLOAT_EQ(scaleOf(20), 1.5f) << "own net_scale whatever the setting " << setting;
        EXPECT_NEAR(scaleOf(21), 0.9 * setting / 10000, 1e-6);
        EXPECT_FLOAT_EQ(scaleOf(22), 1.0f) << "a companion without the name keeps its scale";
        EXPECT_NEAR(scaleOf(23), setting / 10000, 1e-6);
        EXPECT_NEAR(scaleOf(24), setting / 10000, 1e-6);
    }
    // An actor without a view: nothing happens.
    EXPECT_TRUE(registry().raise(native::Callback::SET_AVATAR_SCALE, {int64_t(999)}));
}

TEST(MagicShield, ShrinksFromFirstToLastFrameAndFewFramesKeepTheBase) {
    struct Case {
        double base;
        int frame, frames;
        double want;
    } cases[] = {{1, 0, 5, 1.35}, {1, 4, 5, 1.0}, {1, 2, 5, 1.175}, {1.2, 0, 1, 1.2}, {1, 0, 0, 1.0}};
    // With base 1 and 5 frames the extra 0.35 shrinks evenly: frame 2 is halfway to the last
    // frame, 4, so 0.175 is left. With one frame or none there is no span to divide by and the
    // base comes back.
    for (const Case& c : cases) EXPECT_NEAR(world::magicShieldScale(c.base, c.frame, c.frames), c.want, 1e-9);
}

TEST_F(NH, MagicShieldEffectScalesAndPlacesTheSprite) {
    auto sprite = engine::Node::create();
    registry().raise(native::Callback::PIXES_EFFECT, {int64_t(241211), static_cast<engine::Node*>(sprite.get()), int64_t(0), int64_t(1), int64_t(0)});
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 35);
    auto other = engine::Node::create();
    // Another effect id leaves its sprite at x 0, so the shift to 35 is not given to every effect.
    registry().raise(native::Callback::PIXES_EFFECT, {int64_t(1), static_cast<engine::Node*>(other.get()), int64_t(0), int64_t(4), int64_t(0)});
    EXPECT_FLOAT_EQ(other->getPositionX(), 0);
}

TEST_F(NH, DownloadSuccessAndHpChange) {
    listen({Notify::EVENT_DOWNLOAD_SUCCESS, Notify::EVENT_SELF_HPMP_CHANGE});
    game::vars().needLoadNum = 0;
    // The counter has to stay at 0 here instead of going negative; from 2, one more download takes
    // it to 1.
    registry().raise(35, {std::string("a.zip")});
    registry().raise(35, {std::string()});
    EXPECT_EQ(game::vars().needLoadNum, 0);
    game::vars().needLoadNum = 2;
    registry().raise(35, {std::string("b.zip")});
    EXPECT_EQ(game::vars().needLoadNum, 1);
    // Three raises give two events and b.zip is in the second, so one of the two earlier raises
    // sent none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].second["file"], "b.zip");
    events.clear();

    put(30, native::GHOST_MONSTER);
    registry().raise(native::Callback::HPMP_CHANGE, {int64_t(30), int64_t(5), int64_t(100)});
    EXPECT_TRUE(events.empty());
    put(7, native::GHOST_THIS);
    role().updateAttr();
    registry().raise(native::Callback::HPMP_CHANGE, {int64_t(7), int64_t(5), int64_t(100)});
    EXPECT_EQ(eventNames(), std::vector<std::string>{"EVENT_SELF_HPMP_CHANGE"});
    // Without the main avatar nothing is raised.
    events.clear();
    ghosts().onGhostRemoved(7);
    registry().raise(native::Callback::HPMP_CHANGE, {int64_t(7), int64_t(5), int64_t(100)});
    EXPECT_TRUE(events.empty());
}

}  // namespace
