// The depot, red-packet, log, skill and activity tabs of the guild window in the running client.
#include "GuildFixture.h"

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "testserver/GameState.h"

namespace {

using guildtest::Lines;
using platform::Json;
namespace gw = testserver::guild;
namespace st = testserver::state;

constexpr int kEquipContribute = 48;

// Base fixture for the tab tests. SetUp delivers a guild of level 2 before the test body runs, and
// the skill test depends on that level: a skill that needs guild level 3 is refused and one that
// needs level 2 passes. Membership is not set here, so a test calls belong() itself before opening
// a panel.
class GuildTabsTest : public guildtest::GuildTest {
protected:
    void SetUp() override {
        GuildTest::SetUp();
        gw::Guild g;
        g.name = "龙腾四海";
        g.leader = "会长甲";
        g.level = 2;
        g.pt = 400;
        g.members = {{.name = "会长甲"}};
        deliver(gw::guildInfo(g));
        step(0.1);
    }
    // Registers an item type only; nothing enters the bag until setBagCell() or an itemChange
    // message names the type. The points go into the definition under kEquipContribute, which is
    // what the depot tab compares with the player's own points.
    void define(int type, const std::string& name, int level, int job, int points) {
        defineItem(st::Def{.name = name, .type = type, .needLevel = level, .job = job, .more = {{kEquipContribute, points}}});
    }
    // Item type ids in the cells of the page a grid shows.
    std::vector<int> cells(const std::string& pageView) {
        std::vector<int> out;
        auto g = Com_pageView::getWidget(find("Panel_guild_depot", pageView));
        // A missing grid gives an empty list, the same result as a grid without items. An
        // expectation of an empty list therefore needs another check that the grid was there, as
        // the depot test has with its earlier counts.
        if (!g) return out;
        // Reads the current page alone, so a test must turn the page to see the entries behind it.
        for (auto* c : g->getItems(g->getCurrentPageIndex())) {
            Com_item* cell = asItemCell(c);
            // Hidden cells and cells whose id is absent or zero are padding of the page and are
            // left out, so the size of the result is the number of items on show.
            if (cell && c->isVisible() && cell->getItemID() && *cell->getItemID() > 0) out.push_back(*cell->getItemID());
        }
        return out;
    }
    // Toggles the box rather than setting it: a second call with the same name takes the filter
    // off again.
    void tick(const char* box) {
        tap(find("Panel_guild_depot", box));
        step(0.1);
    }
};

TEST_F(GuildTabsTest, DepotBagAndDepotFiltersWithThePageReset) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    // Job 100 is the job given to 20101 and 20102, while 20104 has job 101. The job box further
    // down separates the depot entries by this difference.
    me().setNetValue(native::net_job, int64_t(100));
    define(20101, "战士刀", 70, 100, 30);    // shows
    define(20102, "低级刀", 60, 100, 30);    // equipment below 70: not in the bag grid
    define(10001, "药水", 1, 0, 5);          // no equipment: any level
    define(20103, "无积分", 80, 0, 0);       // no depot points
    define(20104, "法师杖", 80, 101, 200);
    setBagCell(0, 20101);
    setBagCell(1, 20102);
    setBagCell(2, 10001);
    setBagCell(3, 20103);
    // A bound copy of 20101, which would pass the level and points rules. The bag list below holds
    // 20101 just once, which shows that the bound flag alone keeps this copy out.
    deliver(st::itemChange({.pos = 4, .type = 20101, .number = 1, .flags = Const::ITEM_FLAG_BIND}));
    step(0.2);
    // Drops whatever the set-up sent, so the comparison after opening sees only what the panel
    // itself asks for.
    requests();
    clearScriptRequests();
    panels().open("Panel_guild_depot");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"GuildDepot"});
    EXPECT_EQ(scriptsTo("newgui.PanelGuild.onPanelData").front(), (Json{{"cmd", "onOpen"}, {"src", "Panel_guild_depot"}}));
    // Of the five filled cells two remain: 20102 fails on level 60, 20103 on its zero points and
    // the second 20101 on being bound. The potion stays although its level is 1, because the level
    // rule covers equipment only.
    EXPECT_EQ(cells("page_bag"), (std::vector<int>{20101, 10001}));
    EXPECT_EQ(text("txt_jifen_"), "拥有仓库积分：");
    EXPECT_EQ(text("txt_jifen"), "120") << "the script's points";

    // An item change redraws the bag 0.1 s after the last one.
    setBagCell(5, 10001);
    // No time has passed since the change, so the grid must still show the old two items. The 0.15
    // s step that follows exceeds the 0.1 s delay and lets the redraw happen.
    EXPECT_EQ(cells("page_bag").size(), 2u);
    step(0.15);
    EXPECT_EQ(cells("page_bag"), (std::vector<int>{20101, 10001, 10001}));

    // 21 entries: two pages; the boxes narrow to the job and the points and go back to page 1.
    Json list = Json::array();
    // Entries 0 to 19 are the warrior's sword at 30 points and entry 20 is the staff at 200 points
    // for job 101. With 20 cells to a page, the staff stands alone on page 2, and either filter
    // removes exactly that one entry.
    for (int i = 0; i < 21; ++i) list.push_back(Json{{"pos", i}, {"typeID", i < 20 ? 20101 : 20104}});
    std::vector<std::pair<int32_t, int32_t>> items;
    for (const auto& e : list) items.push_back({e["pos"].get<int>(), e["typeID"].get<int>()});
    deliver(gw::depotList(items));
    step(0.1);
    EXPECT_EQ(text("txt_pagedepot"), "页码：1/2");
    tap(find("Panel_guild_depot", "btn_rightdepot"));
    step(0.5);
    EXPECT_EQ(text("txt_pagedepot"), "页码：2/2");
    EXPECT_EQ(cells("page_depot"), std::vector<int>{20104});
    // Ticked while page 2 is showing. The filter leaves 20 entries, which is one page, so a page
    // index kept from before would point past the end.
    tick("ckbox_job");
    EXPECT_EQ(text("txt_pagedepot"), "页码：1/1") << "back to page 1";
    EXPECT_EQ(cells("page_depot").size(), 20u) << "only the warrior's";
    // Takes the job filter off first, so that the next count is the work of the points filter
    // alone: 30 is within the 120 points, 200 is not.
    tick("ckbox_job");
    tick("ckbox_dh");
    EXPECT_EQ(cells("page_depot").size(), 20u) << "200 points cost more than 120";
    // Lowers the points to 10, below the 30 of the cheapest entry. The box is then taken off and
    // ticked again so that the filter runs with the new number, and nothing passes.
    push("Panel_guild_depot", {{"cmd", "getDepotJifen"}, {"jifen", 10}});
    tick("ckbox_dh");
    tick("ckbox_dh");
    EXPECT_TRUE(cells("page_depot").empty()) << "with 10 points nothing can be bought";
}

