// The death dialog in the running client: opened by the server, filled by "reliveopen", revived
// by its buttons or by the end of its countdown.
#include "../../screen/ScreenFixture.h"

#include "app/manager/LayerManager.h"
#include "app/panels/world/Panel_relive.h"

using J = platform::Json;
using screentest::ScreenTest;

namespace {

// Opens the death dialog and fills it in a second step, as the server does, then follows each way
// out of it to the revive request sent. The helper open() must come first, because the buttons and
// texts depend on the data it pushes. Each request is reduced to its action id, so a test can
// compare the whole list and notice a request sent twice.
struct ReliveTest : ScreenTest {
    void open(const J& extend) {
        push("openPanel", {{"name", "Panel_relive"}});
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_relive"));
        push("Panel_relive", {{"cmd", "reliveopen"}, {"extend", extend}});
        frame();
    }
    std::vector<std::string> reviveRequests() const {
        std::vector<std::string> out;
        for (const auto& r : scriptRequests())
            if (r.entry == Panel_relive::kScript) out.push_back(r.data.value("actionid", std::string()));
        return out;
    }
};

TEST_F(ReliveTest, FreeRevivalsShowTheirCountAndReviveInPlace) {
    open({{"freeTimes", 2}, {"needVcoin", 200}, {"enemy", "鹿王123"}, {"vip", 1}});
    EXPECT_EQ(text("txt_name"), "鹿王");
    EXPECT_EQ(text("txt_a"), "剩余");
    EXPECT_EQ(text("txt_time"), "2");
    EXPECT_EQ(text("txt_b"), "次");
    EXPECT_FALSE(shown("txt_vip_free"));
    // The row follows the name's width.
    EXPECT_GT(find("txt_2")->getPositionX(), find("txt_name")->getPositionX());
    tap("btn_local");
    step(0.5);
    EXPECT_EQ(reviveRequests(), std::vector<std::string>{"relivelocal"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_relive"));
}

TEST_F(ReliveTest, LocalRevivalWithoutFreeTimesOrIngotsIsRefused) {
    // The third amount is the one spent here: 150 is less than the 200 needed, so the tap sends
    // nothing and the dialog stays for another try.
    setMoney(0, 0, 150, 0);
    open({{"freeTimes", 0}, {"needVcoin", 200}, {"enemy", "狼"}, {"vip", 0}});
    EXPECT_EQ(text("txt_a"), "消耗");
    EXPECT_EQ(text("txt_time"), "200");
    EXPECT_EQ(text("txt_b"), "元宝");
    EXPECT_TRUE(shown("txt_vip_free"));
    tap("btn_local");
    step(0.5);
    EXPECT_TRUE(reviveRequests().empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_relive"));
    // Enough ingots: revived in place.
    setMoney(0, 0, 200, 0);
    tap("btn_local");
    step(0.5);
    EXPECT_EQ(reviveRequests(), std::vector<std::string>{"relivelocal"});
}

TEST_F(ReliveTest, CountdownRevivesAtHomeWhenItRunsOut) {
    open({{"freeTimes", 0}, {"needVcoin", 200}, {"enemy", "狼"}});
    EXPECT_EQ(text("txt_countdown"), "20秒");
    // The extra 0.05 s carries the clock just past the fifth second, so that 20 has become 15.
    step(5.05);
    EXPECT_EQ(text("txt_countdown"), "15秒");
    EXPECT_TRUE(reviveRequests().empty());
    // About 20.05 s in all, just past the end of the countdown.
    step(15);
    EXPECT_EQ(reviveRequests(), std::vector<std::string>{"reliveback"});
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_relive"));
    // Shows that the countdown does not fire again after the dialog has closed.
    step(5);
    EXPECT_EQ(reviveRequests().size(), 1u);
}

TEST_F(ReliveTest, BackButtonRevivesAtHomeOnce) {
    // The other fields are left out, so the dialog has to open without them.
    open({{"freeTimes", 1}});
    tap("btn_back");
    // Longer than the whole 20 s countdown, which would add a second request if the button had not
    // ended it.
    step(25);
    EXPECT_EQ(reviveRequests(), std::vector<std::string>{"reliveback"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_relive"));
}

TEST(ReliveRules, EnemyNameLosesItsDigits) {
    // Digits are dropped wherever they stand, not only at the end.
    EXPECT_EQ(Panel_relive::shownEnemy("a1b22c333"), "abc");
    EXPECT_EQ(Panel_relive::shownEnemy("虎卫9号"), "虎卫号");
    EXPECT_EQ(Panel_relive::shownEnemy(""), "");
}

}  // namespace
