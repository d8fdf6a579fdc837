/*
 * Feeds scripted text messages to a PlatformManager and checks the callbacks it runs, the fields
 * it stores and the calls it makes back to the platform. A message is a name followed by fields
 * split at "|"; push puts it on the bridge, deliver hands it to the manager, and the tests call
 * init before they deliver anything. The test channel number IS_DEBUG_PLATFORM lives in shared
 * config that onInit can overwrite, so the tests that change it reload config when they are done.
 */
#include <gtest/gtest.h>

#include "app/core/config.h"
#include "app/manager/PlatformManager.h"
#include "app/game/game.h"
#include "platform/Log.h"

namespace {

// Notes callback names in the order they run, so one comparison checks which callbacks ran, how
// often and in what order.
struct Recorder {
    std::vector<std::string> calls;
    // The callback keeps a pointer to this recorder and the name pointer itself, so the recorder
    // must stay in place while messages can arrive, and the name should be a literal.
    PlatformManager::Callback cb(const char* name) {
        return [this, name] { calls.emplace_back(name); };
    }
};

TEST(PlatformManager, MessagesCallTheirCallbacks) {
    config::load();
    auto bridge = std::make_shared<platform::ScriptedBridge>();
    PlatformManager pm(bridge);
    Recorder r;
    pm.setSDKInitCallBack(r.cb("init"));
    pm.setTestLoginCallBack(r.cb("testLogin"));
    pm.setSDKLoginCallBack(r.cb("login"));
    pm.setSDKLoginOutCallBack(r.cb("logout"));
    pm.setSDKEnterWaitingScene(r.cb("waiting"));
    pm.setSDKSessionInvalid(r.cb("invalid"));
    pm.init();
    struct Case {
        const char* message;
        std::vector<std::string> calls;
    };
    // The eleventh onInit field is the test channel: with 0 just the init callback runs, with 1
    // the test login callback follows it. onRelogin ends in the same callback as onLogout, and an
    // empty message runs none.
    for (const Case& c : {Case{"onInit|a|b|c|d|e|f|g|h|i|j|0", {"init"}},
                          Case{"onInit|a|b|c|d|e|f|g|h|i|j|1", {"init", "testLogin"}},
                          Case{"onLogin|acc|tok", {"login"}},
                          Case{"onLogout", {"logout"}},
                          Case{"onRelogin", {"logout"}},
                          Case{"onEnterWaiting", {"waiting"}},
                          Case{"onSessionInvalid", {"invalid"}},
                          Case{"", {}}}) {
        r.calls.clear();
        bridge->push(c.message);
        bridge->deliver();
        EXPECT_EQ(r.calls, c.calls) << c.message;
    }
    EXPECT_EQ(pm.getAccount(), "acc");
    EXPECT_EQ(pm.getToken(), "tok");
    // From init to the last message the manager made a single call to the platform, so at most one
    // of the two logout messages asks the platform to log out.
    EXPECT_EQ(bridge->funcs(), (std::vector<std::string>{"logout"}));
    // The second onInit stored test channel 1 in the shared config; reloading keeps it from the
    // tests that follow.
    config::load();
}

TEST(PlatformManager, ABadTestChannelFieldKeepsTheNumber) {
    config::load();
    // A start value other than the loaded 0 tells "left alone" apart from "reset to 0".
    config::vars().IS_DEBUG_PLATFORM = 3;
    auto bridge = std::make_shared<platform::ScriptedBridge>();
    PlatformManager pm(bridge);
    pm.init();
    platform::LogCapture log;
    // The last field must be refused as a whole: x1 may be read neither as 1 nor as 0.
    bridge->push("onInit|a|b|c|d|e|f|g|h|i|j|x1");
    bridge->deliver();
    EXPECT_EQ(config::vars().IS_DEBUG_PLATFORM, 3);
    EXPECT_TRUE(log.contains("is not a number"));
    // A short onInit leaves it alone too.
    bridge->push("onInit|a");
    bridge->deliver();
    EXPECT_EQ(config::vars().IS_DEBUG_PLATFORM, 3);
    config::load();
}

TEST(PlatformManager, LeavesTheBridgeWithoutAListenerWhenGone) {
    auto bridge = std::make_shared<platform::ScriptedBridge>();
    int logins = 0;
    {
        // The inner block ends the manager's life while the test still holds the bridge, so the
        // message below meets a bridge that has outlived its listener.
        PlatformManager pm(bridge);
        pm.setSDKLoginCallBack([&] { ++logins; });
        pm.init();
    }
    bridge->push("onLogin|a|b");
    bridge->deliver();  // must not reach the destroyed manager
    EXPECT_EQ(logins, 0);
}

}  // namespace

