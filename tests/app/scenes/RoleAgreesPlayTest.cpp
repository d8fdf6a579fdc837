// Local play: the role's level, power and attributes read the same on the role sheet, the level
// board and the team window, after a level-up and after putting on equipment; the demo pages that
// show the role (the activity ranking, the timed tasks, the VIP progress) read its record too.
#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include <string>

#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "native/GameDefs.h"
#include "testserver/Bag.h"
#include "testserver/world/PlayWorld.h"

namespace {

using localplay::LocalPlay;
using engine::ui::Widget;

// What one screen shows of the role.
struct Shown {
    int level = 0;
    int power = 0;
    std::string attack;  // the warrior's attack as "low-high"
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Shown& s) {
    return o << "level " << s.level << ", power " << s.power << ", attack " << s.attack;
}

struct RoleAgrees : LocalPlay {
    int kills = 0;

    Widget* inPanel(const std::string& panel, const std::string& name) {
        auto* root = dynamic_cast<Widget*>(LayerManager::current()->getWidgetByName(panel));
        return root ? Widget::seekWidgetByName(root, name) : nullptr;
    }
    static std::string text(Widget* w) {
        auto* t = dynamic_cast<engine::ui::Text*>(w);
        return t ? t->getString() : "<none>";
    }
    // The role page of the role sheet (Panel_avatar in Panel_role): the power figure and the attack
    // row, the level of the role.
    Shown sheet() {
        LayerManager& lm = *LayerManager::current();
        lm.open("Panel_role");
        play_until([&] { return inPanel("Panel_avatar", "atlas_fight") != nullptr; }, 2000);
        play_until([] { return false; }, 300);
        Shown s;
        s.level = int(me()->attr(native::net_level));
        const std::string fight = text(inPanel("Panel_avatar", "atlas_fight"));
        s.power = fight.empty() || fight == "<none>" ? -1 : std::stoi(fight);
        if (auto* list = dynamic_cast<engine::ui::ListView*>(inPanel("Panel_avatar", "list_baseAttr")))
            for (size_t i = 0; i < list->getItemCount(); ++i) {
                Widget* row = list->getItem(i);
                if (text(Widget::seekWidgetByName(row, "txt_name")) == "物理攻击:")
                    s.attack = text(Widget::seekWidgetByName(row, "txt_value"));
            }
        lm.close("Panel_role", true);
        play_until([] { return false; }, 200);
        return s;
    }
    // The own row of the level board (power: the own row of the job's power board).
    Shown boards() {
        net().state().mChartData.erase(100);
        net().state().mChartData.erase(106);
        net().GetChartInfo(100, 0);
        net().GetChartInfo(106, 0);
        play_until([&] { return net().state().mChartData.count(100) && net().state().mChartData.count(106); }, 2000);
        Shown s;
        for (const auto& r : net().state().mChartData[100].rows)
            if (r.name == me()->name()) s.level = r.lv;
        for (const auto& r : net().state().mChartData[106].rows)
            if (r.name == me()->name()) s.power = r.param;
        s.attack = sheet().attack;  // the boards show no attack
        return s;
    }
    // The own row of the team window, made afresh.
    Shown team() {
        net().LeaveGroup();
        play_until([&] { return net().state().mGroupMembers.empty(); }, 2000);
        net().CreateGroup(0);
        play_until([&] { return !net().state().mGroupMembers.empty(); }, 2000);
        Shown s;
        for (const auto& m : net().state().mGroupMembers)
            if (m.name == me()->name()) s.level = m.level, s.power = m.power;
        s.attack = sheet().attack;
        return s;
    }
    // The server's record of the role.
    // Signs in with the account of every function open and plays until the role stands in the world.
    void enterAsMaster() {
        game::vars().mAccount = "master";
        app->run();
        ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
            << app->currentSceneName();
    }
    testserver::RoleView record() { return *testserver::playWorldOf(play).live->roleView(me()->id()); }
    void expectAgreement(const char* when) {
        SCOPED_TRACE(when);
        const testserver::RoleView r = record();
        const Shown want{r.level, r.power,
                         std::to_string(r.attrs[testserver::attr::kDC]) + "-" + std::to_string(r.attrs[testserver::attr::kMaxDC])};
        EXPECT_EQ(sheet(), want) << "role sheet";
        EXPECT_EQ(boards(), want) << "boards";
        EXPECT_EQ(team(), want) << "team window";
    }
};

TEST_F(RoleAgrees, LevelPowerAndAttributesAgreeAcrossTheSheetTheBoardsAndTheTeamAfterALevelUpAndNewEquipment) {
    game::vars().mAccount = "agree";
    testserver::playWorldOf(play).live->onKilled = [this](uint32_t, const testserver::World::Actor&) { ++kills; };
    app->run();
    ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
        << app->currentSceneName();
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.attrs && net().state().mCharacter.attrs->mFightPoint > 0; }, 3000));
    // The demo bag's worn sword and armour count: the sheet is not "0-0".
    const testserver::RoleView start = record();
    EXPECT_EQ(start.level, 1);
    EXPECT_EQ(start.attrs[testserver::attr::kDC], 14 + 6 + 10) << "the job's attack, the iron sword's, the magic weapon's";
    EXPECT_EQ(start.attrs[testserver::attr::kMaxAC], 0 + 8 + 9) << "the armour's and the magic weapon's defence";
    expectAgreement("at entry");

    // A level-up: fight until the level changes.
    MainRole::current()->startAutoFight();
    ASSERT_TRUE(play_until([&] { return record().level >= 2; }, 60000));
    MainRole::current()->stopAutoFight();
    play_until([&] { return !avatar()->autoMoving(); }, 3000);
    const testserver::RoleView grown = record();
    EXPECT_GT(grown.power, start.power);
    EXPECT_EQ(grown.attrs[testserver::attr::kDC], start.attrs[testserver::attr::kDC] + 3 * (grown.level - 1));
    expectAgreement("after a level-up");

    // Putting on the bronze sword of the bag (position 0) for the iron one.
    net().BagUseItem(0, 20011, 1);
    ASSERT_TRUE(play_until([&] { return record().attrs[testserver::attr::kDC] == grown.attrs[testserver::attr::kDC] + 4; },
                           2000));
    EXPECT_EQ(record().attrs[testserver::attr::kMaxDC], grown.attrs[testserver::attr::kMaxDC] + 8);
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.attrs->mDC == record().attrs[testserver::attr::kDC]; }, 2000));
    expectAgreement("after putting on the bronze sword");
    EXPECT_GT(kills, 0);
}

}  // namespace

