// The session's main role plays itself through the callbacks bound by name.
#include "../world/WorldFixture.h"

#include "app/ui/ActionLink.h"
#include "app/autoplay/AutoPlay.h"
#include "app/services/Walks.h"
#include "native/GameDefs.h"

namespace {
using MainRoleAutoPlay = worldtest::Fixture;

TEST_F(MainRoleAutoPlay, CallbacksAreBoundByNameAndReachTheLiveRole) {
    for (auto [id, name] : {std::pair{22, "auto_move_end"}, {27, "mainrole_action_start"}, {28, "mainrole_action_end"},
                            {31, "handle_ghost_die"}, {43, "mainrole_precheck_useskill"}})
        EXPECT_EQ(registry().boundName(id), name);
    put(7, native::GHOST_THIS, 5, 5, "勇者");
    put(50, native::GHOST_MONSTER, 6, 5, "鹿");
    // The target is written straight into the role's field, so the death event below concerns the
    // ghost the role is fighting at that moment.
    role()._aimGhostID = 50;
    role()._autoFight = true;
    put(9, native::GHOST_MONSTER, 9, 9, "羊");
    // The current target dies: the event reaches the session's role, which chooses anew.
    registry().raise(native::Callback::GHOST_DIE, {int64_t(50), static_cast<engine::Node*>(nullptr)});
    // Only leaving 50 is checked, so the test holds whether the role picks the sheep, 9, or ends
    // up with no target.
    EXPECT_NE(role()._aimGhostID, 50u);
}

TEST_F(MainRoleAutoPlay, TheSessionsWalksAreTheRoleAndTheLinksDriveIt) {
    put(7, native::GHOST_THIS, 5, 5, "勇者");
    services::Walks* walks = services::walks();
    // The test stops here on a mismatch, because the calls below go through this pointer while the
    // checks read the role's own fields.
    ASSERT_EQ(walks, static_cast<services::Walks*>(&role()));
    walks->setWalkTarget("村长");
    EXPECT_EQ(role()._targetNPCName, "村长");
    EXPECT_EQ(role()._taskTarget, "村长");
    walks->setMoveEndAutoFight(true);
    EXPECT_TRUE(role()._moveEndAutoFight);
    // Set to true first, so that the check after the stop sees a real change.
    role()._autoFight = true;
    walks->stopMoveAndFight();
    EXPECT_FALSE(role()._autoFight);
    EXPECT_FALSE(role()._autoMoving);

    // A walk on the current map takes the network client's map record.
    net().state().mNetMap.mMapID.reset();
    // An unset map id comes back as nullopt, not as an empty map name.
    EXPECT_EQ(walks->currentMapId(), std::nullopt);
    net().state().mNetMap.mMapID = "v009";
    EXPECT_EQ(walks->currentMapId(), "v009");
    // The link's parts are split at underscores: 12 becomes x and 8 becomes y. It names no map, so
    // the v009 recorded above is used.
    util::clickAction("local_walkto_12_8");
    EXPECT_EQ(role()._autoMoveMapName, "v009");
    EXPECT_EQ(role()._autoMoveX, 12);
    EXPECT_EQ(role()._autoMoveY, 8);
    EXPECT_EQ(role()._autoMoveFlag, native::walk_to_npc);
    // A target from an earlier walk, such as 村长, must not survive into a walk whose link names
    // none.
    EXPECT_EQ(role()._targetNPCName, "");
    // This link carries its own map, so v003 replaces v009.
    util::clickAction("local_goto_v003_82_55_降妖除魔_noFeiXie");
    EXPECT_EQ(role()._autoMoveMapName, "v003");
    EXPECT_TRUE(role()._autoMoveFly);
    EXPECT_EQ(role()._targetNPCName, "降妖除魔");
    EXPECT_TRUE(role()._moveEndAutoFight);
}

}  // namespace
