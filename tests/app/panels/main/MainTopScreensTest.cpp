// The top of the main screen in the running client: the top bar, the target frame, the mini map,
// the mini chat and the self box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/manager/FunManager.h"
#include "app/manager/GuideManager.h"
#include "app/panels/funopen/Panel_fly_item.h"
#include "app/services/MainScreen.h"
#include "engine/ui/ImageView.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/panels/main/Layer_minichat.h"
#include "app/panels/main/Layer_minimap.h"
#include "app/panels/main/Layer_miniself.h"
#include "app/panels/main/Layer_minitop.h"
#include "app/panels/main/Panel_ghosthead.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/ActionLink.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Log.h"
#include "testserver/GameState.h"

namespace {

using platform::Json;
using engine::ui::LoadingBar;

// Drives the top of the main screen in a running client by pushes, network events and taps, and
// reads the result back from the panels' controls. A test puts actors in view, sets the aimed one
// and opens the target frame; the frame and the top box share one place, so opening one folds or
// hides the other and many tests follow that exchange. Time passes only through step, and steps
// just short of and just past a delay pin it down. The chat tests add helpers on the same fixture
// for sending lines and reading the shown list.
class MainTopTest : public screentest::ScreenTest {
protected:
    // The actors live in process-wide singletons, so one left behind would still be in view for
    // the next test. The views are removed before the records they were made from, and both before
    // the base class takes the client down.
    void TearDown() override {
        native::CCGhostManager::getInstance().remAllPixesGhost();
        native::NetCC::getInstance().remAllNetGhost();
        ScreenTest::TearDown();
    }
    Layer_minitop& top() {
        auto* t = dynamic_cast<Layer_minitop*>(panels().getPanelByName("minitop"));
        if (!t) throw std::runtime_error("no top bar");
        return *t;
    }
    Panel_ghosthead* frameOf() { return dynamic_cast<Panel_ghosthead*>(panels().getPanelByName("Panel_ghosthead")); }
    // An actor in view; a boss when boss is set.
    void put(uint32_t id, int type, int64_t hp, int64_t maxHp, bool boss = false, std::string name = "魔龙教主1") {
        // The record is filled completely before onGhostAdded, so whatever that call reads from it
        // is already set.
        native::NetGhost& g = native::NetCC::getInstance().putGhost(id, type);
        g.setNetValue(native::net_id, int64_t(id));
        g.setNetValue(native::net_type, int64_t(type));
        g.setNetValue(native::net_hp, hp);
        g.setNetValue(native::net_maxhp, maxHp);
        g.setNetValue(native::net_isboss, int64_t(boss ? 1 : 0));
        g.setNetValue(native::net_name, name);
        g.setNetValue(native::net_level, int64_t(60));
        g.setNetValue(native::net_cloth, int64_t(3003));
        native::CCGhostManager::getInstance().onGhostAdded(g);
    }
    // Writes the aim directly, without the steps of a real selection: the frame does not open by
    // itself, and 0 means that nothing is aimed at.
    void aim(uint32_t id) { MainRole::current()->_aimGhostID = id; }
    void openFrame(const char* type, uint32_t id) {
        panels().open("Panel_ghosthead", PanelEvent(Json{{"type", type}, {"avatarId", id}}));
        step(1);
    }
    // Open and visible are separate states: the frame can stay open while hidden and come back
    // later, so tests that care about the difference ask isPanelOpened on its own.
    bool frameShown() { return panels().isPanelOpened("Panel_ghosthead") && panels().isPanelVisible("Panel_ghosthead"); }
    // A control inside one box of the target frame.
    engine::ui::Widget* in(const char* box, const char* name) {
        // The search starts at the box because the player and monster boxes use the same names,
        // such as "sprite" and "txt_progress"; a search over the whole panel could find the wrong
        // one.
        return engine::ui::Widget::seekWidgetByName(find("Panel_ghosthead", box), name);
    }
    std::string textIn(const char* box, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(in(box, name));
        return t ? t->getString() : "<none>";
    }
    bool shownIn(const char* box, const char* name) {
        // Walks up through the parents, since a control whose own flag is on is still unseen
        // inside a hidden box. For a missing control the loop never runs, and the last line
        // answers false.
        for (engine::Node* n = in(box, name); n; n = n->getParent())
            if (!n->isVisible()) return false;
        return in(box, name) != nullptr;
    }
    std::string label(const char* panel, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : "<none>";
    }
    float x(const char* name) { return find("minitop", name)->getPositionX(); }
    LoadingBar* bar(const char* name) { return dynamic_cast<LoadingBar*>(in("box_monster_head", name)); }
    std::vector<float> rowXs() {
        std::vector<float> out;
        // A sample from both rows, enough to notice if a second identical push shifts anything.
        for (const char* n : {"btn_fuliDown", "btn_hequ", "btn_shop", "btn_moduleact", "btn_timed", "btn_jfshop", "btn_boss"})
            out.push_back(x(n));
        return out;
    }
};

TEST_F(MainTopTest, ACompanionsDeathOnTheBottomBarOffersItsSummonThroughTheMiniMap) {
    ASSERT_NE(services::miniMap(), nullptr) << "the mini map is reached as a service";
    ASSERT_FALSE(panels().isPanelOpened("Panel_zhaohuan"));
    // The first push reports the companion alive and must open nothing; the second turns state 1
    // into 0, and that death opens the summon panel.
    push("minibottom", {{"cmd", "herostate"}, {"heroid", 3}, {"herostate", 1}});
    step(0.3);
    EXPECT_FALSE(panels().isPanelOpened("Panel_zhaohuan")) << "alive";
    push("minibottom", {{"cmd", "herostate"}, {"heroid", 3}, {"herostate", 0}});
    step(0.3);
    EXPECT_TRUE(panels().isPanelOpened("Panel_zhaohuan"));
}

TEST_F(MainTopTest, TheTopBarAsksAtOpeningAndLaysItsRowsOutAfterEachPush) {
    // These requests are sent while the screen opens, before the test body runs, so they are
    // looked up in the log and not waited for. Other panels' requests are passed over by their
    // entry.
    bool reqHide = false, reqTimed = false;
    for (const auto& r : scriptRequests()) {
        if (r.entry != Layer_minitop::kEntry) continue;
        reqHide |= r.data == Json{{"cmd", "reqHideBtns"}, {"login", 1}};
        reqTimed |= r.data == Json{{"cmd", "reqTimedCount"}, {"btn", "btn_timed"}};
    }
    EXPECT_TRUE(reqHide);
    EXPECT_TRUE(reqTimed);
    // Only changes the feature's record. The rows are laid out on a push, so each call stands
    // before the push that should take it into account.
    auto bossFeature = [](int open) { FunManager::current()->setOpenData({{"Panel_boss", {{"op", open}, {"init", 1}}}}); };
    bossFeature(1);

    // An empty hide list shows all nineteen, the six hidden at build too; the boss button, shown
    // and open, stands at the rows' anchor.
    push("minitop", {{"actionid", "hideButton"}, {"result", Json::array()}});
    const float anchor = x("btn_boss");
    const float w = find("minitop", "btn_boss")->getContentSize().width;
    for (const char* n : {"btn_hequ", "btn_moduleact", "btn_sczb", "btn_rcrw", "btn_jylz", "btn_timed", "btn_fuli"})
        EXPECT_TRUE(shown(n)) << n;
    // Each row closes up on its own towards the shared anchor: btn_shop and btn_jfshop are both
    // the next button to the left, at the same x. One place is the button width plus 5, so
    // btn_fuliDown, eight places away, stands at 8 * (w + 5).
    EXPECT_FLOAT_EQ(x("btn_shop"), anchor - w - 5);
    EXPECT_FLOAT_EQ(x("btn_jfshop"), anchor - w - 5);
    EXPECT_FLOAT_EQ(x("btn_fuliDown"), anchor - 8 * (w + 5));
    const std::vector<float> once = rowXs();
    push("minitop", {{"actionid", "hideButton"}, {"result", Json::array()}});
    EXPECT_EQ(rowXs(), once) << "two pushes in a row give the same places";

    // The named buttons go, the rest close up; an unknown name is ignored.
    push("minitop", {{"actionid", "hideButton"}, {"result", {"btn_shop", "btn_jfshop", "btn_nothing"}}});
    EXPECT_FALSE(shown("btn_shop"));
    // The next button of each row takes the freed place. When btn_shop is shown again it gets its
    // old place back and btn_kaiqu moves on to the second one.
    EXPECT_FLOAT_EQ(x("btn_kaiqu"), anchor - w - 5);
    EXPECT_FLOAT_EQ(x("btn_rank"), anchor - w - 5);
    push("minitop", {{"actionid", "showButton"}, {"result", {"btn_shop"}}});
    EXPECT_TRUE(shown("btn_shop"));
    EXPECT_FLOAT_EQ(x("btn_shop"), anchor - w - 5);
    EXPECT_FLOAT_EQ(x("btn_kaiqu"), anchor - 2 * (w + 5));

    // The boss hidden and its feature closed: the rows end 20 to the left of its place.
    bossFeature(0);
    push("minitop", {{"actionid", "hideButton"}, {"result", {"btn_boss"}}});
    EXPECT_FLOAT_EQ(x("btn_shop"), anchor - 20);
    EXPECT_FLOAT_EQ(x("btn_jfshop"), anchor - 20);
    // Repeating the push must not take off another 20: the end of the row is worked out from the
    // boss button's fixed place, not from where the last layout ended.
    const std::vector<float> closed = rowXs();
    push("minitop", {{"actionid", "hideButton"}, {"result", {"btn_boss"}}});
    EXPECT_EQ(rowXs(), closed);
}

TEST_F(MainTopTest, TheTimedButtonCountsDownAndRestartsOnANewCount) {
    push("minitop", {{"actionid", "hideButton"}, {"result", {"btn_timed"}}});
    EXPECT_FALSE(shown("btn_timed"));
    // 3725 s is 1 * 3600 + 2 * 60 + 5, shown as 01:02:05. The count also brings back the button
    // that the push before had hidden.
    push("minitop", {{"actionid", "showButtonCount"}, {"result", "btn_timed"}, {"count", 3725}});
    EXPECT_TRUE(shown("btn_timed"));
    EXPECT_EQ(label("minitop", "txt_time"), "01:02:05");
    step(2);
    EXPECT_EQ(label("minitop", "txt_time"), "01:02:03");
    push("minitop", {{"actionid", "showButtonCount"}, {"result", "btn_timed"}, {"count", 2}});
    EXPECT_EQ(label("minitop", "txt_time"), "00:00:02");
    // Steps past the end of the 2 s count, so the label must stop at zero and not go negative or
    // continue the older count.
    step(3);
    EXPECT_EQ(label("minitop", "txt_time"), "00:00:00");
    // A count without its fields changes nothing.
    push("minitop", {{"actionid", "showButtonCount"}, {"result", "btn_timed"}});
    EXPECT_EQ(label("minitop", "txt_time"), "00:00:00");
}

TEST_F(MainTopTest, FoldingAndUnfoldingShareTheTopWithTheFrame) {
    struct Case {
        const char* what;
        int type;
        bool boss;
        bool aimed;
        bool shownAfter8;    // the frame after the 8 s check
        bool openAfter8;     // the frame still open after it
        bool foldedAfter8;   // the top box folded again
    };
    // When the 8 s are over, the aimed target decides: a boss or a player brings the frame back
    // and folds the box, an NPC closes the frame, and a plain monster or no target leaves it open
    // but hidden with the box unfolded.
    const Case cases[] = {
        {"aimed boss", native::GHOST_MONSTER, true, true, true, true, true},
        {"aimed player", native::GHOST_PLAYER, false, true, true, true, true},
        {"aimed plain monster", native::GHOST_MONSTER, false, true, false, true, false},
        {"aimed NPC", native::GHOST_NPC, false, true, false, false, false},
        {"nothing aimed", native::GHOST_MONSTER, true, false, false, true, false},
    };
    uint32_t id = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        // The frame is opened on a boss of its own, while the aimed actor is a second one at id +
        // 1000. So the outcome can only follow from the aim, not from the actor the frame was
        // opened with.
        put(id, native::GHOST_MONSTER, 100, 100, true);
        openFrame("boss", id);
        ASSERT_TRUE(frameShown());
        EXPECT_FALSE(top().isMinitopVisible()) << "opening the frame folds the box";
        // Unfolding hides the frame; 8 s later the aimed target decides.
        put(id + 1000, c.type, 100, 100, c.boss, "目标");
        aim(c.aimed ? id + 1000 : 0);
        top().showBox();
        EXPECT_TRUE(top().isMinitopVisible());
        EXPECT_FALSE(frameShown());
        // 7.9 s and then 0.2 s more put the check between the two steps, which fails a delay that
        // is clearly shorter or longer than 8 s.
        step(7.9);
        EXPECT_FALSE(frameShown());
        step(0.2);
        EXPECT_EQ(frameShown(), c.shownAfter8);
        EXPECT_EQ(panels().isPanelOpened("Panel_ghosthead"), c.openAfter8);
        EXPECT_EQ(!top().isMinitopVisible(), c.foldedAfter8);
        // Puts back the starting state for the next case: no frame, and the box unfolded whatever
        // this case left.
        panels().close("Panel_ghosthead", true);
        step(0.5);
        top().setBoxVisible(true);
    }
}

