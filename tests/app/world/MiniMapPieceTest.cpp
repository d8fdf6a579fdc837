// The main screen's mini map box: the map's picture around the role, clipped to the box.
#include "WorldFixture.h"

#include "app/panels/world/Panel_minimap.h"
#include "app/world/MiniMapPiece.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "native/map/LogicMap.h"

namespace {

// Sets a 180 by 130 box beside a map of 64 by 48 tiles with the role on tile 20,12. The base SetUp
// runs first because the later steps use the world it builds.
struct MiniMapPieceTest : worldtest::Fixture {
    std::shared_ptr<engine::ui::Layout> box = engine::ui::Layout::create();
    void SetUp() override {
        Fixture::SetUp();
        runMapLayer();
        box->setContentSize({180, 130});
        cc().setMap(std::make_unique<native::LogicMap>("novice", 64, 48, 48, 32));
        net().state().mNetMap.mMapID = "novice";
        net().state().mNetMap.mMiniMapID = 1;
        put(7, native::GHOST_THIS, 20, 12, "我");
        role().updateAttr();
    }
    // Looked up afresh on each call, and null until the first showMiniMapPiece() has made the
    // node.
    engine::Node* piece() { return box->getChildByName("map_piece"); }
};

TEST_F(MiniMapPieceTest, ThePictureCentresOnTheRoleAndFollowsIt) {
    world::showMiniMapPiece(box.get());
    ASSERT_TRUE(piece());
    ASSERT_TRUE(piece()->isVisible()) << "the generated minimap picture of map 1";
    auto* pic = dynamic_cast<engine::ui::ImageView*>(piece()->getChildByName("img_piece"));
    ASSERT_TRUE(pic);
    const engine::Size natural = pic->getVirtualRendererSize();
    const engine::Size view = piece()->getContentSize();
    // Built from the picture's natural size and its actual scale. Showing 48 of 64 tiles across
    // means the scaled picture is 64/48 of the view: 240 wide for a view of 180.
    Panel_minimap::Geometry g{64, 48, natural.width, natural.height, pic->getScaleX()};
    // 48 tiles across the box; the role's tile at its centre.
    EXPECT_NEAR(natural.width * g.s * world::kMiniMapPieceTiles / 64, view.width, 0.01);
    // Turns a tile into view coordinates. It reads the picture's position at each call, so the
    // same lambda serves after the refresh.
    auto at = [&](int x, int y) { return pic->getPosition() + Panel_minimap::mapPosToMini(g, x, y); };
    EXPECT_NEAR(at(20, 12).x, view.width / 2, 0.01);
    EXPECT_NEAR(at(20, 12).y, view.height / 2, 0.01);
    // The role moves: the next refresh follows.
    ghosts().getMainAvatar()->placeAt({30, 20}, 4);
    // The move goes into the net record as well as the avatar, which keeps the two in agreement
    // for the refresh.
    cc().getMainGhost()->setNetValue(native::net_x, int64_t(30));
    cc().getMainGhost()->setNetValue(native::net_y, int64_t(20));
    world::showMiniMapPiece(box.get());
    EXPECT_NEAR(at(30, 20).x, view.width / 2, 0.01);
    EXPECT_NEAR(at(30, 20).y, view.height / 2, 0.01);
    EXPECT_EQ(box->getChildrenCount(), 1u) << "one piece, made once";
}

// Without a picture or a map the node is hidden but stays in the box, so a later call can show it
// again once both are back.
TEST_F(MiniMapPieceTest, HiddenWithoutAPictureOrMap) {
    net().state().mNetMap.mMiniMapID = 0;  // no "minimap/00000.jpg"
    world::showMiniMapPiece(box.get());
    ASSERT_TRUE(piece());
    EXPECT_FALSE(piece()->isVisible());
    net().state().mNetMap.mMiniMapID = 1;
    world::showMiniMapPiece(box.get());
    EXPECT_TRUE(piece()->isVisible());
    cc().setMap(nullptr);
    world::showMiniMapPiece(box.get());
    EXPECT_FALSE(piece()->isVisible());
    world::showMiniMapPiece(nullptr);  // no box: nothing
}

}  // namespace
