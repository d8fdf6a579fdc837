// The red dots in the running client: the panel framework's manager asks the server's script and
// takes its pushes through the real network client.
#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/RedNodeManager.h"
#include "app/screen/ScreenFixture.h"

namespace {

using J = platform::Json;

class RedDotScreen : public screentest::ScreenTest {
protected:
    // The screens' way in: the live session's panel framework.
    services::RedDots* service() {
        auto* fw = Session::current() ? Session::current()->layerManager() : nullptr;
        return fw ? fw->redDotService() : nullptr;
    }
    RedNodeManager& red() { return FrameworkModule::current()->redDots(); }
};

TEST_F(RedDotScreen, CheckRedGoesToTheServerAndItsAnswerSwitchesTheNumbers) {
    ASSERT_NE(service(), nullptr);
    ASSERT_EQ(service(), RedNodeManager::current());
    service()->requestCheck("Panel_lottery", 1);
    ASSERT_FALSE(scriptRequests().empty());
    EXPECT_EQ(scriptRequests().back().entry, "RedNodeManager");
    EXPECT_EQ(scriptRequests().back().data, (J{{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", 1}}));
    step(0.1);
    EXPECT_EQ(red().entry(16)->visibleList, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(red().entry(16)->_isOneTime);

    // The server's own pushes: persistent and one-time numbers.
    push("RedNodeManager", {{"cmd", "oneTimeRed"}, {"data", J::array({{{"index", 55}, {"vis", true}}})}});
    EXPECT_TRUE(red().entry(55)->visible);
    EXPECT_TRUE(red().entry(55)->_isOneTime);
    push("RedNodeManager", {{"cmd", "redData"}, {"data", J::array({{{"index", 55}, {"vis", false}}})}});
    EXPECT_TRUE(red().entry(55)->visible);  // a persistent off leaves the one-time dot
}

}  // namespace