TEST_F(MainTopTest, FoldingShowsTheHiddenFrameOfAnAimedBossLater) {
    put(71, native::GHOST_MONSTER, 100, 100, true);
    aim(71);
    openFrame("boss", 71);
    // Opening the frame has folded the box, so it is unfolded by hand and the frame hidden without
    // being closed. That is the state from which hideBox has a frame to bring back.
    top().setBoxVisible(true);
    panels().setPanelVisible("Panel_ghosthead", false);
    top().hideBox();
    EXPECT_FALSE(top().isMinitopVisible());
    // The frame returns with a delay: it is still hidden after 0.7 s and must be there by 0.9 s.
    step(0.7);
    EXPECT_FALSE(frameShown());
    step(0.2);
    EXPECT_TRUE(frameShown());
    // showBox on an open box and hideBox on a folded one change nothing.
    top().hideBox();
    EXPECT_FALSE(top().isMinitopVisible());
    top().setBoxVisible(true);
    // On a folded box showBox hides the frame; on one already open it has to return early, or the
    // frame would vanish here.
    top().showBox();
    EXPECT_TRUE(frameShown());
    // The network client's road: a boss of an activity map died.
    top().setBoxVisible(false);
    net().DispatchEvent("EVENT_SHOW_ACTIVITY_BOX");
    EXPECT_TRUE(top().isMinitopVisible());
}