namespace {

// Gives a test an initialised manager on a bridge of its own, with config loaded at both ends of
// its life.
struct Bridge {
    std::shared_ptr<platform::ScriptedBridge> bridge = std::make_shared<platform::ScriptedBridge>();
    // Built from the member above, so the two declarations must keep this order: members are
    // initialised in the order they are declared.
    PlatformManager pm{bridge};
    Bridge() {
        config::load();
        pm.init();
    }
    ~Bridge() { config::load(); }
    // Delivers at once, so a test can check the outcome in its next statement.
    void send(const std::string& message) {
        bridge->push(message);
        bridge->deliver();
    }
};

}  // namespace

TEST(PlatformManager, InitStoresTheFieldsItCarries) {
    Bridge b;
    // These are the answers before an onInit has arrived; the first message then replaces both.
    EXPECT_EQ(b.pm.getPlatformId(), 888);
    EXPECT_EQ(b.pm.getSku(), "WPQ");
    // Carries three of the eleven fields. Missing texts read as empty, and the test channel keeps
    // its loaded 0.
    b.send("onInit|android|105|SKU9");
    EXPECT_EQ(b.pm.getPlatform(), "android");
    EXPECT_EQ(b.pm.getPlatformId(), 105);
    EXPECT_EQ(b.pm.getSku(), "SKU9");
    EXPECT_EQ(b.pm.getDeviceId(), "");
    EXPECT_EQ(b.pm.getCenterUrl(), "");
    EXPECT_EQ(config::vars().IS_DEBUG_PLATFORM, 0);
    b.send("onInit|ios|x|s|iOS|maker|dev|pad|http://centre|2.1|21|2");
    EXPECT_EQ(b.pm.getPlatformId(), 105);  // not a number: absent
    EXPECT_EQ(b.pm.getDeviceOs(), "iOS");
    EXPECT_EQ(b.pm.getDeviceVender(), "maker");
    EXPECT_EQ(b.pm.getDeviceId(), "dev");
    EXPECT_EQ(b.pm.getDeviceType(), "pad");
    EXPECT_EQ(b.pm.getCenterUrl(), "http://centre");
    EXPECT_EQ(b.pm.getVersionName(), "2.1");
    EXPECT_EQ(b.pm.getVersionCode(), "21");
    EXPECT_EQ(config::vars().IS_DEBUG_PLATFORM, 2);
    // A login without a token still stores the account.
    b.send("onLogin|only");
    EXPECT_EQ(b.pm.getAccount(), "only");
    EXPECT_EQ(b.pm.getToken(), "");
}

TEST(PlatformManager, VoiceMessagesStandOnTheirOwn) {
    Bridge b;
    std::vector<std::string> heard;
    // The callback takes the text before the address, while the message carries the address first.
    b.pm.setKwSDKStopAudioRecordCallback([&](const std::string& text, const std::string& url, int64_t ms, int ch) {
        heard.push_back(text + "," + url + "," + std::to_string(ms) + "," + std::to_string(ch));
    });
    struct Case {
        const char* message;
        const char* heard;
    };
    // The address is the first field and the last two are the milliseconds and the channel; what
    // lies between is the text. So 甲|乙||丙|800|1 gives the text 甲|乙||丙, then 800 and 1.
    // Milliseconds that are missing or not a number become 0, and such a channel becomes 2.
    for (const Case& c : {
             Case{"onSendKwVoice|http://v/1|你好|1500|3", "你好,http://v/1,1500,3"},
             // A "|" in the words stays in the words.
             Case{"onSendKwVoice|http://v/2|甲|乙||丙|800|1", "甲|乙||丙,http://v/2,800,1"},
             // Missing fields are empty, never the previous message's.
             Case{"onSendKwVoice|http://v/3", ",http://v/3,0,2"},
             Case{"onSendKwVoice|http://v/4|只有字", "只有字,http://v/4,0,2"},
             Case{"onSendKwVoice|http://v/5|字|x|y", "字,http://v/5,0,2"},
         }) {
        heard.clear();
        b.send(c.message);
        ASSERT_EQ(heard.size(), 1u) << c.message;
        EXPECT_EQ(heard[0], c.heard) << c.message;
    }
    EXPECT_EQ(b.pm.lastVoice().url, "http://v/5");
}