// Walks the deposit limit up, down and against both ends as the leader, then repeats the tap as a
// deputy. The buttons move along a fixed row of steps, not by adding to the number.
TEST_F(GuildTabsTest, DepositStepsAtBothEndsAndTheDestroyHint) {
    belong("龙腾四海", Const::GUILD_LEADER);
    // 75 lies between the steps 70 and 80 and matches neither. The label falls back to the first
    // step, and the next tap on the add button goes from there to 80.
    G().set("G_GUILD_PUT_LV", 75.0);
    panels().open("Panel_guild_depot");
    step(0.3);
    push("Panel_guild_depot", {{"cmd", "onOpen"}, {"jifen", 5}, {"putLv", 75}});
    EXPECT_EQ(text("txt_tipput"), "70级以上") << "a level of no step shows the first";
    EXPECT_TRUE(shown("txt_tipdestroy"));
    EXPECT_EQ(text("txt_tipdestroy"), "会长和副会长可摧毁80级及以下装备");
    clearScriptRequests();
    notices();
    tap(find("Panel_guild_depot", "btn_eqadd"));
    EXPECT_EQ(text("txt_tipput"), "80级以上");
    EXPECT_EQ(scriptsTo("newgui.PanelGuild.onPanelData").back(), (Json{{"cmd", "changeGuildPutLv"}, {"putLv", 80}}));
    EXPECT_EQ(G().num("G_GUILD_PUT_LV"), 80);
    step(0.4);
    tap(find("Panel_guild_depot", "btn_eqsub"));
    step(0.4);
    // The first tap on this button went from 80 back to 70 without a notice. This second one finds
    // the first step already reached and is refused, so the list holds a single notice for both
    // taps.
    tap(find("Panel_guild_depot", "btn_eqsub"));
    EXPECT_EQ(notices(), Lines{"已达设置下限！"});
    // Writes the top step straight into the global instead of tapping up to it. The refusal below
    // shows that the button works from the global at the moment of the tap and not from a value
    // kept when the panel opened.
    G().set("G_GUILD_PUT_LV", 10006.0);
    step(0.4);
    tap(find("Panel_guild_depot", "btn_eqadd"));
    EXPECT_EQ(notices(), Lines{"已达设置上限！"});
    panels().close("Panel_guild_depot");
    step(1);

    // The panel was closed before the title changes, so the hint is decided anew on opening. The
    // button still reacts for a deputy, but with a notice in place of a request.
    belong("龙腾四海", Const::GUILD_DEPUTY);
    panels().open("Panel_guild_depot");
    step(0.3);
    EXPECT_FALSE(shown("txt_tipdestroy")) << "a deputy sees no hint";
    clearScriptRequests();
    tap(find("Panel_guild_depot", "btn_eqadd"));
    EXPECT_EQ(notices(), Lines{"会长才有权限更改存入物品的等级限制！"});
    EXPECT_TRUE(scriptsTo("newgui.PanelGuild.onPanelData").empty());
}