namespace {

// The rebirth page trades a level and raises the rebirth of the role's own record: the level
// message, the boards and the page itself then show the new level and rebirth.
TEST_F(RoleAgrees, TheRebirthPagesLevelExchangeAndRebirthChangeTheRolesRecord) {
    enterAsMaster();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.zsLv.value_or(0) == 1; }, 3000));
    EXPECT_EQ(net().state().mCharacter.mLevel.value_or(0), 80);
    net().PushLuaTable("newgui.PanelReborn.onPanelData", R"({"cmd":"duihuanByLv"})");
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.mLevel.value_or(0) == 79; }, 2000));
    net().PushLuaTable("newgui.PanelReborn.onPanelData", R"({"cmd":"reborn"})");
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.zsLv.value_or(0) == 2; }, 2000));
    const testserver::RoleView r = record();
    EXPECT_EQ(r.level, 79);
    EXPECT_EQ(r.rebirth, 2);
    EXPECT_EQ(boards().level, 79);
    EXPECT_EQ(net().state().mChartData[100].rows.front().zslv, 2) << "the only role of rebirth 2 heads the level board";
}

// The rebirth page's own state (its rebirth experience, the level exchanges of the day) is the
// role's: a return to role selection and a new connection of the same account find it as it was.
TEST_F(RoleAgrees, TheRebirthPagesStateStaysWithTheRoleAcrossAReconnect) {
    enterAsMaster();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.mLevel.value_or(0) == 80; }, 3000));
    const int sessionBefore = server.session()->number();
    const auto exchange = [&](int expectLevel) {
        net().PushLuaTable("newgui.PanelReborn.onPanelData", R"({"cmd":"duihuanByLv"})");
        return play_until([&] { return net().state().mCharacter.mLevel.value_or(0) == expectLevel; }, 2000);
    };
    // Two of the day's five exchanges on the first connection.
    ASSERT_TRUE(exchange(79));
    ASSERT_TRUE(exchange(78));

    // Back to role selection: a new network client and a new connection enter the same role.
    NetClient* before = &net();
    game::ExitToReSelect();
    ASSERT_TRUE(play_until([&] {
        return &net() != before && app->currentSceneName() == "MainScene" && me() && avatar() &&
               server.session()->number() != sessionBefore;
    }, 20000)) << app->currentSceneName();
    ASSERT_TRUE(play_until([&] { return net().state().mCharacter.mLevel.value_or(0) == 78; }, 3000));
    // Three exchanges are left of the day, whatever the connection's number.
    ASSERT_TRUE(exchange(77));
    ASSERT_TRUE(exchange(76));
    ASSERT_TRUE(exchange(75));
    net().PushLuaTable("newgui.PanelReborn.onPanelData", R"({"cmd":"duihuanByLv"})");
    play_until([] { return false; }, 1000);
    EXPECT_EQ(net().state().mCharacter.mLevel.value_or(0), 75) << "the sixth exchange of the day is refused";
    EXPECT_EQ(record().level, 75);
}

}  // namespace
