// The world map window: the picture's corners and taps, NPC and exit markers, names and lists,
// the tap table, the path dots shrinking as the role walks, the position text and the stones.
#include "../../world/WorldFixture.h"

#include "app/manager/LayerManager.h"
#include "app/panels/world/Panel_minimap.h"
#include "app/services/Scenes.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "native/map/LogicMap.h"

namespace {

using M = Panel_minimap;
using engine::ui::Widget;

// Checks the world map window first through its static rules, which need no running scene, then
// through a fixture that builds a small map with one living and one dead NPC and one exit. The
// fixture writes map, NPC and exit data into the net state, and the window turns it into markers,
// labels and list rows when opened. Taps are then followed to their effects: a message on the
// socket, a walk of the main avatar or a script request. Positions are compared with a tolerance
// because they come from float scaling.
void expectAt(engine::Vec2 got, engine::Vec2 want, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST(MinimapRules, CornersAndTaps) {
    // A map of 100 x 80 tiles, a picture of 480 x 400 shown at 1.25.
    const M::Geometry g{100, 80, 480, 400, 1.25f};
    // The picture shows at 480*1.25 = 600 by 400*1.25 = 500. Tile y grows downwards while picture
    // y grows upwards, so row 80 lies at 0 and row 0 at 500.
    expectAt(M::mapPosToMini(g, 0, 80), {0, 0}, "bottom-left corner");
    expectAt(M::mapPosToMini(g, 0, 0), {0, 500}, "top-left corner");
    expectAt(M::mapPosToMini(g, 100, 0), {600, 500});
    // Half the width gives 300, and (80-40)/80*500 gives 250.
    expectAt(M::mapPosToMini(g, 50, 40), {300, 250});
    auto t = M::miniPosToMap(g, {0, 0});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->x, 0);
    EXPECT_EQ(t->y, 80);
    t = M::miniPosToMap(g, {0, 500});
    EXPECT_EQ(t->y, 0);
    // One pixel off the centre must still hit the same tile: 301/600*100 is about 50.17 and
    // 80-249/500*80 about 40.16, which give 50 and 40.
    t = M::miniPosToMap(g, {301, 249});
    EXPECT_EQ(t->x, 50);
    EXPECT_EQ(t->y, 40);
    // With a zero size the conversion would divide by zero, so no tile is returned.
    EXPECT_FALSE(M::miniPosToMap(M::Geometry{100, 80, 0, 0, 1}, {10, 10})) << "no picture size yet";
}

TEST(MinimapRules, NameCleaning) {
    EXPECT_EQ(M::handleNpcName("Guard12(Lv:50)"), "Guard");
    // Each closed level piece is removed wherever it stands, and the text around it is joined.
    EXPECT_EQ(M::handleNpcName("卫士(Lv:5)长(Lv:12)"), "卫士长");
    EXPECT_EQ(M::handleNpcName("老村长"), "老村长");
    EXPECT_EQ(M::handleNpcName("卫兵(Lv:"), "卫兵(Lv:") << "an unclosed piece stays";
    // A piece counts as a level only when digits follow the colon, so the last one stays.
    EXPECT_EQ(M::handleNpcName("(Lv:3)门卫(Lv:a)"), "门卫(Lv:a)");
    // The list title also loses the bracketed prefix, on top of the level.
    EXPECT_EQ(M::listTitle("【Shop】Keeper(Lv:30)"), "Keeper");
    EXPECT_EQ(M::listTitle("铁匠3"), "铁匠");
    EXPECT_EQ(M::listTitle("铁匠0"), "铁匠0") << "only 1 to 9 are dropped";
    EXPECT_EQ(M::listTitle("药师(城东)"), "药师");
    MiniNpc n;
    n.mNpcShortName = "鹿王12";
    // A count of 0 marks the NPC as dead in its label; the trailing digits go in both cases.
    n.mNum = 0;
    EXPECT_EQ(M::markerName(n), "鹿王(死亡)");
    n.mNum = 1;
    EXPECT_EQ(M::markerName(n), "鹿王");
}

TEST(MinimapRules, ListOrderTapTableAndDots) {
    std::vector<MiniNpc> npcs(4);
    npcs[0].mNpcName = "a";
    npcs[1].mNpcName = "b";
    npcs[1].mNpcShortName = "B";
    npcs[2].mNpcName = "c";
    npcs[3].mNpcName = "d";
    npcs[3].mNpcShortName = "D";
    auto names = [](const std::vector<const MiniNpc*>& v) {
        std::string s;
        for (auto* n : v) s += n->mNpcName;
        return s;
    };
    // NPCs with a short name come first, each group keeping its own order: b and d, then a and c.
    // On the two other maps tried, those without a short name are left out.
    EXPECT_EQ(names(M::listOrder(npcs, "v001")), "bdac");
    EXPECT_EQ(names(M::listOrder(npcs, "v002")), "bd");
    EXPECT_EQ(names(M::listOrder(npcs, "v003")), "bd");

    // A non-zero first value flies even without a position. Otherwise a position is needed, or
    // nothing happens. With one, a third value of 2 walks to the NPC and sets feixie, while the
    // other rows walk to the bare tile.
    struct {
        M::Target t;
        M::Walk walk;
        bool feixie;
    } taps[] = {
        {{1201, std::nullopt, 0, 0}, M::Walk::Fly, false},
        {{0, native::TilePos{3, 4}, 0, 1}, M::Walk::ToPos, false},
        {{0, native::TilePos{3, 4}, 2, 0}, M::Walk::ToNpc, true},
        {{0, native::TilePos{3, 4}, 1, 0}, M::Walk::ToPos, false},
        {{0, std::nullopt, 2, 0}, M::Walk::None, false},
    };
    for (auto& c : taps) {
        const auto a = M::tapAction(c.t);
        EXPECT_EQ(a.walk, c.walk);
        EXPECT_EQ(a.feixie, c.feixie);
    }
    // At scale 1 the dots at even places are thinned out, except the first and the last: of six,
    // places 2 and 4 are hidden; of five, only place 2, since 4 is the end. At scale 2 none is
    // hidden.
    EXPECT_EQ(M::dotsShown(6, 1.0f), (std::vector<bool>{true, true, false, true, false, true}));
    EXPECT_EQ(M::dotsShown(5, 1.0f), (std::vector<bool>{true, true, false, true, true}));
    EXPECT_EQ(M::dotsShown(5, 2.0f), std::vector<bool>(5, true));
}

struct MinimapTest : worldtest::Fixture {
    std::shared_ptr<services::SceneView> view;