// Adds red-packet helpers to the tab fixture: gift() builds the message the server sends about a
// packet, and setText() fills the amount and share fields of the tab without going through the
// keyboard.
class RedPacketTest : public GuildTabsTest {
protected:
    // The client derives the remaining time from three of these values: date + lifetime - now. A
    // packet with date 1000, lifetime 190 and now 1100 has 1000 + 190 - 1100 = 90 seconds left.
    static testserver::social::Gift gift(const std::string& giver, int date, int sharesLeft, int lifetime, int now) {
        testserver::social::Gift g;
        g.giver = giver;
        g.date = date;
        g.now = now;
        g.sharesLeft = sharesLeft;
        g.lifetime = lifetime;
        // Two numbers packed into one, 101 * 1000 + 201 = 101201: the last three digits carry the
        // second and the digits before them the first.
        g.jobGender = 101 * 1000 + 201;
        return g;
    }
    void setText(const char* name, const std::string& t) {
        // Does nothing when the control is missing or is not a text, so a wrong name shows up only
        // later, as an unexpected notice.
        if (auto* w = dynamic_cast<engine::ui::Text*>(find("Panel_guild_hongbao", name))) w->setString(t);
    }
};

TEST_F(RedPacketTest, SendChecksAndTheOwnPacketsCountDown) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    // 500 lies between the 100 that is sent and the 600 that leads to the recharge question. The
    // 20001 of the second case is above it too, yet gets the amount notice, so the amount's range
    // is checked before the balance.
    net().state().mCharacter.mVCoin = 500;
    requests();
    panels().open("Panel_guild_hongbao");
    step(0.3);
    EXPECT_EQ(requests(), (Lines{"GuildNotices 龙腾四海 1", "MyGuildGift"}));
    struct Case {
        std::string sum, shares;
        Lines notices;
        bool sent;
    };
    // The rows follow the order of the checks, and a refused row shows one notice only. With both
    // fields still at their placeholder the amount is reported, not the shares; 10 for 11 shares
    // fails because a share needs at least one yuanbao; 100 for 0 shares gets past the amount and
    // fails on the shares.
    const Case cases[] = {
        {"点击输入", "点击输入", {"请输入元宝数量"}, false},
        {"20001", "5", {"请输入元宝数量"}, false},
        {"10", "11", {"元宝数量不能小于红包个数"}, false},
        {"100", "0", {"请输入红包数量"}, false},
        {"100", "5", {"红包已发出"}, true},  // the script's answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum + "/" + c.shares);
        setText("txt_vcoin", c.sum);
        setText("txt_num", c.shares);
        clearScriptRequests();
        notices();
        step(0.4);
        tap(find("Panel_guild_hongbao", "btn_ok"));
        EXPECT_EQ(notices(), c.notices);
        const auto sent = scriptsTo("newgui.PanelGuild.onPanelData");
        // front() is read only when something was sent, and a message with another command does
        // not count as sending a packet.
        EXPECT_EQ(!sent.empty() && sent.front().value("cmd", "") == "faHongBao", c.sent);
    }
    // Beyond the own yuanbao: the recharge question, nothing sent.
    setText("txt_vcoin", "600");
    clearScriptRequests();
    step(0.4);
    tap(find("Panel_guild_hongbao", "btn_ok"));
    EXPECT_TRUE(scriptsTo("newgui.PanelGuild.onPanelData").empty());

    // The own packet: 3 of 5 shares left, 90 s to live.
    auto own = gift(game::vars().chrName, 1000, 3, 190, 1100);
    deliver(testserver::social::giftGuildInfo(own));
    step(0.05);
    EXPECT_EQ(text("txt_left"), "3");
    EXPECT_EQ(text("txt_vcoin"), "100");
    EXPECT_TRUE(shown("txt_time"));
    EXPECT_EQ(text("txt_time"), "00小时01分钟30秒");
    EXPECT_FALSE(bright("btn_ok"));
    step(1.0);
    EXPECT_EQ(text("txt_time"), "00小时01分钟29秒");
    // Longer than the 89 seconds left, so a countdown without a lower bound would go negative
    // here.
    step(120);
    EXPECT_EQ(text("txt_time"), "00小时00分钟00秒") << "stops at zero";
    // No shares left ends the packet before its time: the entry field returns to its placeholder,
    // the clock disappears and the send button can be used again.
    own.sharesLeft = 0;
    deliver(testserver::social::giftGuildInfo(own));
    step(0.05);
    EXPECT_EQ(text("txt_vcoin"), "点击输入");
    EXPECT_EQ(text("txt_left"), "0");
    EXPECT_FALSE(shown("txt_time"));
    EXPECT_TRUE(bright("btn_ok"));
}