TEST_F(MainTopTest, GuidesAndFlightsFindTheBarsButtonsByName) {
    // A target is given either as a single control name or as an array that leads through a
    // parent, as for the wheel's images inside "mini_skill". A renamed control would leave a
    // flight or guide without its goal, and this test reports it.
    for (auto [panel, spec] : std::vector<std::pair<const char*, Json>>{
             {"minitop", "btn_boss"}, {"minitop", "btn_jfshop"}, {"minibottom", "btn_qh"}, {"minibottom", "btn_bag"},
             {"minibottom", "btn_huwei"}, {"miniskill", Json::array({"mini_skill", "image_ptgj"})},
             {"miniskill", Json::array({"mini_skill", "image1"})}})
        EXPECT_NE(panels().getTargetNode(panel, spec), nullptr) << panel << " " << spec.dump();
}

TEST_F(MainTopTest, FlightsAndGuidesOpenTheBarsTheyPointInto) {
    auto fly = [&](const char* panel, const char* button) {
        FlightRecord r;
        r.item = engine::ui::ImageView::create();
        // The end node is taken while the bar is still folded, so the lookup has to work on hidden
        // controls. pName tells the flight which panel to unfold.
        r.endNode = engine::NodeRef(panels().getTargetNode(panel, button));
        r.endIsNode = true;
        r.pName = panel;
        ASSERT_TRUE(Panel_fly_item::fly(panels(), std::move(r)));
        step(0.5);
    };
    // A flight to a bottom-bar button unfolds the bar (the wheel gives way); one to a top-bar
    // button opens the folded box.
    ASSERT_NE(services::bottomBar(), nullptr);
    // Folding the bottom bar shows the skill wheel in its place; image_ptgj stands for the wheel
    // in the checks before and after the flight.
    services::bottomBar()->setToState("fold");
    ASSERT_TRUE(shown("image_ptgj"));
    fly("minibottom", "btn_qh");
    EXPECT_FALSE(shown("image_ptgj"));
    EXPECT_TRUE(shown("btn_qh"));
    top().setBoxVisible(false);
    fly("minitop", "btn_boss");
    EXPECT_TRUE(top().isMinitopVisible());
    step(1.5);
    // A guide whose step points into the folded top box opens it first.
    push("minitop", {{"actionid", "hideButton"}, {"result", Json::array()}});
    top().setBoxVisible(false);
    GuideManager::current()->addGuide("perboss");
    step(1.0);
    EXPECT_TRUE(GuideManager::current()->isGuiding("perboss"));
    EXPECT_TRUE(top().isMinitopVisible());
}

