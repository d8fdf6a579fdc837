// The rankings and the mailbox in the running client: boards as the server answers them, the own
// place, the tab lock; mail rows, the date, the selection over list changes and both button modes.
#include "TeamScreensFixture.h"

#include <cstdlib>
#include <ctime>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/panels/social/Panel_mail.h"
#include "app/panels/social/Panel_rank.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"

#include "testserver/TeamState.h"

namespace {

using platform::Json;
using socialtest::Lines;
using engine::ui::Widget;
namespace team = testserver::team;
namespace social = testserver::social;

// A fixed time zone for the test's life.
class FixedZone {
public:
    // Changing the variable is not enough by itself: tzset() makes the C library take up the new
    // zone, here and again on the way back.
    explicit FixedZone(const char* tz) {
        // Copied into a string at once, because the pointer from getenv() may no longer be valid
        // after setenv().
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~FixedZone() {
        // An empty old_ stands for a variable that was not set, which is restored by removing it
        // rather than by writing an empty one.
        if (old_.empty()) unsetenv("TZ");
        else setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_;
};

class RankScreenTest : public teamtest::TeamScreensTest {
protected:
    Panel_rank* open() { return openScreen<Panel_rank>("Panel_rank"); }
    // Sends a board as the server's answer, whether or not the panel asked for it; the short step
    // lets the rows be built.
    void board(int type, const std::vector<team::ChartRow>& rows) {
        deliver(team::chartInfo(type, rows));
        step(0.05);
    }
    // Rows count from 1, so 1 is the first row of the list.
    Widget* row(const char* list, int k) { return Com_listView::getItemByIndex(find("Panel_rank", list), k); }
    // Black stands for a missing row or label. No expected colour is black, so a missing row fails
    // the comparison.
    engine::Color3B rowColour(Widget* r, const char* name) {
        auto* t = r ? dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(r, name)) : nullptr;
        return t ? t->getTextColor() : engine::Color3B::BLACK;
    }
};

TEST_F(RankScreenTest, BoardsShowPlacesValuesColoursAndTheOwnPlace) {
    Panel_rank* p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(reqs(), Lines{"GetChartInfo 100 0"}) << "tab 1 asks at open";
    std::vector<team::ChartRow> rows;
    // The level board shows rebirth and level, not the second field: entry 1 has level 61 and
    // rebirth 1 and reads 1转61级. Entry 2 has no guild, which is shown as 无.
    for (int i = 1; i <= 5; ++i) rows.push_back({"玩家" + std::to_string(i), 1000 - i, i == 2 ? "" : "盟", 101, 60 + i, 1, i});
    // Index 3 is fourth place. The own place is found by this name, hence the 4 expected below.
    rows[3].name = "我自己";
    board(100, rows);
    EXPECT_EQ(textOf("Panel_rank", "txt_myRank"), "4");
    EXPECT_EQ(textOf("Panel_rank", "txt_tips"), "此榜根据玩家的等级排行");
    EXPECT_TRUE(shownIn("Panel_rank", "list_front"));
    EXPECT_TRUE(shownIn("Panel_rank", "list_other"));
    struct Case {
        const char* list;
        int k;
        std::string player, value, guild;
        uint32_t colour;
    };
    // The first three places fill list_front, each in its own colour. The rest go to list_other,
    // whose row 1 is therefore place 4, and share one colour.
    const Case cases[] = {
        {"list_front", 1, "玩家1", "1转61级", "盟", 0xD271FF},
        {"list_front", 2, "玩家2", "2转62级", "无", 0xFF8A00},
        {"list_front", 3, "玩家3", "3转63级", "盟", 0x7CFF3C},
        {"list_other", 1, "我自己", "4转64级", "盟", 0xFAE9C4},
        {"list_other", 2, "玩家5", "5转65级", "盟", 0xFAE9C4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        Widget* r = row(c.list, c.k);
        EXPECT_EQ(textIn(r, "txt_player"), c.player);
        EXPECT_EQ(textIn(r, "txt_value"), c.value);
        EXPECT_EQ(textIn(r, "txt_guild"), c.guild);
        EXPECT_EQ(textIn(r, "txt_job"), std::string(Const::job_name(101)));
        EXPECT_EQ(rowColour(r, "txt_player").toRGB(), c.colour);
    }
    EXPECT_EQ(textIn(row("list_other", 1), "txt_rank"), "4");

    // A power board: the value is the power; three entries or fewer fill only the first list.
    step(0.7);
    tap(find("Panel_rank", "tab_2"));
    EXPECT_EQ(reqs(), Lines{"GetChartInfo 106 0"});
    // The own name is not on this board, so the place reads 未上榜, and with a single entry the
    // second list is hidden.
    board(106, {{"战士甲", 88888, "", 100, 80, 0, 2}});
    EXPECT_EQ(textOf("Panel_rank", "txt_myRank"), "未上榜");
    EXPECT_EQ(textIn(row("list_front", 1), "txt_value"), "88888");
    EXPECT_FALSE(shownIn("Panel_rank", "list_other"));
    board(106, {});
    EXPECT_FALSE(shownIn("Panel_rank", "list_front"));
    EXPECT_EQ(textOf("Panel_rank", "txt_tips"), "此榜根据战士的战力排行");
}

TEST_F(RankScreenTest, TheTabLockAndLateAnswersOfAnotherBoard) {
    Panel_rank* p = open();
    ASSERT_TRUE(p);
    reqs();
    step(0.7);
    tap(find("Panel_rank", "tab_2"));
    // Well inside the lock of 0.6 s, whereas the 0.7 s before the first tap lets any earlier lock
    // run out.
    step(0.1);
    tap(find("Panel_rank", "tab_2"));
    EXPECT_EQ(reqs(), Lines{"GetChartInfo 106 0"}) << "a second tap within 0.6 s does nothing";
    EXPECT_TRUE(find("Panel_rank", "tab_2")->isBright()) << "locked without greying";
    // No pause is needed before this tap: the lock holds the tapped tab, not the others.
    tap(find("Panel_rank", "tab_3"));
    EXPECT_EQ(reqs(), Lines{"GetChartInfo 107 0"});
    // Board 107 is the selected one and is drawn. The answer for 106, asked for earlier, comes
    // after it and must not replace it.
    board(107, {{"法师甲", 5, "", 101, 1, 1, 0}});
    board(106, {{"战士甲", 9, "", 100, 1, 1, 0}});
    EXPECT_EQ(p->drawnType(), 107) << "the answer of the board no longer selected is not drawn";
    EXPECT_EQ(textIn(row("list_front", 1), "txt_player"), "法师甲");
    board(999, {{"谁", 1, "", 100, 1, 1, 0}});
    EXPECT_EQ(p->drawnType(), 107) << "an unknown board is ignored";
}

TEST_F(RankScreenTest, ARowOpensFourActionsAndAnOfflineEntryIsRefused) {
    // Taken before opening and compared as a difference, so lookup errors from elsewhere do not
    // count against this panel.
    const size_t errors = kit::lookupErrorCount();
    ASSERT_TRUE(open());
    // The last but one field is the online flag; 0 makes the equipment view refuse.
    board(100, {{"离线者", 1, "", 100, 1, 0, 0}});
    tapInView(row("list_front", 1));
    EXPECT_TRUE(shownIn("Panel_rank", "box_operate"));
    EXPECT_EQ(textOf("Panel_rank", "txt_name"), "离线者");
    EXPECT_TRUE(Widget::seekWidgetByName(row("list_front", 1), "img_selected")->isVisible());
    step(0.4);
    tap(find("Panel_rank", "btn_checkequip"));
    EXPECT_EQ(notices(), Lines{"玩家不在线，无法查看"});
    EXPECT_FALSE(shownIn("Panel_rank", "box_operate"));
    // The board's action menu has no close button of its own, and needs none.
    EXPECT_EQ(kit::lookupErrorCount(), errors) << (kit::lookupErrors().empty() ? "" : kit::lookupErrors().back());
}

class MailScreenTest : public teamtest::TeamScreensTest {
protected:
    Panel_mail* open() { return openScreen<Panel_mail>("Panel_mail"); }
    // The list given is the whole mailbox, so a mail left out is gone from the panel.
    void box(const std::vector<social::Mail>& mails) {
        deliver(social::mails(mails));
        step(0.05);
    }
    // Also false when there is no manager or no entry 53. The check for true at the end of the
    // claim test shows that the entry does exist.
    bool mailDot() {
        const RedPath* e = RedNodeManager::current() ? RedNodeManager::current()->entry(53) : nullptr;
        return e && e->isOn();
    }
};

TEST_F(MailScreenTest, TheDateIsLocalTime) {
    // In TZ the sign is reversed: UTC-8 lies eight hours east of UTC. Second 0 is therefore 08:00,
    // and 1700000000, which is 22:13 on 14 November in UTC, falls on the next day at 06:13.
    FixedZone zone("UTC-8");
    EXPECT_EQ(Panel_mail::dateText(0), "1970年01月01日   08:00");
    EXPECT_EQ(Panel_mail::dateText(1700000000), "2023年11月15日   06:13");
}

TEST_F(MailScreenTest, AnEmptyBoxAndTheSelectionOverListChanges) {
    Panel_mail* p = open();
    ASSERT_TRUE(p);
    // An empty box still has one row, a button that carries the placeholder text.
    auto* row = dynamic_cast<engine::ui::Button*>(Com_listView::getItemByIndex(find("Panel_mail", "list_action"), 1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getTitleText(), "暂无邮件");
    EXPECT_FALSE(shownIn("Panel_mail", "btn_get"));
    reqs();
    step(0.4);
    tap(find("Panel_mail", "btn_delete"));
    EXPECT_EQ(reqs(), Lines{}) << "nothing to delete";

    // Given oldest first: m3 becomes row 1, is selected at once and is reported as read. The two
    // numbers are the read and the taken flag.
    box({{"m1", "一", 0, 0, {}}, {"m2", "二", 0, 0, {}}, {"m3", "三", 0, 0, {}}});
    EXPECT_EQ(reqs(), Lines{"readMail m3"}) << "the list comes newest first";
    tapInView(Com_listView::getItemByIndex(find("Panel_mail", "list_action"), 3));
    EXPECT_EQ(p->curIndex(), 3);
    EXPECT_EQ(reqs(), Lines{"readMail m1"});
    // Row 3 no longer exists, so the selection moves to row 2. That is m1 again, now that m3 is
    // gone and m2 is row 1.
    box({{"m1", "一", 0, 0, {}}, {"m2", "二", 0, 0, {}}});
    EXPECT_EQ(p->curIndex(), 2) << "the last mail gone: the new last is selected";
    EXPECT_EQ(reqs(), Lines{"readMail m1"}) << "every show reads again";
}

TEST_F(MailScreenTest, ClaimThenDeleteAndTheDotFollowsTheMailbox) {
    ASSERT_TRUE(open());
    // Newest first: "带附件" (items not taken) is shown, the plain unread one still wants attention.
    box({{"plain", "通知", 0, 0, {}}, {"gift", "带附件", 0, 0, {{1001, 2}}}});
    EXPECT_EQ(textOf("Panel_mail", "btn_get"), "领  取");
    EXPECT_TRUE(find("Panel_mail", "btn_get")->getChildByName("__redNode__"));
    reqs();
    step(0.4);
    tap(find("Panel_mail", "btn_get"));
    EXPECT_EQ(reqs(), (Lines{"getMailAward gift", "readMail gift"}));

    // The state after the claim, with both mails read and the items taken. The same button now
    // deletes, and does so without asking, as nothing would be lost.
    box({{"plain", "通知", 1, 0, {}}, {"gift", "带附件", 1, 1, {{1001, 2}}}});
    EXPECT_EQ(textOf("Panel_mail", "btn_get"), "删  除");
    EXPECT_FALSE(find("Panel_mail", "btn_get")->getChildByName("__redNode__"));
    EXPECT_FALSE(mailDot()) << "nothing in the box wants attention";
    reqs();
    step(0.4);
    tap(find("Panel_mail", "btn_get"));
    // Only the first request is compared; what follows the deletion is left open.
    EXPECT_EQ(reqs().front(), "deleteMail 1 gift");

    // Another unread mail keeps the dot on after one is shown.
    box({{"a", "一", 0, 0, {}}, {"b", "二", 0, 0, {}}});
    EXPECT_TRUE(mailDot());
}

TEST_F(MailScreenTest, DeletingAMailWithUntakenItemsAsksFirst) {
    ASSERT_TRUE(open());
    box({{"gift", "带附件", 0, 0, {{1001, 2}}}});
    reqs();
    step(0.4);
    tap(find("Panel_mail", "btn_delete"));
    // Gives the prompt time to open. Until it is confirmed, no request may leave the client.
    step(0.5);
    EXPECT_EQ(reqs(), Lines{}) << "asked, not yet sent";
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    step(0.4);
    tap(find("Panel_prompt", "btn_ok"));
    step(0.5);
    EXPECT_EQ(reqs().front(), "deleteMail 1 gift");
}

}  // namespace