    // The order matters: the map and its id are set before the scene is entered, and the avatar is
    // put in afterwards. The NPC and exit lists only have to be there before open() is called.
    void SetUp() override {
        Fixture::SetUp();
        cc().setMap(std::make_unique<native::LogicMap>("v001", 100, 80, 48, 32));
        net().state().mNetMap.mMapID = "v001";
        net().state().mNetMap.mName = "新手村";
        net().state().mNetMap.mMiniMapID = 1;
        view = enterGameScene();
        ASSERT_TRUE(view);
        step(0.05);
        put(7, native::GHOST_THIS, 20, 30, "我");
        ghosts().getMainAvatar()->placeAt({20, 30}, 4);
        role().updateAttr();
        MiniNpc guard;
        guard.mMapID = "v001";
        guard.mNpcName = "【守卫】卫兵(Lv:30)";
        guard.mNpcShortName = "卫兵1";
        guard.mX = 40;
        guard.mY = 20;
        guard.mDirectFlyID = 1201;
        guard.mNum = 1;
        // The copy keeps the guard's map and row 20. Fly id 0 and count 0 make it an NPC that
        // cannot be flown to and is shown as dead.
        MiniNpc deer = guard;
        deer.mNpcName = "鹿王";
        deer.mNpcShortName = "鹿王";
        deer.mX = 60;
        deer.mDirectFlyID = 0;
        deer.mNum = 0;
        net().state().mMiniNpc = {guard, deer};
        MapConn exit;
        exit.mMapID = "v001";
        exit.mDesMapName = "荒野";
        exit.mFromX = 90;
        exit.mFromY = 70;
        net().state().mMapConn = {exit};
    }
    LayerManager& lm() { return *world::liveLayers(); }
    // Opens the window and waits half a second, long enough for the markers that are built after
    // the first frame. The pointer belongs to this opening, so a test that closes the window calls
    // this again.
    M* open() {
        lm().open("Panel_minimap");
        step(0.5);
        return dynamic_cast<M*>(lm().getPanelByName("Panel_minimap"));
    }
    Widget* control(M& p, const char* name) {
        return Widget::seekWidgetByName(dynamic_cast<Widget*>(p.getWidget()), name);
    }
    // Looks only at direct children of the map picture and keeps their order, so index 0 is the
    // guard, the first NPC in the state.
    std::vector<Widget*> onMap(M& p, const char* name) {
        std::vector<Widget*> out;
        for (auto& c : control(p, "img_map")->getChildren())
            if (c->getName() == name) out.push_back(dynamic_cast<Widget*>(c.get()));
        return out;
    }
    // Reads each message from its start: the leading short must be 0x7340 before the following int
    // is compared with the id.
    bool sentFly(int id) const {
        for (const auto& bytes : socket->sent) {
            native::ByteArray m(bytes);
            if (m.readUShort() == 0x7340 && m.readInt() == id) return true;
        }
        return false;
    }
    // Keeps three tables in step: the definition by type, the type by name and the item by
    // position. Calling it twice with one type at different positions makes two stacks sharing a
    // definition.
    void item(int pos, int type, const std::string& name, int uses) {
        ItemDef d;
        d.mTypeID = type;
        d.mName = name;
        net().state().mItemDesp[type] = d;
        net().state().mItemDespNames[name] = type;
        NetItem it;
        it.position = pos;
        it.mTypeID = type;
        it.mDuration = uses;
        net().state().mItems[pos] = it;
    }
};

TEST_F(MinimapTest, MarkersNamesListsAndPosition) {
    M* p = open();
    ASSERT_TRUE(p);
    const M::Geometry& g = p->geometry();
    EXPECT_EQ(g.W, 100);
    EXPECT_GT(g.s, 0);
    // Exact equality holds because both sides come from the same conversion with the same
    // geometry.
    EXPECT_EQ(control(*p, "img_player")->getPosition(), M::mapPosToMini(g, 20, 30));
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(control(*p, "txt_mappos"))->getString(), "新手村(20,30)");
    // NPC markers come a frame later; names without level and digits, the dead one marked.
    auto markers = onMap(*p, "img_npc");
    ASSERT_EQ(markers.size(), 2u);
    std::vector<std::string> names;
    for (Widget* w : onMap(*p, "txt_npc")) names.push_back(dynamic_cast<engine::ui::Text*>(w)->getString());
    EXPECT_EQ(names, (std::vector<std::string>{"卫兵", "鹿王(死亡)"}));
    EXPECT_EQ(onMap(*p, "img_conn").size(), 1u);
    ASSERT_EQ(onMap(*p, "txt_conn").size(), 1u);
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(onMap(*p, "txt_conn")[0])->getString(), "荒野");
    // The list rows: cleaned full names.
    auto* row = dynamic_cast<engine::ui::Button*>(Widget::seekWidgetByName(control(*p, "list_npc"), "btn_row"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getTitleText(), "卫兵");
    // The position text follows the role every half second.
    ghosts().getMainAvatar()->placeAt({22, 31}, 4);
    // The role's position is changed in both places, the avatar's tile and the ghost's net values,
    // so that they agree when the text is refreshed.
    cc().getMainGhost()->setNetValue(native::net_x, int64_t(22));
    cc().getMainGhost()->setNetValue(native::net_y, int64_t(31));
    step(0.55);
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(control(*p, "txt_mappos"))->getString(), "新手村(22,31)");
}