TEST_F(MainTopTest, FoldingStopsAGuideThatPointsIntoTheBox) {
    GuideManager* guides = GuideManager::current();
    ASSERT_NE(guides, nullptr);
    top().setBoxVisible(true);
    push("minitop", {{"actionid", "hideButton"}, {"result", Json::array()}});
    ASSERT_TRUE(shown("btn_boss"));
    guides->addGuide("perboss");
    step(1.0);
    ASSERT_TRUE(guides->isGuiding("perboss"));
    // Confirms that the guide really points into the top bar. Without this the final check could
    // pass for a guide that ended for another reason.
    ASSERT_EQ(guides->getCurPanel(), std::optional<std::string>("minitop"));
    top().hideBox();
    EXPECT_FALSE(guides->isGuiding("perboss"));
}

TEST_F(MainTopTest, BossLayersLagBarsAndTheCounter) {
    put(81, native::GHOST_MONSTER, 5500000, 5500000, true, "魔龙教主12");
    aim(81);
    openFrame("boss", 81);
    EXPECT_EQ(textIn("box_monster_head", "txt_name"), "魔龙教主");
    // Full HP: colour bar 5 full over a full colour bar 4, the counter hidden at first.
    EXPECT_TRUE(shownIn("box_monster_head", "sprite_4"));
    EXPECT_TRUE(shownIn("box_monster_head", "sprite_3"));
    EXPECT_FALSE(shownIn("box_monster_head", "sprite"));
    EXPECT_FLOAT_EQ(bar("sprite_4")->getPercent(), 100);
    EXPECT_FALSE(shownIn("box_monster_head", "txt_bnum"));
    EXPECT_EQ(textIn("box_monster_head", "txt_progress"), "5500000/5500000");

    // A bare pointer, good only while the frame is open, so it is not used again after the HP of 0
    // closes the frame.
    Panel_ghosthead* f = frameOf();
    ASSERT_NE(f, nullptr);
    f->freshHpMpChange(999, 1, 5500000);  // another actor: ignored
    EXPECT_EQ(textIn("box_monster_head", "txt_progress"), "5500000/5500000");
    // 3200000 is in layer 3 with 0.7 of it left, so sprite_2 stands at 70 over a full sprite_1 and
    // the counter reads 3. The change skips two layers at once, and the bars of the old layer have
    // to go.
    f->freshHpMpChange(81, 3200000, 5500000);
    EXPECT_TRUE(shownIn("box_monster_head", "sprite_2"));
    EXPECT_TRUE(shownIn("box_monster_head", "sprite_1"));
    EXPECT_FALSE(shownIn("box_monster_head", "sprite_4"));
    EXPECT_NEAR(bar("sprite_2")->getPercent(), 70, 1e-3);
    EXPECT_FLOAT_EQ(bar("sprite_1")->getPercent(), 100);
    EXPECT_EQ(textIn("box_monster_head", "txt_bnum"), "X 3");
    EXPECT_TRUE(shownIn("box_monster_head", "txt_bnum"));
    // The lag bar slides from where it stood at 0.08 s per point (100 -> 70: 2.4 s).
    LoadingBar* lag = bar("sprite_bai_2");
    // Half of the 2.4 s leaves the lag bar halfway between 100 and 70, at 85. The wide tolerance
    // allows for the length of a frame.
    step(1.2);
    EXPECT_NEAR(lag->getPercent(), 85, 1.0);
    step(1.3);
    EXPECT_NEAR(lag->getPercent(), 70, 1e-3);
    // In the lowest layer the counter hides.
    f->freshHpMpChange(81, 1200000, 5500000);
    EXPECT_TRUE(shownIn("box_monster_head", "sprite"));
    EXPECT_NEAR(bar("sprite")->getPercent(), 80, 1e-3);
    EXPECT_FALSE(shownIn("box_monster_head", "txt_bnum"));
    // HP beyond the maximum is clamped; a maximum of 0 is an empty bar.
    f->freshHpMpChange(81, 9000000, 5500000);
    EXPECT_FLOAT_EQ(bar("sprite_4")->getPercent(), 100);
    // An HP of 10 with no maximum empties the bar but does not close the frame; only an HP of 0
    // does that.
    f->freshHpMpChange(81, 10, 0);
    EXPECT_FLOAT_EQ(bar("sprite")->getPercent(), 0);
    // HP 0 closes the frame.
    f->freshHpMpChange(81, 0, 5500000);
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_ghosthead"));
}

