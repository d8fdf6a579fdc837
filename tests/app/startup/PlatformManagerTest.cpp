#include <gtest/gtest.h>

#include "app/config.h"
#include "app/manager/PlatformManager.h"
#include "platform/Log.h"

namespace {

struct Recorder {
    std::vector<std::string> calls;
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
    EXPECT_EQ(bridge->funcs(), (std::vector<std::string>{"logout"}));
    config::load();
}

TEST(PlatformManager, ABadTestChannelFieldKeepsTheNumber) {
    config::load();
    config::vars().IS_DEBUG_PLATFORM = 3;
    auto bridge = std::make_shared<platform::ScriptedBridge>();
    PlatformManager pm(bridge);
    pm.init();
    platform::LogCapture log;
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
        PlatformManager pm(bridge);
        pm.setSDKLoginCallBack([&] { ++logins; });
        pm.init();
    }
    bridge->push("onLogin|a|b");
    bridge->deliver();  // must not reach the destroyed manager
    EXPECT_EQ(logins, 0);
}

}  // namespace