// Follows two waiting packets through both ways of grabbing. The pop-up handles the first and
// passes on to the second once the log panel is closed; the second is then grabbed from the tab,
// which leaves the waiting list empty.
TEST_F(RedPacketTest, TwoPacketsAreMetInTurnAndTheTabGrabsTheFirst) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    deliver(testserver::social::giftGuildInfo(gift("甲", 1000, 5, 3600, 1100)));
    step(0.5);
    deliver(testserver::social::giftGuildInfo(gift("乙", 1001, 5, 3600, 1100)));
    step(0.5);
    ASSERT_TRUE(open("Panel_hongbao"));
    EXPECT_EQ(text("txt_info"), "甲 发了一个红包");
    EXPECT_EQ(net().lasting().guildGifts.size(), 2u);
    clearScriptRequests();
    tap(find("Panel_hongbao", "btn_qiang"));
    step(0.5);
    const auto sent = scriptsTo("newgui.PanelGuild.onPanelData");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["giftInfo"]["gname"], "甲");
    EXPECT_FALSE(sent[0]["giftInfo"].contains("takers")) << "the pop-up sends no takers";
    EXPECT_TRUE(open("Panel_hongbaolog"));
    EXPECT_FALSE(open("Panel_hongbao"));
    EXPECT_EQ(text("txt_info"), "甲 发的红包");
    // The server's answer lists the player among the takers.
    auto taken = gift("甲", 1000, 4, 3600, 1101);
    taken.picked = 1;
    // A taker is written as name, underscore, amount. The player's own entry ends in _10, which is
    // where the 10 in txt_num comes from; the list gets one row for each of the two takers.
    taken.takers = {"丙_7", game::vars().chrName + "_10"};
    deliver(testserver::social::giftGuildInfo(taken));
    step(0.1);
    EXPECT_EQ(text("txt_num"), "10");
    auto* log = dynamic_cast<engine::ui::ListView*>(find("Panel_hongbaolog", "list_log"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->getItems().size(), 2u);
    panels().close("Panel_hongbaolog");
    step(1);
    ASSERT_TRUE(open("Panel_hongbao")) << "the next packet comes up";
    EXPECT_EQ(text("txt_info"), "乙 发了一个红包");
    // Closing the pop-up without grabbing leaves the packet waiting, so the tab can still take it
    // below.
    panels().close("Panel_hongbao");
    step(1);

    panels().open("Panel_guild_hongbao");
    step(0.3);
    clearScriptRequests();
    tap(find("Panel_guild_hongbao", "btn_qiang"));
    const auto tab = scriptsTo("newgui.PanelGuild.onPanelData");
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0]["giftInfo"]["gname"], "乙");
    EXPECT_TRUE(tab[0]["giftInfo"].contains("takers")) << "the tab sends the whole packet";
    EXPECT_TRUE(net().lasting().guildGifts.empty());
    notices();
    step(0.4);
    // The grab before has emptied the list, so this tap finds no packet and ends in a notice.
    tap(find("Panel_guild_hongbao", "btn_qiang"));
    EXPECT_EQ(notices(), Lines{"暂无红包可抢"});
}