TEST_F(MainTopTest, TheDropRowIsFilledOncePerShowing) {
    put(91, native::GHOST_MONSTER, 100, 100, true);
    put(92, native::GHOST_PLAYER, 100, 100, false, "归属者");
    aim(91);
    openFrame("boss", 91);
    EXPECT_FALSE(shownIn("box_monster_head", "list_items")) << "no drop text yet";
    EXPECT_EQ(textIn("box_monster_head", "txt_guishu"), "空");
    auto info = [&](uint32_t monster, uint32_t owner, const char* drops) {
        net().DispatchEvent(Notify::EVENT_MONSTER_ATTACK_INFO,
                            {{"mId", monster}, {"mAttackDes", ""}, {"mMyAttacker", owner}, {"mDropItems", drops}});
    };
    auto cells = [&] { return dynamic_cast<engine::ui::ListView*>(in("box_monster_head", "list_items"))->getItems().size(); };
    // The row is filled from this first text of several pieces. The later "1_2_3" changes only the
    // owner, whose name is found when actor 92 is in view and becomes 空 for 77, who is not.
    info(91, 92, "10101_10102");
    EXPECT_TRUE(shownIn("box_monster_head", "list_items"));
    EXPECT_EQ(cells(), 2u);
    EXPECT_EQ(textIn("box_monster_head", "txt_guishu"), "归属者");
    info(91, 77, "1_2_3");
    EXPECT_EQ(cells(), 2u) << "filled once until a one-piece text hides it";
    EXPECT_EQ(textIn("box_monster_head", "txt_guishu"), "空");
    info(55, 92, "7");  // another monster: ignored
    EXPECT_TRUE(shownIn("box_monster_head", "list_items"));
    // A text of one piece hides the row and also arms it again, so the next text is read anew and
    // gives three cells.
    info(91, 92, "7");
    EXPECT_FALSE(shownIn("box_monster_head", "list_items"));
    info(91, 92, "1_2_3");
    EXPECT_EQ(cells(), 3u);
}