TEST_F(MinimapTest, DirectFlyFromTheMarkerWalkFromTheName) {
    M* p = open();
    ASSERT_TRUE(p);
    Widget* marker = onMap(*p, "img_npc")[0];
    p->clickGotoTarget(marker);
    EXPECT_TRUE(sentFly(1201));
    step(0.5);
    EXPECT_FALSE(lm().isPanelOpened("Panel_minimap"));
    EXPECT_FALSE(ghosts().getMainAvatar()->autoMoving());
    p = open();
    ASSERT_TRUE(p);
    // Drops the first tap's fly message, which would otherwise still be found by the check below.
    socket->sent.clear();
    p->clickGotoTarget(onMap(*p, "txt_npc")[0]);
    EXPECT_FALSE(sentFly(1201)) << "the name label walks";
    EXPECT_TRUE(ghosts().getMainAvatar()->autoMoving());
    step(0.5);
    EXPECT_FALSE(lm().isPanelOpened("Panel_minimap"));
}

TEST_F(MinimapTest, PathDotsShrinkAsTheRoleWalks) {
    M* p = open();
    ASSERT_TRUE(p);
    ASSERT_TRUE(role().startAutoMoveToMap(std::string(), 30, 30, native::move_to_pos, true));
    // The path must be long enough for the trimming to show; from (20,30) to (30,30) it is ten
    // tiles.
    ASSERT_GT(ghosts().getMainAvatar()->autoSteps().size(), 4u);
    step(0.05);
    // One dot stands for each step left, including the hidden ones, so the two counts must match
    // here and again in mid-walk.
    EXPECT_EQ(p->pathDots(), ghosts().getMainAvatar()->autoSteps().size()) << "trimmed from the front to the steps left";
    size_t before = p->pathDots();
    step(1.5);
    EXPECT_LT(p->pathDots(), before);
    EXPECT_EQ(p->pathDots(), ghosts().getMainAvatar()->autoSteps().size());
    step(8);
    EXPECT_EQ(p->pathDots(), 0u) << "the walk's end clears the dots";
    // A forced move clears a path in progress.
    ASSERT_TRUE(role().startAutoMoveToMap(std::string(), 10, 30, native::move_to_pos, true));
    step(0.05);
    EXPECT_GT(p->pathDots(), 0u);
    net().DispatchEvent("EVENT_FORCE_MOVE");
    // No step is needed in between: the event clears the dots and stops the walk during the
    // dispatch.
    EXPECT_EQ(p->pathDots(), 0u);
    EXPECT_FALSE(ghosts().getMainAvatar()->autoMoving());
}

