// The target frame of a player who leaves sight closes, in the entered game scene.
#include "WorldFixture.h"

#include "app/manager/LayerManager.h"
#include "app/world/Adornments.h"

namespace {

using HeadFrameBye = worldtest::Fixture;

TEST_F(HeadFrameBye, ADepartingShownPlayerClosesTheHeadFrame) {
    auto view = enterGameScene();
    ASSERT_TRUE(view);
    put(1, native::GHOST_THIS, 4, 4, "我");
    put(60, native::GHOST_PLAYER, 6, 6, "路人");
    scene().state().ghostType = native::GHOST_PLAYER;
    scene().showUIPlayer(60);
    step(0.5);
    LayerManager* lm = world::liveLayers();
    ASSERT_TRUE(lm && lm->isPanelOpened("Panel_ghosthead"));
    ghosts().selectSomeOne(60);
    // The native layer tells of the departure, then drops the record.
    registry().raise(native::Callback::MAP_BYE, {int64_t(60)});
    cc().removeGhost(60);
    step(0.5);
    EXPECT_FALSE(lm->isPanelOpened("Panel_ghosthead"));
    EXPECT_EQ(scene().state().mCurObject, 0u);
    EXPECT_EQ(ghosts().selectedId(), 0u);
}

}  // namespace