TEST_F(MainTopTest, DropPiecesThatAreNoItemTypeIdAreDroppedWithAConsoleLine) {
    put(91, native::GHOST_MONSTER, 100, 100, true);
    aim(91);
    openFrame("boss", 91);
    auto typeIds = [&] {
        std::vector<int> out;
        for (const auto& item : dynamic_cast<engine::ui::ListView*>(in("box_monster_head", "list_items"))->getItems())
            if (auto* cell = dynamic_cast<Com_itemById*>(item.get())) out.push_back(cell->typeId().value_or(-1));
        return out;
    };
    struct Case {
        const char* drops;
        std::vector<int> shown;
        std::vector<std::string> refused;
    };
    // A piece must be a whole number that fits a type id: negative numbers and 0 pass, while
    // trailing letters, a leading space, a fraction or an empty piece do not. The trailing "_" of
    // the last text makes that empty piece, which the console shows as \"\". A refused piece does
    // not stop the ones after it.
    const Case cases[] = {
        {"10101_-3_0", {10101, -3, 0}, {}},
        // 2^32 + 10101 and 2^32 + 20202: too big for a type id, not read as 10101 and 20202.
        {"10101_4294977397_4294987498", {10101}, {"4294977397", "4294987498"}},
        {"99999999999999999999999_10102", {10102}, {"99999999999999999999999"}},
        {"12ab_10101_ 7_3.5_", {10101}, {"12ab", " 7", "3.5", "\"\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drops);
        // The single piece arms the row again; without it the second and later cases would still
        // show the first one's cells. The log is captured only afterwards, so it holds just the
        // lines of the text under test.
        net().DispatchEvent(Notify::EVENT_MONSTER_ATTACK_INFO,
                            {{"mId", 91}, {"mAttackDes", ""}, {"mMyAttacker", 0}, {"mDropItems", "7"}});
        platform::LogCapture log;
        net().DispatchEvent(Notify::EVENT_MONSTER_ATTACK_INFO,
                            {{"mId", 91}, {"mAttackDes", ""}, {"mMyAttacker", 0}, {"mDropItems", c.drops}});
        EXPECT_TRUE(shownIn("box_monster_head", "list_items"));
        EXPECT_EQ(typeIds(), c.shown);
        size_t refusals = 0;
        for (const auto& line : log.lines()) refusals += line.find("is not an item type id") != std::string::npos;
        // The count shows that accepted pieces cause no line, and the loop below that each refused
        // piece is named in one.
        EXPECT_EQ(refusals, c.refused.size());
        for (const auto& piece : c.refused) EXPECT_TRUE(log.contains(piece)) << piece;
    }
}

TEST_F(MainTopTest, ThePlayerBoxLocksAndCloses) {
    put(61, native::GHOST_PLAYER, 40, 80, false, "张三");
    aim(61);
    openFrame("player", 61);
    EXPECT_TRUE(shown("box_player_head"));
    EXPECT_FALSE(shown("box_monster_head"));
    EXPECT_EQ(textIn("box_player_head", "txt_progress"), "40/80");
    EXPECT_FLOAT_EQ(dynamic_cast<LoadingBar*>(in("box_player_head", "sprite"))->getPercent(), 50);
    auto* lock = dynamic_cast<engine::ui::Button*>(in("box_player_head", "btn_lock"));
    EXPECT_EQ(lock->getTitleText(), "锁定攻击");
    tap(lock);
    // The button is a toggle on the role's lock: the first tap stores this player's id and changes
    // the title, the second sets it back to 0.
    EXPECT_EQ(MainRole::current()->_lockTargetID, 61u);
    EXPECT_EQ(lock->getTitleText(), "取消锁定");
    step(0.5);
    tap(lock);
    EXPECT_EQ(MainRole::current()->_lockTargetID, 0u);
    // The box is put into its folded state explicitly, so that its return after the tap is the
    // work of the close. Closing also clears the aim.
    top().setBoxVisible(false);
    tap(in("box_player_head", "btn_close"));
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_ghosthead"));
    EXPECT_EQ(MainRole::current()->aimGhostID(), 0u);
    EXPECT_TRUE(top().isMinitopVisible()) << "the box the frame folded comes back";
}

// Opened with no target it shows (plainly, another kind, an actor out of view), the frame still
// closes at its button.
TEST_F(MainTopTest, TheFrameWithoutATargetClosesAtItsButton) {
    // A null value stands for opening with no event at all, which the loop handles apart. In all
    // three cases the player box is the one whose close button must work.
    const std::pair<const char*, Json> opens[] = {
        {"opened plainly", Json()},
        {"a kind it does not show", Json{{"type", "npc"}, {"avatarId", 5}}},
        {"an actor out of view", Json{{"type", "player"}, {"avatarId", 999}}},
    };
    // The box stays unfolded under a frame opened without a target, and the first row's buttons
    // reach over the frame's close button: the row is hidden so that the tap reaches the frame.
    push("minitop", {{"actionid", "hideButton"},
                     {"result", {"btn_fuliDown", "btn_zzun", "btn_xunbao", "btn_fuli", "btn_mrhd", "btn_hequ", "btn_kaiqu",
                                 "btn_shop"}}});
    for (const auto& [what, data] : opens) {
        SCOPED_TRACE(what);
        if (data.is_null())
            panels().open("Panel_ghosthead");
        else
            panels().open("Panel_ghosthead", PanelEvent(data));
        step(0.5);
        ASSERT_TRUE(frameShown());
        step(0.5);
        tap(in("box_player_head", "btn_close"));
        step(0.5);
        EXPECT_FALSE(panels().isPanelOpened("Panel_ghosthead"));
        // If the tap did not close the frame, this does, so that one failing case does not spoil
        // the ones after it.
        panels().close("Panel_ghosthead", true);
        step(0.5);
    }
}

TEST_F(MainTopTest, TheTopBoxComesBackWhenTheFrameClosesWhateverClosesIt) {
    ASSERT_NE(services::bottomBar(), nullptr);
    ASSERT_TRUE(services::bottomBar()->getPKState()) << "the bottom bar in its fight layout";
    struct Case {
        const char* what;
        int type;
        bool boss;
        std::function<void(uint32_t)> close;
    };
    // Three ways to close the frame that have only its closing in common, so bringing the box back
    // must depend on that and not on the button's own handler.
    const Case cases[] = {
        {"the player box's close button", native::GHOST_PLAYER, false,
         [&](uint32_t) { tap(in("box_player_head", "btn_close")); }},
        {"a map entry", native::GHOST_PLAYER, false,
         [&](uint32_t) {
             // The new map is stored before the event goes out, so a listener that reads the state
             // already finds it.
             net().state().mNetMap.mMapID = "m001";
             net().DispatchEvent("EVENT_MAP_OPTION", Json{{"mapId", "m001"}, {"mFlag", 0}});
         }},
        {"a close by name (the target gone, dead or another kind chosen)", native::GHOST_MONSTER, true,
         [&](uint32_t) { panels().close("Panel_ghosthead"); }},
    };
    uint32_t id = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        put(id, c.type, 100, 100, c.boss, "目标");
        aim(id);
        openFrame(c.type == native::GHOST_PLAYER ? "player" : "boss", id);
        ASSERT_TRUE(frameShown());
        ASSERT_FALSE(top().isMinitopVisible()) << "the frame folds the box";
        c.close(id);
        step(0.5);
        EXPECT_FALSE(panels().isPanelOpened("Panel_ghosthead"));
        EXPECT_TRUE(top().isMinitopVisible());
        // Visibility alone is not enough: a box left at another horizontal scale would still count
        // as visible while its buttons are out of place.
        EXPECT_FLOAT_EQ(find("minitop", "box_activitys")->getScaleX(), 1.0f) << "the bar's buttons are on screen again";
    }
}

TEST_F(MainTopTest, TheAreaLabelIsTheOneSafeAreaTest) {
    auto area = [&](const char* t) {
        // Goes the way of a server push that calls setString on the label, since liveInSafe has
        // nothing to go by but the label's text.
        push("setPanelData", {{"name", "minimap"}, {"actions", {{"var", "txt_area"}, {"does", Json::array({Json::array({"setString", t})})}}}});
    };
    EXPECT_FALSE(Layer_minimap::liveInSafe());
    area("安全区");
    EXPECT_TRUE(Layer_minimap::liveInSafe());
    // The comparison is exact: a trailing space is enough to make the area count as not safe, and
    // so is an empty label.
    for (const char* other : {"危险区", "安全区 ", ""}) {
        area(other);
        EXPECT_FALSE(Layer_minimap::liveInSafe()) << other;
    }
}

TEST_F(MainTopTest, BoxTextsThroughTheirCountDowns) {
    step(2);  // the test server's own answers to the companion request come first
    // These two pushes set known texts first, so that the incomplete push after them has something
    // it could wrongly overwrite.
    push("minimap", {{"cmd", "resActInfo"}, {"result", {{"name", "世界BOSS"}, {"counttime", 0}}}});
    push("minimap", {{"cmd", "resBossIndex"}, {"exist", 0}, {"mon", "魔龙教主"}, {"stime", 0}, {"goto", ""}});
    push("minimap", {{"cmd", "resActInfo"}, {"result", {{"name", "别的"}}}});
    EXPECT_EQ(text("txt_act"), "世界BOSS") << "without counttime nothing happens";
    push("minimap", {{"cmd", "resActInfo"}, {"result", {{"name", "世界BOSS"}, {"counttime", 5}}}});
    EXPECT_TRUE(shown("box_activity"));
    EXPECT_EQ(text("txt_act"), "世界BOSS");
    EXPECT_EQ(text("txt_left"), "00:00:05");
    // The two ends differ: a count that runs out locally changes to 即将开启, while only a pushed
    // count of 0 says 正在进行.
    step(5.2);
    EXPECT_EQ(text("txt_left"), "即将开启");
    push("minimap", {{"cmd", "resActInfo"}, {"result", {{"name", "沙城争霸"}, {"counttime", 0}}}});
    EXPECT_EQ(text("txt_left"), "正在进行");
    push("minimap", {{"cmd", "resActInfo"}, {"result", {{"name", "别的"}, {"counttime", -1}}}});
    EXPECT_EQ(text("txt_act"), "沙城争霸") << "a negative count changes neither label";

    push("minimap", {{"cmd", "resBossIndex"}, {"mon", "别的"}});
    EXPECT_EQ(text("txt_boss"), "魔龙教主") << "without exist nothing happens";
    push("minimap", {{"cmd", "resBossIndex"}, {"exist", 0}, {"mon", "魔龙教主"}, {"stime", 90}, {"goto", ""}});
    EXPECT_TRUE(shown("box_boss"));
    EXPECT_EQ(text("txt_live"), "01:30");
    step(1);
    EXPECT_EQ(text("txt_live"), "01:29");
    // With exist 1 the label is a fixed invitation and no count, so it has to cancel the running
    // one; two more seconds must not bring the time back.
    push("minimap", {{"cmd", "resBossIndex"}, {"exist", 1}, {"mon", "魔龙教主"}, {"stime", 0}, {"goto", ""}});
    EXPECT_EQ(text("txt_live"), "点击前往");
    step(2);
    EXPECT_EQ(text("txt_live"), "点击前往");
    // A map change hides the boss box and keeps the activity box.
    net().state().mNetMap.mMapID = "fbzyt1";
    net().state().mNetMap.mName = "新手村1";
    dynamic_cast<Layer_minimap*>(panels().getPanelByName("minimap"))->handleMapEnter();
    EXPECT_FALSE(shown("box_boss"));
    EXPECT_TRUE(shown("box_activity"));
    EXPECT_EQ(text("txt_mapName"), "新手村");
}

TEST_F(MainTopTest, CompanionRequestsFollowTheMapPieces) {
    auto heroRequests = [&] {
        int n = 0;
        for (const auto& r : scriptRequests()) n += r.entry == Layer_minimap::kHeroEntry;
        return n;
    };
    deliver(testserver::state::mapEnter("fbzyt1", 10, 10, "镇妖塔"));
    step(0.1);
    // Clears what was asked before and during the map change, so the zero that follows covers two
    // full seconds on the map. The next map then starts from none and must ask exactly once.
    clearScriptRequests();
    step(2);
    EXPECT_EQ(heroRequests(), 0) << "no companion request on a no-companion map";
    deliver(testserver::state::mapEnter("novice", 10, 10, "新手村"));
    step(0.1);
    EXPECT_EQ(heroRequests(), 1);
}

class MiniChatTest : public MainTopTest {
protected:
    Layer_minichat& chat() { return *dynamic_cast<Layer_minichat*>(panels().getPanelByName("minichat")); }
    // Sends the line through the client's message history, as received chat does. An own echo
    // carries the role's name in m_MyName, so chrName has to be set before the call.
    void say(std::string type, std::string name, std::string msg, bool ownEcho = false) {
        NetChat c;
        c.m_strType = std::move(type);
        c.m_strName = std::move(name);
        c.m_strMsg = std::move(msg);
        if (ownEcho) c.m_MyName = game::vars().chrName;
        net().addToMsgHistory(std::move(c));
    }
    bool talkDot() { return find("minichat", "btn_talk")->getChildByName("__redNode__") != nullptr; }
    std::vector<std::string> shownLines() {
        std::vector<std::string> out;
        auto table = Com_listTable::getWidget(find("minichat", "list_chat"));
        if (!table) return out;
        // Skips rows and cells that are hidden or already gone; the cells are held weakly, so each
        // is locked before use. Without a table the result is empty.
        for (size_t i = 0; i < table->rows().size(); ++i)
            if (auto* row = table->rowNode(i); row && row->isVisible())
                for (const auto& c : table->rows()[i].rowItems)
                    if (auto cell = c.lock(); cell && cell->isVisible())
                        if (auto* t = dynamic_cast<UIRichText*>(cell.get())) out.push_back(t->getString());
        return out;
    }
};

TEST_F(MiniChatTest, PrivateLinesMarkTheTalkButtonAndABurstRebuildsOnce) {
    game::vars().chrName = "我自己";
    say(std::string(CString::str_chat_private), "张三", "你好", true);
    EXPECT_FALSE(talkDot()) << "the own echo marks nothing";
    EXPECT_FALSE(chat().getMiniChatRed());
    // The same sender and channel as before, but without the own name, so only that difference can
    // set the dot and the flag.
    say(std::string(CString::str_chat_private), "张三", "在吗");
    EXPECT_TRUE(talkDot());
    step(3);
    EXPECT_TRUE(talkDot()) << "the red-dot checks leave the dot alone";
    EXPECT_TRUE(chat().getMiniChatRed());
    for (int i = 0; i < 5; ++i) say(std::string(CString::str_chat_world), "李四", "第" + std::to_string(i) + "句");
    // Taken after the burst but before any time passes, so it still lacks the five new lines. At
    // 0.05 s nothing may have changed; at 0.15 s the one rebuild has happened with the newest line
    // last.
    const auto before = shownLines();
    step(0.05);
    EXPECT_EQ(shownLines(), before) << "the rebuild waits 0.1 s after the last line";
    step(0.1);
    const auto lines = shownLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("第4句"), std::string::npos) << lines.back();
    // The talk button removes the dot and keeps the flag; the chat window's close clears both.
    tap(find("minichat", "btn_talk"));
    EXPECT_FALSE(talkDot());
    EXPECT_TRUE(chat().getMiniChatRed());
    chat().setMiniChatRed(false);
    EXPECT_FALSE(chat().getMiniChatRed());
}