TEST_F(RedPacketTest, RecordNewestFirstInPages) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    panels().open("Panel_guild_hongbao");
    step(0.3);
    std::vector<std::string> texts;
    // Fields are time, name, kind and amount, parted by '#'. The times rise from 1000 to 1010, so
    // oldest come first here and the client has to turn the order round: row 0 must show the
    // amount 10 of the last one.
    for (int i = 0; i < 11; ++i) texts.push_back(std::to_string(1000 + i) + "#甲#putGift#" + std::to_string(i));
    // Has no '#' and so no time to sort by. It must neither be dropped nor upset the order of the
    // others.
    texts.push_back("没有字段的记录");
    deliver(gw::notices(1, texts));
    step(0.2);
    EXPECT_EQ(text("txt_page"), "页码：1/2");
    auto* first = dynamic_cast<UIRichText*>(rowControl("Panel_guild_hongbao", "page_gifts", "rich_line", 0));
    ASSERT_TRUE(first);
    EXPECT_NE(first->getString().find("<font color='#1AE835'>10</font>元宝"), std::string::npos) << first->getString();
    EXPECT_EQ(net().state().GuildNotices[1].back(), "没有字段的记录") << "sorted in place, texts without a time last";
}

TEST_F(GuildTabsTest, LogLinesNewestFirstAndASingleNoticeAdded) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    requests();
    panels().open("Panel_guild_log");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"GuildNotices 龙腾四海 2"});
    EXPECT_TRUE(rows("Panel_guild_log", "page_log", "rich_line").empty()) << "nothing before the answer";
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i) texts.push_back(std::to_string(1000 + i) + "#甲#事件" + std::to_string(i));
    deliver(gw::notices(2, texts));
    step(0.2);
    EXPECT_EQ(text("txt_page"), "页码：1/2");
    // Gives a placeholder for a missing row, so that the expectation fails with readable text
    // instead of going through a null pointer.
    auto line = [this](size_t i) {
        auto* r = dynamic_cast<UIRichText*>(rowControl("Panel_guild_log", "page_log", "rich_line", i));
        return r ? r->getString() : std::string("<none>");
    };
    EXPECT_NE(line(0).find("事件11"), std::string::npos) << line(0);
    // A single notice joins the twelve already held and does not replace them. Its time 5000 is
    // above the 1011 of the newest, so it takes row 0, and thirteen lines still fit on two pages.
    deliver(gw::notice(2, "5000#乙#putEquip#屠龙刀#50"));
    step(0.2);
    EXPECT_NE(line(0).find("存入装备 <font color='#FFAF25'>屠龙刀</font>"), std::string::npos) << line(0);
    EXPECT_EQ(text("txt_page"), "页码：1/2");
}

