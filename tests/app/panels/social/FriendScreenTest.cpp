// The friends screen in the running client: the three relation tabs following the store, adding
// by name, and the auto-accept switch.
#include "SocialFixture.h"

#include <set>

#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/panels/social/Panel_friend.h"
#include "engine/ui/CheckBox.h"

namespace {

using platform::Json;
using socialtest::Lines;

// Relation changes go in as server messages, so each test covers the store, its event and the
// lists together. names() reads the panel's lists, while text() and shown() look at the widgets
// drawn from them, and the tests use both sides.
class FriendScreenTest : public socialtest::SocialTest {
protected:
    // Gives null if the panel did not open, so callers assert on it first.
    Panel_friend* open() {
        panels().open("Panel_friend");
        step(0.5);
        return dynamic_cast<Panel_friend*>(panels().getPanelByName("Panel_friend"));
    }
    // Keeps the panel's order. A test that expects several names compares them as a set, so that
    // it does not depend on that order.
    Lines names(const Panel_friend& p, int tab) {
        Lines out;
        for (const auto& f : p.list(tab)) out.push_back(f.name);
        return out;
    }
    // A relation change as the server confirms it (raises EVENT_FRIEND_FRESH).
    void relation(const std::string& name, int title, int online = 1) {
        deliver(testserver::social::friendChange(name, title, online));
        step(0.05);  // the list draws its tail a moment later
    }
};

TEST_F(FriendScreenTest, RelationsMoveBetweenTabsOnEveryFresh) {
    // The number decides the tab: 100 is listed on tab 1, 50 on tab 2 and 20 on tab 3. Here 7
    // belongs to none of them.
    relation("甲", 100);
    relation("乙", 50);
    relation("丁", 7);
    // relation() carries no job, so it is written into the store, and before the panel opens so
    // that the first drawing shows it.
    net().state().mFriends["甲"].job = 101;
    Panel_friend* p = open();
    ASSERT_TRUE(p);
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_EQ(names(*p, 1), Lines{"甲"});
    EXPECT_EQ(names(*p, 2), Lines{"乙"});
    EXPECT_EQ(text("txt_name"), "甲");
    EXPECT_EQ(text("txt_guild"), "--") << "no guild";
    EXPECT_EQ(text("txt_job"), "法师");
    for (int tab : {1, 2, 3})
        for (const auto& f : p->list(tab)) EXPECT_NE(f.name, "丁") << "a code of no tab is in no list";
    // The same name with another number moves the entry: it must leave tab 1 as well as appear on
    // tab 2.
    relation("甲", 50);
    EXPECT_EQ(names(*p, 1), Lines{});
    const Lines rivals = names(*p, 2);
    EXPECT_EQ(std::set<std::string>(rivals.begin(), rivals.end()), (std::set<std::string>{"甲", "乙"}));
    EXPECT_FALSE(shown("txt_name")) << "an empty list shows no rows";
    relation("丙", 20);
    p->selectTab(3);
    EXPECT_EQ(names(*p, 3), Lines{"丙"});
    EXPECT_EQ(text("txt_name"), "丙");
    // A relation the server removes leaves its list.
    relation("丙", -1);
    EXPECT_EQ(names(*p, 3), Lines{});
    EXPECT_FALSE(shown("txt_name"));
}

TEST_F(FriendScreenTest, AddByNameRules) {
    relation("甲", 100);
    relation("乙", 50);
    ASSERT_TRUE(open());
    struct Case {
        std::string typed;
        Lines sent, notices;
    };
    // Only an empty name and a name already held at 100 are refused. 乙 is held at 50 and can still
    // be asked to be a friend.
    const Case cases[] = {
        {"", {}, {"玩家姓名不能为空"}},
        {"甲", {}, {"该玩家已经是您的好友"}},
        {"乙", {"FriendChange 乙 100"}, {}},
        {"我自己", {"FriendChange 我自己 100"}, {}},
        {"新人", {"FriendChange 新人 100"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        sent();
        notices();
        type("Panel_friend", c.typed);
        step(0.4);
        // Looked up inside the bottom box, so a widget of the same name elsewhere in the panel
        // cannot be tapped by mistake.
        tap(engine::ui::Widget::seekWidgetByName(find("Panel_friend", "box_bottom"), "btn_addfriend"));
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(notices(), c.notices);
    }
}

TEST_F(FriendScreenTest, TheRowMenuRefusesAnOfflinePlayersEquipmentAndTheSwitchIsKept) {
    // The last argument marks him offline, which is what the equipment entry refuses below.
    relation("甲", 100, 0);
    ASSERT_TRUE(open());
    tap(find("Panel_friend", "txt_name"));
    EXPECT_TRUE(shown("box_operate"));
    EXPECT_EQ(text("txt_friendname"), "甲");
    step(0.4);
    tap(find("Panel_friend", "btn_checkequip"));
    EXPECT_EQ(notices(), Lines{"玩家不在线，无法查看"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_other_avatar"));

    auto* agree = dynamic_cast<engine::ui::CheckBox*>(find("Panel_friend", "cbx_agree"));
    ASSERT_TRUE(agree);
    EXPECT_TRUE(agree->isSelected()) << "accepting is the default";
    tap(agree);
    EXPECT_EQ(settings().getConf("autoAgreeFriend"), Json(0));
    panels().close("Panel_friend");
    step(1);
    ASSERT_TRUE(open());
    // The box is looked up again because the earlier pointer belongs to the panel that was closed.
    agree = dynamic_cast<engine::ui::CheckBox*>(find("Panel_friend", "cbx_agree"));
    ASSERT_TRUE(agree);
    EXPECT_FALSE(agree->isSelected()) << "unticked stays unticked over a reopen";
}

TEST_F(FriendScreenTest, TheStoredAcceptSwitchReadsAsAWholeNumber) {
    struct Case {
        Json stored;
        bool ticked;
    };
    // 1.5 loses its fraction and counts as 1. 4294967297 is 2^32 + 1, which would turn into 1 if
    // cut to 32 bits, so it must read as unticked. 1e300 and -1e300 lie outside every integer
    // type, where a plain C++ conversion is undefined, and 2^63 is one more than a signed 64-bit
    // number holds.
    const Case cases[] = {
        {1, true}, {1.5, true}, {0, false}, {4294967297LL, false}, {1e300, false}, {-1e300, false}, {Json(uint64_t{1} << 63), false},
    };
    for (const Case& c : cases) {
        settings().setConf("autoAgreeFriend", c.stored);
        ASSERT_TRUE(open());
        auto* agree = dynamic_cast<engine::ui::CheckBox*>(find("Panel_friend", "cbx_agree"));
        ASSERT_TRUE(agree);
        EXPECT_EQ(agree->isSelected(), c.ticked) << c.stored;
        // The panel is closed after each row so that the next one opens it afresh with its own
        // stored value.
        panels().close("Panel_friend");
        step(1);
    }
}

}  // namespace