TEST_F(MiniChatTest, ANameLinkOpensTheMiniChatsPlayerMenu) {
    EXPECT_FALSE(shown("box_operate"));
    // Everything after "minichat_" in the link is the player's name, which the menu then shows.
    MyUtil::clickUrl("event:local_func_minichat_李四");
    EXPECT_TRUE(shown("box_operate"));
    EXPECT_EQ(text("txt_friendname"), "李四");
}

TEST_F(MiniChatTest, TheFoldStatesShowAndHideTheBox) {
    // setToState works at once, while switchPanelState fades: showing makes the box visible from
    // the start, and after a hide it is checked only once the 0.25 s have passed.
    chat().setToState("hide");
    EXPECT_FALSE(shown("box_chat"));
    chat().switchPanelState(0.25, "show");
    EXPECT_TRUE(shown("box_chat"));
    step(0.3);
    EXPECT_EQ(find("minichat", "box_chat")->getOpacity(), 255);
    chat().switchPanelState(0.25, "hide");
    step(0.3);
    EXPECT_FALSE(shown("box_chat"));
}

TEST_F(MainTopTest, TheModeMenuSwapsOnANormalAnswerAndMovesOnlyTheButtonOnAForcedOne) {
    auto answer = [&](int mode, int forced) {
        // The mode is stored before the event, because the event itself carries only the flags and
        // not the new code.
        net().state().mAttackMode = mode;
        net().DispatchEvent(Notify::EVENT_ATTACKMODE_CHANGE, {{"modeChange", true}, {"modeForce", forced}});
    };
    auto title = [&](const char* n) { return dynamic_cast<engine::ui::Button*>(find("miniself", n))->getTitleText(); };
    EXPECT_EQ(title("btn_mode"), " 和 平");
    EXPECT_FALSE(shown("box_modes"));
    tap(find("miniself", "btn_mode"));
    EXPECT_TRUE(shown("box_modes"));
    // Counted after the menu has opened, so only a message sent by the choice itself can raise it.
    const size_t sent = sentMessages().size();
    step(0.5);
    tap(find("miniself", "btn_mode1"));
    EXPECT_GT(sentMessages().size(), sent) << "the choice asks the server";
    EXPECT_TRUE(shown("box_modes")) << "the menu waits for the answer";
    answer(100, 0);
    EXPECT_FALSE(shown("box_modes"));
    EXPECT_EQ(title("btn_mode"), " 全 体");
    EXPECT_EQ(title("btn_mode1"), "和平模式");
    EXPECT_EQ(label("miniself", "txt_mode1"), "不可以攻击任何玩家");
    // The forced 105 replaces 100 on the button and leaves 101 in entry 1. That is why the normal
    // 101 at the end finds its entry and swaps 105 into it.
    answer(105, 1);
    EXPECT_EQ(title("btn_mode"), " 阵 营");
    EXPECT_EQ(title("btn_mode1"), "和平模式");
    answer(104, 0);
    EXPECT_EQ(title("btn_mode"), " 阵 营") << "an unknown code changes nothing";
    answer(101, 0);
    EXPECT_EQ(title("btn_mode"), " 和 平");
    EXPECT_EQ(title("btn_mode1"), "阵营模式");
}

}  // namespace
