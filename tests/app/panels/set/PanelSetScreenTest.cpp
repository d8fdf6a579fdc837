// The settings screen in the running client: opened by the server, through the production
// session's panel framework, prompt manager and settings store.
#include "../../screen/ScreenFixture.h"

#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/util/Json.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"

using J = platform::Json;
using screentest::ScreenTest;

namespace {

// Reads the record back from the key-value store instead of the live settings, so a test can tell
// a value held in memory from one that was written. The stored text is base64 over an encoded
// record; if either decoding step fails, the result is an empty J.
J storedSettings() {
    auto text = platform::base64Decode(platform::userDefault().getString(std::string(UserConfig::kDeviceKey)));
    return text ? util::decode(*text).value_or(J()) : J();
}

// Follows one setting through three places: the label, the live settings and the store. 45 plus
// one step of 5 gives 50 in the first two at once, and in the store after the close.
TEST_F(ScreenTest, SettingsOpenedByAServerPushStepTheirValuesAndStoreThemOnClose) {
    setSetting("AutoDrugHp", 45);
    push("openPanel", {{"name", "Panel_set"}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_set"));
    EXPECT_TRUE(shown("scroll_fuzhu"));
    EXPECT_FALSE(shown("scroll_youhua"));
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_FALSE(highlighted("tab_2"));
    EXPECT_EQ(text("txt_drug"), "45%");

    tap("btn_hpadd");
    EXPECT_EQ(text("txt_drug"), "50%");
    EXPECT_EQ(settings().getConf("AutoDrugHp"), J(50));
    step(0.5);
    tap("tab_2");
    EXPECT_TRUE(shown("scroll_youhua"));
    EXPECT_FALSE(shown("scroll_fuzhu"));
    EXPECT_TRUE(highlighted("tab_2"));
    EXPECT_FALSE(highlighted("tab_1"));

    // getConf already gives 50 here, so finding 50 in the store as well would mean the tap itself
    // had written it.
    EXPECT_NE(storedSettings().value("AutoDrugHp", -1), 50) << "nothing written while open";
    push("closePanel", {{"name", "Panel_set"}});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_set"));
    EXPECT_FALSE(shown("txt_drug"));
    EXPECT_EQ(storedSettings().value("AutoDrugHp", -1), 50);
}

// The message box opens over the settings screen, so cancelling must close the box and leave the
// screen below it open.
TEST_F(ScreenTest, ReloginAsksInTheMessageBoxAndCancelKeepsTheScreen) {
    push("openPanel", {{"name", "Panel_set"}});
    step(0.5);
    tap("btn_fhdl");
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    EXPECT_NE(text("rich_msg").find("是否重新登录游戏？"), std::string::npos) << text("rich_msg");
    tap("btn_cancel");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_set"));
    EXPECT_EQ(app().session().reloadCount(), 1) << "no return to login";
}

// A server question answered in the message box reaches the script it names; that script's
// answer (a test server script area) comes back as a push the client acts on.
TEST_F(ScreenTest, AServerAlertAnswerReachesItsScriptAndItsReplyOpensTheSettings) {
    // The handler is registered under the text "7", while the alert carries actionid as the number
    // 7. The two must match for the OK answer to find this handler.
    scripts().add("npc.test.onPanelData", "7", [](const testserver::script::Request& r) {
        r.push("openPanel", {{"name", "Panel_set"}});
    });
    push("alert", {{"msg", "打开设置？"}, {"path", "npc.test.onPanelData"}, {"actionid", 7}, {"cancelid", 8},
                   {"param", "p1"}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    // Drops the requests made so far, so that the single one expected below can only come from the
    // tap.
    clearScriptRequests();
    tap("btn_ok");
    ASSERT_EQ(scriptRequests().size(), 1u);
    EXPECT_EQ(scriptRequests()[0].entry, "npc.test.onPanelData");
    EXPECT_EQ(scriptRequests()[0].data.value("actionid", 0), 7);
    EXPECT_EQ(scriptRequests()[0].data.value("param", std::string()), "p1");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_set"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
}

}  // namespace