// The checks run in the order top level, guild level, contribution, and a tap reports the first
// that fails. The player stands at guild level 2 with 400 contribution.
TEST_F(GuildTabsTest, SkillChecksInOrderAndTheUpgradeRequest) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    clearScriptRequests();
    panels().open("Panel_guild_skill");
    step(0.3);
    EXPECT_EQ(scriptsTo("newgui.PanelGuildSkill.onPanelData").front(), (Json{{"cmd", "guildSkills"}, {"src", "Panel_guild_skill"}}));
    // One skill for each outcome. The first is at 5 of 5 but meets both other needs, so only the
    // top level can refuse it. The second needs guild level 3, the third 500 contribution. The
    // fourth needs exactly 400 and level 2, which shows that equal values are enough.
    Json skills = Json::array({
        {{"icon", "skill101"}, {"name", "满级"}, {"lv", 5}, {"maxLv", 5}, {"needgx", 100}, {"needglv", 1},
         {"attr_next", {{"desp", "attack"}, {"value", "+5"}}}},
        {{"icon", "skill102"}, {"name", "高门槛"}, {"lv", 1}, {"maxLv", 5}, {"needgx", 100}, {"needglv", 3}},
        {{"icon", "skill103"}, {"name", "太贵"}, {"lv", 1}, {"maxLv", 5}, {"needgx", 500}, {"needglv", 2}},
        {{"icon", "skill104"}, {"name", "可升"}, {"lv", 1}, {"maxLv", 5}, {"needgx", 400}, {"needglv", 2}},
    });
    push("Panel_guild_skill", {{"cmd", "guildSkills"}, {"skills", skills}, {"attr_total", Json::array({{{"desp", "attack"}, {"value", "30"}}})}});
    step(0.2);
    EXPECT_EQ(text("txt_gongxian"), "400");
    struct Case {
        int index;
        Lines notices;
        bool sent, bright, dot;
    };
    // Only the top level dims the button; a need that is not met leaves it bright so that the tap
    // can explain itself. The red dot appears only where the upgrade would go through.
    const Case cases[] = {
        {1, {"该技能已经满级！"}, false, false, false},
        // Local notices draw their numbers green.
        {2, {"需求公会<font color='#00FF00'>3</font>级"}, false, true, false},
        {3, {"贡献不足<font color='#00FF00'>500</font>"}, false, true, false},
        {4, {}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string b = "btn_lvup_" + std::to_string(c.index);
        ASSERT_TRUE(find("Panel_guild_skill", b));
        EXPECT_EQ(bright(b), c.bright);
        EXPECT_EQ(find("Panel_guild_skill", b)->getChildByName("__redNode__") != nullptr, c.dot);
        clearScriptRequests();
        notices();
        tapInView(find("Panel_guild_skill", b));
        EXPECT_EQ(notices(), c.notices);
        const auto sent = scriptsTo("newgui.PanelGuildSkill.onPanelData");
        EXPECT_EQ(!sent.empty(), c.sent);
        if (c.sent) {
            // The id sent is the position in the list, counted from 1, and not the number in the
            // icon's name: the fourth skill sends 4, not 104.
            EXPECT_EQ(sent[0], (Json{{"cmd", "upSkill"}, {"skillId", c.index}, {"src", "Panel_guild_skill"}}));
        }
    }
    // Control names repeat in the cells, so the search starts from the parent of the first button
    // to stay within the top skill's cell. That skill was given an attr_next, which must stay
    // hidden all the same.
    auto* topCell = find("Panel_guild_skill", "btn_lvup_1")->getParent();
    EXPECT_FALSE(engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(topCell), "txt_nextattr_")->isVisible())
        << "the top skill hides its next level";
    EXPECT_EQ(colour("txt_need_guildLv"), engine::Color3B(0x36, 0xFF, 0x00));
}

