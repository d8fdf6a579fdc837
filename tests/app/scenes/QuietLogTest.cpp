// Ten minutes of local play, headless under the stepped clock: the test server's log says each
// thing once, and the client finds the sprite sheets it loads at start.
#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include <map>
#include <string>

#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "platform/Log.h"

namespace {

using localplay::LocalPlay;

TEST_F(LocalPlay, TenMinutesOfPlayLogNoLineTwice) {
    platform::LogCapture log;
    game::vars().mAccount = "quiet";
    app->run();
    ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
        << app->currentSceneName();
    MainRole* role = MainRole::current();
    ASSERT_NE(role, nullptr);
    role->startAutoFight();
    play_until([] { return false; }, 10 * 60 * 1000);
    EXPECT_GT(net().state().mCharacter.mCurExperience.value_or(0) + net().state().mCharacter.mLevel.value_or(0), 1)
        << "the role fought";

    std::map<std::string, int> said;
    for (const std::string& line : log.lines())
        if (line.starts_with("testserver:")) ++said[line];
    for (const auto& [line, times] : said) EXPECT_EQ(times, 1) << line;
    EXPECT_LE(log.lines().size(), 200u) << "a quiet log";
    for (const char* sheet : {"images/ui_main.json", "images/ui_emoj.json"})
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(std::string(sheet) + " not found"), std::string::npos) << line;
}

}  // namespace
