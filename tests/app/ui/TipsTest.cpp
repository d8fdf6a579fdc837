/*
 * Checks the item tips in two layers: the static functions that build text lines and window
 * positions from plain numbers, and whole windows filled from a cell. For a window the test first
 * sets up the item definition, the bag record and the role's attributes, then calls show with a
 * cell that knows its tips type. The action list is worked out again on each getActions call, so
 * the tests change a record or attribute in between and read the new list without showing the
 * window again.
 */
#include "KitFixture.h"

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/ui/Com_tips.h"
#include "engine/ui/Text.h"

// 93784 s is 86400 + 2 * 3600 + 3 * 60 + 4: the 4 spare seconds are dropped, and so is the day
// part when it is zero. Less than a minute shows as one minute, so an item that still has time
// never reads 00.
TEST_F(UiKitTest, TipsTimeLeftLines) {
    EXPECT_EQ(Com_tips::timeLeftLine(93784),
              "<font color='#FFFFFF'>剩余时间:    </font><font color='#FF0000'>1天02小时03分钟</font><br/>");
    EXPECT_EQ(Com_tips::timeLeftLine(59),
              "<font color='#FFFFFF'>剩余时间:    </font><font color='#FF0000'>00小时01分钟</font><br/>");
    // Zero or negative time gives no line at all.
    EXPECT_EQ(Com_tips::timeLeftLine(0), "");
    EXPECT_EQ(Com_tips::timeLeftLine(-5), "");
}

TEST_F(UiKitTest, TipsExperienceBottleLine) {
    // Each amount picks its own unit and keeps six significant digits: 1.23456789亿 shows as
    // 1.23457亿.
    EXPECT_EQ(Com_tips::bottleLine(123456789, 500000000), "当前经验累计: 1.23457亿/5亿<br/>");
    EXPECT_EQ(Com_tips::bottleLine(55000, 5000000), "当前经验累计: 5.5万/500万<br/>");
}

TEST_F(UiKitTest, TipsPairPlacement) {
    engine::Vec2 c{640, 375};
    // Width 400: the pair is centred at 240 and 640.
    EXPECT_EQ(Com_tips::pairLeftMiddle(false, 400, c), engine::Vec2(40, 365));
    EXPECT_EQ(Com_tips::pairLeftMiddle(true, 400, c), engine::Vec2(440, 365));
    // Width 450: from the left edge, at 0 and 450.
    EXPECT_EQ(Com_tips::pairLeftMiddle(false, 450, c), engine::Vec2(0, 365));
    // By the rule for 400, the left window would start at 640 - 450 - 225 = -35, off the screen.
    // So the pair begins at 0 and the second follows at 450.
    EXPECT_EQ(Com_tips::pairLeftMiddle(true, 450, c), engine::Vec2(450, 365));
}

TEST_F(UiKitTest, TipsWindowForABagItem) {
    auto& d = def(20001, "铁剑", 0x00ff00);
    d.mDC = 3;
    d.mDCMax = 7;
    d.mNeedParam = 10;
    d.mDesp = "  一把剑  ";
    auto& rec = item(2, 20001, 1);
    rec.mFrom = "怪物123";
    attrs[Const::net_level] = 20;
    auto cell = Com_item::create(2);
    cell->setTipsType(*Const::tipsType("bag"));
    scene->addChild(cell);
    auto tips = Com_tips::create();
    scene->addChild(tips);
    ASSERT_NE(tips->show(cell.get(), 1), nullptr);
    auto text = [&](const char* n) { return dynamic_cast<engine::ui::Text*>(tips->node(n)); };
    ASSERT_NE(text("txt_name"), nullptr);
    EXPECT_EQ(text("txt_name")->getString(), "铁剑");
    EXPECT_EQ(text("txt_lv")->getString(), "10");
    // The role's level 20 meets the needed 10, hence the green.
    EXPECT_EQ(text("txt_lv")->getTextColor(), engine::Color3B(54, 230, 7));
    EXPECT_TRUE(tips->node("box_baseattr")->isVisible());
    EXPECT_TRUE(tips->node("box_source")->isVisible());
    // The digits at the end of the source name are not shown.
    EXPECT_EQ(text("txt_from")->getString(), "怪物");
    EXPECT_EQ(tips->node("box_source")->getContentSize().height, 30);
    auto acts = tips->getActions();
    std::vector<std::string> titles;
    for (auto& a : acts) titles.push_back(a.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"发送聊天", "丢弃", "装备"}));
    // A bound item offers destroying in place of dropping. rec refers to the live record, so the
    // flag takes effect at the next getActions.
    rec.mItemFlags = Const::ITEM_FLAG_BIND;
    titles.clear();
    for (auto& a : tips->getActions()) titles.push_back(a.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"发送聊天", "摧毁", "装备"}));
    EXPECT_TRUE(tips->node("list_action")->isVisible());

    // Comparison window: no close button and no actions.
    auto cmp = Com_tips::create();
    scene->addChild(cmp);
    // The second argument chooses the window's part: 1 is the main window, 2 the one for
    // comparison.
    cmp->show(cell.get(), 2);
    EXPECT_FALSE(cmp->node("btn_close")->isVisible());
    EXPECT_FALSE(cmp->node("list_action")->isVisible());
}

TEST_F(UiKitTest, TipsGuildDepotDestroyNeedsTheLeader) {
    auto& d = def(20002, "盔");
    d.mNeedParam = 80;
    d.mNeedZsLevel = 5;
    // Destroying needs both the leader's title and an item within this limit: with level 80,
    // rebirth level 5 still passes and 6 does not.
    G().set("G_GUILD_DESTROY_LV", 10005.0);
    auto cell = Com_itemById::create(20002);
    cell->setTipsType(*Const::tipsType("guild_depot"));
    cell->set_var("guild_item_pos", 17);
    scene->addChild(cell);
    auto tips = Com_tips::create();
    tips->show(cell.get(), 1);
    ASSERT_EQ(tips->getActions().size(), 1u);
    EXPECT_EQ(tips->getActions()[0].title, "我要兑换");
    attrs[Const::net_guild_title] = Const::GUILD_LEADER;
    auto acts = tips->getActions();
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].cmd, "destroyGuildItem");
    // The depot position stored on the cell travels with the command, so the request names the
    // exact slot.
    EXPECT_EQ(acts[0].params["mPos"], 17);
    d.mNeedZsLevel = 6;
    EXPECT_EQ(tips->getActions().size(), 1u);
    // Resets the global table, where the changed limit would otherwise reach later tests.
    G().loadDefaults();
}