TEST_F(GuildTabsTest, ActivityLevelDigitsCaptionAndBossPreview) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    panels().open("Panel_guild_activity");
    step(0.3);
    auto picture = [this](const char* name) {
        auto* img = dynamic_cast<engine::ui::ImageView*>(find("Panel_guild_activity", name));
        return img ? img->getPicture().name() : std::string("<none>");
    };
    struct Case {
        Json lv;
        std::string ones;
        bool tens;
        std::string tensPicture;
    };
    // The level is drawn as digit pictures: 7 uses the ones picture and hides the tens, 12 splits
    // into 1 and 2. The last case sends the level as a string, which must give the same result as
    // a number.
    for (const Case& c : {Case{7, "guild_boss_lv7.png", false, ""}, Case{12, "guild_boss_lv2.png", true, "guild_boss_lv1.png"},
                          Case{"23", "guild_boss_lv3.png", true, "guild_boss_lv2.png"}}) {
        SCOPED_TRACE(c.lv.dump());
        push("Panel_guild_activity", {{"cmd", "guildActivityBoss"}, {"guildLv", c.lv}, {"head", "3001.png"}});
        EXPECT_EQ(picture("img_title_lv"), c.ones);
        EXPECT_EQ(shown("img_title_lv_high"), c.tens);
        if (c.tens) {
            EXPECT_EQ(picture("img_title_lv_high"), c.tensPicture);
        }
    }
    auto boss = [this](const char* name) {
        // Searches inside pnl_act_1 only, so a control of the same name elsewhere in the panel is
        // not picked up.
        auto* w = engine::ui::Widget::seekWidgetByName(find("Panel_guild_activity", "pnl_act_1"), name);
        if (auto* b = dynamic_cast<engine::ui::Button*>(w)) return b->getTitleText();
        auto* t = dynamic_cast<engine::ui::Text*>(w);
        return t ? t->getString() : std::string("<none>");
    };
    EXPECT_EQ(boss("btn_enter"), "前往副本");
    EXPECT_EQ(boss("txt_desp"), "活动期间由公会会长开启副本后，全体公会成员均可进入！");
    // The time text replaces the front part of the sentence, so "活动期间" becomes "今晚期间", and start
    // changes the caption of the button. Before this push neither value was given and the defaults
    // showed.
    push("Panel_guild_activity", {{"cmd", "guildActivityBoss"}, {"start", true}, {"timestr", "今晚"}});
    EXPECT_EQ(boss("btn_enter"), "开启副本");
    EXPECT_EQ(boss("txt_desp"), "今晚期间由公会会长开启副本后，全体公会成员均可进入！");
    clearScriptRequests();
    tap(engine::ui::Widget::seekWidgetByName(find("Panel_guild_activity", "pnl_act_1"), "btn_enter"));
    EXPECT_EQ(scriptsTo("newgui.PanelGuildBoss.onPanelData").front(), (Json{{"cmd", "guildBossEnter"}, {"src", "Panel_guild_activity"}}));

    step(0.4);
    tap(find("Panel_guild_activity", "btn_view"));
    step(0.5);
    ASSERT_TRUE(open("Panel_guild_boss_desp"));
    // Remembered because the push names one boss only: the second panel has to keep whatever it
    // showed before.
    const std::string before = text("txt_title_2");
    push("Panel_guild_boss_desp", {{"cmd", "guildBossView"}, {"guildLv", 4}, {"Boss", Json::array({{{"name", "魔王"}, {"cloth", 3001}, {"item", Json::array({1})}}})}});
    EXPECT_EQ(text("txt_title_1"), "4级公会BOSS·魔王");
    EXPECT_EQ(text("txt_title_2"), before) << "one boss leaves the second panel";
    tap(find("Panel_guild_boss_desp", "btn_close_1"));
    step(0.5);
    EXPECT_FALSE(open("Panel_guild_boss_desp"));
}