TEST_F(MinimapTest, StoneCountsAndButtons) {
    // Two stacks of one type at different positions are added up: 3 + 5 gives the 8 on the button.
    item(3, 9001, "回城石", 3);
    item(9, 9001, "回城石", 5);
    item(12, 9002, "随机传送石", 2);
    M* p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(control(*p, "btn_huicheng"))->getTitleText(), "回城(8)");
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(control(*p, "btn_suiji"))->getTitleText(), "随机传送(2)");
    // Changing the state alone does not redraw the button; the item event does.
    net().state().mItems.erase(12);
    net().DispatchEvent("EVENT_ITEM_CHANGE");
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(control(*p, "btn_suiji"))->getTitleText(), "随机传送(0)");
    // No random stone left: the notice and the quick shop's goods asked for; the window stays.
    control(*p, "btn_suiji")->doClickEventListener();
    step(0.5);
    bool shop = false;
    // The goods request may come among others, so the whole list is searched for the shop's entry
    // with that action in its body.
    for (auto& [entry, body] : scriptRequests()) shop = shop || (entry == M::kShopScript && body.find("reqShopGoods") != std::string::npos);
    EXPECT_TRUE(shop);
    EXPECT_TRUE(lm().isPanelOpened("Panel_minimap"));
    // A town stone used: the window closes.
    control(*p, "btn_huicheng")->doClickEventListener();
    step(0.5);
    EXPECT_FALSE(lm().isPanelOpened("Panel_minimap"));
}

TEST_F(MinimapTest, ClosesAtOnceWithoutAMap) {
    // Without a map there is nothing to scale positions by, so the window closes itself within the
    // half second.
    cc().setMap(nullptr);
    lm().open("Panel_minimap");
    step(0.5);
    EXPECT_FALSE(lm().isPanelOpened("Panel_minimap"));
}

}  // namespace