TEST(PlatformManager, FinishPlayShowsOnlyARealFailure) {
    Bridge b;
    std::vector<std::string> shown;
    int next = 0, finished = 0;
    b.pm.setMessageBox([&](const std::string& t) { shown.push_back(t); });
    b.pm.setKwSDKNotifyPlayNextVoice([&] { ++next; });
    b.pm.setKwSDKFinishPlayAudioRecordCallback([&] { ++finished; });
    // Code 0 shows nothing even with a text, and code 5 shows nothing without one; the box needs
    // both. The other two callbacks run for all three messages, so a failed clip does not hold up
    // the next one.
    b.send("onFinishPlay|0|ok");
    b.send("onFinishPlay|5|");
    b.send("onFinishPlay|5|网络|断开");
    EXPECT_EQ(shown, std::vector<std::string>{"语音播放失败,网络|断开"});
    EXPECT_EQ(next, 3);
    EXPECT_EQ(finished, 3);
}

TEST(PlatformManager, NetworkBatteryPayAndReports) {
    Bridge b;
    // The first question goes to the bridge and the answer is kept, so changing the bridge to 1
    // has no effect until a stored 0 makes the manager ask again.
    b.bridge->networkType = 4;
    EXPECT_EQ(b.pm.getNetworkType(), 4);  // asked
    b.bridge->networkType = 1;
    EXPECT_EQ(b.pm.getNetworkType(), 4);  // stored
    b.send("onNetwork|3");
    EXPECT_EQ(b.pm.getNetworkType(), 3);
    b.send("onNetwork|0");
    EXPECT_EQ(b.pm.getNetworkType(), 1);  // 0: asked again
    b.send("onBattery|77");
    EXPECT_EQ(b.pm.getBatteryQuantity(), 77);

    int paid = 0;
    b.pm.setSDKPayCallBack([&] { ++paid; });
    b.send("onPay");
    EXPECT_EQ(paid, 1);
    b.send("onLoadServer|{}");
    b.send("onAnnc");

    // A payment: the report of kind 999 first, also on a test channel.
    config::vars().IS_DEBUG_PLATFORM = 1;
    game::vars().seedName = "seed9";
    game::vars().roleCreateTime = 1234;
    // Drops the calls recorded so far, so that indexes 0 and 1 below are the two made by the
    // payment.
    b.bridge->calls.clear();
    b.pm.doSdkPay("60元宝", "6", "1", "seed9", "acc");
    ASSERT_EQ(b.bridge->calls.size(), 2u);
    EXPECT_EQ(b.bridge->calls[0]["func"], "submitExtendDataExtend");
    EXPECT_EQ(b.bridge->calls[0]["subType"], 999);
    EXPECT_EQ(b.bridge->calls[0]["roleId"], "seed9");
    EXPECT_EQ(b.bridge->calls[0]["roleLevelUpTime"], 1234);  // never levelled: the creation time
    EXPECT_EQ(b.bridge->calls[1]["func"], "pay");
    EXPECT_EQ(b.bridge->calls[1]["order"], "");
    EXPECT_EQ(b.bridge->calls[1]["account"], "acc");
    EXPECT_EQ(b.bridge->calls[1]["goodsname"], "60元宝");
    // Game variables are shared too, and the Bridge destructor reloads config alone, so they are
    // put back here.
    game::vars() = game::Vars{};

    b.bridge->calls.clear();
    b.pm.doKwSDKPlayAudioRecord(2, "http://v/9");
    b.pm.doTestLogin("t9");
    EXPECT_EQ(b.bridge->funcs(), (std::vector<std::string>{"KwPlayAudioRecord", "testlogin"}));
    EXPECT_FALSE(b.bridge->calls[0].contains("channel"));
    EXPECT_EQ(b.bridge->calls[1]["account"], "t9");
}