// Numbers from the server may be huge, negative or fractional. They are cut to whole numbers
// within the 32-bit range before they are shown, so no case may wrap round or print an exponent.
TEST_F(GuildTabsTest, ServerSizedCountsShowClampedDigits) {
    belong("龙腾四海", Const::GUILD_LEADER);
    struct Case {
        const char* panel;
        Json data;
        const char* control;
        std::string text;
    };
    // 2 to the power of 63, one more than a signed 64-bit integer can hold, so reading it as
    // signed would turn it negative.
    const Json big = Json(uint64_t{1} << 63);
    // The donate panel shows maxNum - num, limited again after the subtraction. For 1e300 of 3 the
    // result is below zero and shows 0; for -1e300 it is 3 + 2147483648, beyond the range, and
    // shows 2147483647. Fractions are cut first: 1.9 of 3.7 counts as 1 of 3 and leaves 2.
    const Case cases[] = {
        {"Panel_guild_depot", {{"cmd", "getDepotJifen"}, {"jifen", 1e300}}, "txt_jifen", "2147483647"},
        {"Panel_guild_depot", {{"cmd", "getDepotJifen"}, {"jifen", -1e300}}, "txt_jifen", "-2147483648"},
        {"Panel_guild_depot", {{"cmd", "getDepotJifen"}, {"jifen", big}}, "txt_jifen", "2147483647"},
        {"Panel_guild_depot", {{"cmd", "getDepotJifen"}, {"jifen", 2147483648LL}}, "txt_jifen", "2147483647"},
        {"Panel_guild_depot", {{"cmd", "getDepotJifen"}, {"jifen", 12.9}}, "txt_jifen", "12"},
        {"Panel_donate", {{"cmd", "getDonateNum"}, {"num", 1e300}, {"maxNum", 3}}, "txt_num", "0/3"},
        {"Panel_donate", {{"cmd", "getDonateNum"}, {"num", -1e300}, {"maxNum", 3}}, "txt_num", "2147483647/3"},
        {"Panel_donate", {{"cmd", "getDonateNum"}, {"num", 2}, {"maxNum", 2147483648LL}}, "txt_num", "2147483645/2147483647"},
        {"Panel_donate", {{"cmd", "getDonateNum"}, {"num", 0}, {"maxNum", big}}, "txt_num", "2147483647/2147483647"},
        {"Panel_donate", {{"cmd", "getDonateNum"}, {"num", 1.9}, {"maxNum", 3.7}}, "txt_num", "2/3"},
    };
    for (const Case& c : cases) {
        // Opened once and kept for the later cases, so a push must also replace the text of the
        // case before it.
        if (!panels().isPanelOpened(c.panel)) {
            panels().open(c.panel);
            step(0.3);
        }
        push(c.panel, c.data);
        EXPECT_EQ(text(c.control), c.text) << c.data.dump();
    }
}

}  // namespace
