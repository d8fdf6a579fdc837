// Marks on screen: reference counting, groups, the open, re-check and close passes, the screens'
// own marks, the bag-full check.
#include "RedDotFixture.h"

#include "app/net/Notify.h"
#include "engine/ui/ListView.h"

namespace {

using J = platform::Json;
using reddottest::RedDotTest;

TEST_F(RedDotTest, SharedControlKeepsItsDotWhileAnyNumberIsOn) {
    red->checkRedNode(24, true);
    red->checkRedNode(43, true);
    EXPECT_TRUE(dot("minibottom", "btn_duanzao"));
    EXPECT_TRUE(dot("minibottom", "btn_sd"));
    EXPECT_TRUE(dot("minibottom", "btn_xq"));
    red->checkRedNode(24, false);
    EXPECT_TRUE(dot("minibottom", "btn_duanzao"));
    EXPECT_FALSE(dot("minibottom", "btn_sd"));
    EXPECT_TRUE(dot("minibottom", "btn_xq"));
    red->checkRedNode(43, false);
    EXPECT_FALSE(dot("minibottom", "btn_duanzao"));
    EXPECT_FALSE(dot("minibottom", "btn_xq"));

    // A control shared by several numbers of the same family: the last one off takes it.
    for (int id : {17, 18, 19}) red->checkRedNode(id, true);
    for (int id : {17, 18}) {
        red->checkRedNode(id, false);
        EXPECT_TRUE(dot("minibottom", "btn_role")) << id;
    }
    red->checkRedNode(19, false);
    EXPECT_FALSE(dot("minibottom", "btn_role"));
}

TEST_F(RedDotTest, DotPlacementAndTopBarGlow) {
    red->checkRedNode(31, true);
    red->setOneTimeRedNode(34, true);
    red->checkRedNode(10, true);
    engine::Node* boss = at("minitop", "btn_boss");
    engine::Node* d = boss->getChildByName(RedNodeManager::kDotName);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->getPosition().x, 0.9f * 80 - 3);
    EXPECT_FLOAT_EQ(d->getPosition().y, 0.9f * 40 - 25);
    EXPECT_FLOAT_EQ(d->getAnchorPoint().x, 0.5f);
    EXPECT_TRUE(glow("minitop", "btn_shouchong", 900012));
    EXPECT_FALSE(dot("minitop", "btn_shouchong"));
    engine::Node* g = at("minitop", "btn_shouchong")->getChildByName("__effect900012");
    EXPECT_FLOAT_EQ(g->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(g->getPosition().x, 40 + 1);
    EXPECT_FLOAT_EQ(g->getPosition().y, 20);
    EXPECT_TRUE(dot("minitop", "btn_fuli"));

    lm->open("Panel_shouchong");
    EXPECT_TRUE(glow("Panel_shouchong", "btn_get", 900021));
    engine::Node* own = at("Panel_shouchong", "btn_get")->getChildByName("__effect900021");
    EXPECT_FLOAT_EQ(own->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(own->getScaleY(), 1.2f);
    red->setOneTimeRedNode(34, false);
    EXPECT_FALSE(glow("minitop", "btn_shouchong", 900012));
    EXPECT_FALSE(glow("Panel_shouchong", "btn_get", 900021));

    lm->open("Panel_skill");
    red->checkRedNode(20, true);
    engine::Node* row = at("Panel_skill", J::array({"list_skill", 4}));
    ASSERT_NE(row, nullptr);
    engine::Node* rd = row->getChildByName(RedNodeManager::kDotName);
    ASSERT_NE(rd, nullptr);
    EXPECT_FLOAT_EQ(rd->getPosition().x, 0.98f * 80);
    EXPECT_FLOAT_EQ(rd->getPosition().y, 0.93f * 40);
    EXPECT_FALSE(dot("Panel_skill", J::array({"list_skill", 3})));
}

TEST_F(RedDotTest, GroupAlternativeLosesItsMarkAtOnce) {
    lm->open("Panel_fuli_caishen");
    red->checkRedNode(12, J::array({true, true}));
    red->checkRedNode(15, true);  // also through btn_fuli
    EXPECT_TRUE(dot("Panel_fuli_caishen", "btn_qf1"));
    EXPECT_TRUE(dot("Panel_fuli_caishen", "btn_qf2"));
    red->checkRedNode(12, J{{"2", false}});
    EXPECT_TRUE(dot("minitop", "btn_fuli"));
    EXPECT_TRUE(dot("Panel_fuli_caishen", "btn_qf1"));
    EXPECT_FALSE(dot("Panel_fuli_caishen", "btn_qf2"));
    red->checkRedNode(12, false);
    EXPECT_FALSE(dot("Panel_fuli_caishen", "btn_qf1"));
    EXPECT_TRUE(dot("minitop", "btn_fuli"));  // 15 still passes it
    red->checkRedNode(15, false);
    EXPECT_FALSE(dot("minitop", "btn_fuli"));
}

TEST_F(RedDotTest, ScreensOwnDotGoesByTheSameRule) {
    engine::NodeRef bag(at("minibottom", "btn_bag"));
    engine::NodeRef other(at("minibottom", "btn_wing"));
    engine::Node* mine = red->addRedNodeTo(bag, "img_highlight_com1.png", {0.5f, 0.5f}, {-3, -3});
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(red->addRedNodeTo(bag), mine);  // one dot per control, returned unchanged
    EXPECT_FLOAT_EQ(mine->getPosition().x, 40 - 3);
    EXPECT_EQ(red->hasRedNode(bag), mine);
    red->addRedNodeTo(other);
    red->checkRedNode(35, true);
    EXPECT_EQ(red->hasRedNode(bag), mine);  // an existing dot is not moved or replaced
    red->checkRedNode(35, false);
    EXPECT_EQ(red->hasRedNode(bag), nullptr);
    EXPECT_NE(red->hasRedNode(other), nullptr);  // no number went off through it
    red->removeRedNodeFrom(other);
    EXPECT_EQ(red->hasRedNode(other), nullptr);
}

TEST_F(RedDotTest, OpeningMarksOnlyEntriesThatAreOn) {
    red->checkRedNode(11, true);  // its panel is closed
    EXPECT_TRUE(dot("minitop", "btn_fuli"));
    lm->open("Panel_fuli_qiandao");
    EXPECT_TRUE(dot("Panel_fuli_qiandao", "btn_qiandao"));

    // An entry that is off is left alone by the open pass, whatever its controls carry.
    lm->open("Panel_fuli_lixian");
    engine::NodeRef lq(at("Panel_fuli_lixian", "btn_lq"));
    red->addRedNodeTo(lq);
    bus->dispatchEvent(Notify::EVENT_PANEL_OPENED, {{"pName", "Panel_fuli_lixian"}});
    EXPECT_NE(red->hasRedNode(lq), nullptr);

    // A group whose alternative is off loses that alternative's mark when its panel opens.
    lm->open("Panel_lottery");
    red->checkRedNode(16, J::array({true, false, false}));
    red->addRedNodeTo(engine::NodeRef(at("Panel_lottery", "btn_five")));
    bus->dispatchEvent(Notify::EVENT_CHECK_REDPOINT, {{"pName", "Panel_lottery"}});
    EXPECT_TRUE(dot("Panel_lottery", "btn_one"));
    EXPECT_FALSE(dot("Panel_lottery", "btn_five"));
}

TEST_F(RedDotTest, RowsBuiltAfterTheOpeningAreMarkedAtTheRecheck) {
    reddottest::rows()["Panel_skill/list_skill"] = 0;
    red->checkRedNode(21, true);
    lm->open("Panel_skill");
    EXPECT_EQ(at("Panel_skill", J::array({"list_skill", 5})), nullptr);
    auto* list = static_cast<engine::ui::ListView*>(at("Panel_skill", "list_skill"));
    ASSERT_NE(list, nullptr);
    for (int i = 1; i <= 7; ++i) {
        auto row = engine::ui::Widget::create();
        row->setContentSize({80, 40});
        list->pushBackCustomItem(row);
    }
    EXPECT_FALSE(dot("Panel_skill", J::array({"list_skill", 5})));
    step(1.9);
    EXPECT_FALSE(dot("Panel_skill", J::array({"list_skill", 5})));
    step(0.2);  // the framework's re-check two seconds after the opening
    EXPECT_TRUE(dot("Panel_skill", J::array({"list_skill", 5})));
    EXPECT_FALSE(dot("Panel_skill", J::array({"list_skill", 4})));
}

TEST_F(RedDotTest, ClosingAPathPanelClearsOneTimeEntriesOnly) {
    red->setOneTimeRedNode(11, true);
    red->checkRedNode(13, true);
    red->checkRedNode(11, false);  // a persistent off leaves the one-time dot
    lm->open("Panel_fuli_qiandao");
    lm->open("Panel_fuli_lixian");
    EXPECT_TRUE(dot("Panel_fuli_qiandao", "btn_qiandao"));
    lm->close("Panel_fuli_lixian");
    EXPECT_TRUE(red->entry(13)->visible);
    EXPECT_TRUE(red->entry(11)->visible);
    lm->close("Panel_fuli_qiandao");
    EXPECT_FALSE(red->entry(11)->visible);
    EXPECT_FALSE(red->entry(11)->_isOneTime);
    EXPECT_TRUE(dot("minitop", "btn_fuli"));  // 13 still needs it
    red->checkRedNode(13, false);
    EXPECT_FALSE(dot("minitop", "btn_fuli"));

    // A one-time on for a persistent number changes nothing, and closing does not clear it.
    red->checkRedNode(57, true);
    red->setOneTimeRedNode(57, true);
    lm->open("Panel_timedtask");
    lm->close("Panel_timedtask");
    EXPECT_TRUE(red->entry(57)->visible);
    EXPECT_TRUE(dot("minitop", "btn_timed"));

    // Only single steps count: closing a panel of a group alternative clears nothing.
    red->setOneTimeRedNode(12, true);
    lm->open("Panel_fuli_caishen");
    lm->close("Panel_fuli_caishen");
    EXPECT_TRUE(red->entry(12)->isOn());
    bus->dispatchEvent(Notify::EVENT_PANEL_CLOSED, {{"pName", "minitop"}});
    EXPECT_FALSE(red->entry(12)->isOn());
}

TEST_F(RedDotTest, NothingHappensForWhatDoesNotResolve) {
    // Unresolved steps: closed panels, rows beyond the list.
    reddottest::rows()["Panel_xiangqian/list_equip"] = 3;
    lm->open("Panel_xiangqian");
    red->checkRedNode(47, true);  // row 5
    EXPECT_TRUE(dot("minibottom", "btn_xq"));
    EXPECT_EQ(red->getTargetNode(47, 3), nullptr);
    EXPECT_NE(red->getTargetNode(47, 4), nullptr);
    lm->open("Panel_fuli_caishen");
    ASSERT_NE(red->getTargetNode(12, 2, 2), nullptr);
    EXPECT_EQ(red->getTargetNode(12, 2, 2)->getName(), "btn_qf2");
    for (auto [step, alt] : {std::pair<size_t, size_t>{0, 0}, {9, 0}, {3, 1}, {2, 3}, {2, 0}})
        EXPECT_EQ(red->getTargetNode(12, step, alt), nullptr) << step << " " << alt;
    EXPECT_EQ(red->getTargetNode(37, 1), nullptr);

    // Destroyed controls and unknown glows.
    engine::NodeRef gone;
    {
        auto c = engine::ui::Widget::create();
        gone = engine::NodeRef(c);
        EXPECT_NE(red->showBinEffect(gone, "btn_mid1"), nullptr);
    }
    EXPECT_EQ(red->addRedNodeTo(gone), nullptr);
    EXPECT_EQ(red->hasRedNode(gone), nullptr);
    red->removeRedNodeFrom(gone);
    red->removeBinEffectFrom(gone);
    EXPECT_EQ(red->showBinEffect(gone, "btn_mid1"), nullptr);
    engine::NodeRef bag(at("minibottom", "btn_bag"));
    const auto before = marks();
    EXPECT_EQ(red->showBinEffect(bag, "btn_unknown"), nullptr);
    EXPECT_EQ(marks(), before);
    ASSERT_NE(red->showBinEffect(bag, "btn_big4"), nullptr);
    EXPECT_FLOAT_EQ(bag.lock()->getChildByName("__effect900020")->getScaleX(), 1.41f);
    red->removeBinEffectFrom(bag);
    EXPECT_EQ(marks(), before);
}

TEST_F(RedDotTest, PanelClosedDuringAnApplyIsSafe) {
    lm->open("Panel_wing");
    lm->open("Panel_wing_jinjie");
    // The bottom bar's summary closes the screens of the path being marked.
    reddottest::onBottomBarCheck() = [this] {
        lm->close("Panel_wing");
        lm->close("Panel_wing_jinjie");
    };
    red->checkRedNode(1, true);
    EXPECT_TRUE(dot("minibottom", "btn_wing"));
    EXPECT_FALSE(lm->isPanelOpened("Panel_wing"));
    EXPECT_EQ(red->getTargetNode(1, 2), nullptr);
    reddottest::onBottomBarCheck() = nullptr;
    // And while the open pass walks the table.
    lm->open("Panel_wing");
    reddottest::onBottomBarCheck() = [this] { lm->close("Panel_wing"); };
    red->checkRedNode(88, true);
    bus->dispatchEvent(Notify::EVENT_PANEL_OPENED, {{"pName", "minibottom"}});
    step(0.1);
    EXPECT_FALSE(lm->isPanelOpened("Panel_wing"));
}

TEST_F(RedDotTest, BottomBarSummaryFollowsEveryMarkOnIt) {
    red->checkRedNode(53, true);  // two bottom-bar steps
    EXPECT_EQ(reddottest::bottomBarChecks(), 2);
    red->checkRedNode(53, true);  // nothing changed: still checked
    EXPECT_EQ(reddottest::bottomBarChecks(), 4);
    red->checkRedNode(10, true);  // top bar only
    EXPECT_EQ(reddottest::bottomBarChecks(), 4);
}

TEST_F(RedDotTest, BagChangesCoalesceIntoOneCheck) {
    setBagFull(true);
    step(4.9);
    EXPECT_EQ(bagChecks(), 0);
    step(0.2);  // the first check, five seconds after the start
    EXPECT_EQ(bagChecks(), 1);
    EXPECT_TRUE(dot("minibottom", "btn_bag"));

    setBagFull(false);
    for (int i = 0; i < 5; ++i) {
        bus->dispatchEvent(Notify::EVENT_ITEM_CHANGE, {{"pos", 3 + i}});
        step(0.06);
    }
    step(0.27);  // 0.33 s after the last change
    EXPECT_EQ(bagChecks(), 1);
    step(0.05);
    EXPECT_EQ(bagChecks(), 2);
    EXPECT_FALSE(dot("minibottom", "btn_bag"));
    step(2);
    EXPECT_EQ(bagChecks(), 2);

    // Only positions in the bag count: 0 to 80 + the extra slots - 1.
    net().state().mBagSlotAdd = 10;
    struct Case {
        J pos;
        bool checks;
    } cases[] = {{0, true}, {79, true}, {89, true}, {90, false}, {-1, false}, {-1000, false}, {"3", false}, {J(), false}};
    for (auto& c : cases) {
        const int before = bagChecks();
        J e = J::object();
        if (!c.pos.is_null()) e["pos"] = c.pos;
        bus->dispatchEvent(Notify::EVENT_ITEM_CHANGE, e);
        step(0.4);
        EXPECT_EQ(bagChecks() - before, c.checks ? 1 : 0) << c.pos.dump();
    }
    // A new start cancels the pending check and starts its own.
    bus->dispatchEvent(Notify::EVENT_ITEM_CHANGE, {{"pos", 1}});
    red->init();
    const int before = bagChecks();
    step(4.9);
    EXPECT_EQ(bagChecks(), before);
    step(0.2);
    EXPECT_EQ(bagChecks(), before + 1);
}

}  // namespace
