// Local play of the accounts of each stage: every button of the main screen opens its screen the
// way a finger reaches it, as far as the function gate lets the account's role.
#include <gtest/gtest.h>

#include "ReachFixture.h"

#include <set>
#include <string>
#include <vector>

#include "app/manager/FunManager.h"
#include "testserver/script/funopen.h"

namespace {

using reach::kButtons;
using reach::Reach;

TEST_F(Reach, AnAccountWithEveryFunctionOpenOpensEveryScreenOfTheMainScreensButtons) {
    enterAs("master");
    if (HasFatalFailure()) return;
    EXPECT_EQ(net().state().mCharacter.mLevel.value_or(0), 80);
    const auto [opened, refused] = walk();
    EXPECT_TRUE(refused.empty()) << "refused or never opened: " << testing::PrintToString(refused);
    EXPECT_EQ(opened.size(), std::size(kButtons));
}

TEST_F(Reach, AMiddleAccountOpensWhatItsLevelOpensAndTheGateRefusesTheRest) {
    enterAs("looker");
    if (HasFatalFailure()) return;
    EXPECT_EQ(net().state().mCharacter.mLevel.value_or(0), 10);
    const auto [opened, refused] = walk();
    // Level 10: the guild (8) and synthesis (9) open; the magic weapon (12) and the war god (15) do not.
    for (const char* s : {"Panel_guild", "Panel_hecheng", "Panel_group", "Panel_rank", "Panel_boss", "Panel_role"})
        EXPECT_TRUE(opened.count(s)) << s;
    EXPECT_EQ(refused, (std::set<std::string>{"Panel_fabao", "Panel_hero"}));
}

// Every function of the client's gate table has a row in the test server's: none stays closed for
// want of one.
TEST(ReachGate, TheTestServersGateTableHasARowForEveryGatedFunction) {
    const std::vector<std::string> server = testserver::script::gatedFunctions();
    const std::set<std::string> rows(server.begin(), server.end());
    for (const auto& [key, entry] : FunManager::startFuncData()) EXPECT_TRUE(rows.count(key)) << key;
}

}  // namespace
