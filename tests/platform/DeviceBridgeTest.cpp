/*
 * Checks what the platform layer reports about the device and how messages cross the bridge to the
 * host platform. The desktop has no bridge, so calls there are dropped with a log line and queries
 * have no value. A scripted bridge then stands in for a real one: it records calls, queues replies
 * and hands them to the listener on deliver().
 */
#include "platform/Device.h"
#include "platform/PlatformBridge.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

TEST(Device, DesktopAnswers) {
    const auto& info = platform::deviceInfo();
    EXPECT_EQ(platform::platformName(), "windows");
    EXPECT_TRUE(platform::isDesktop());
    EXPECT_EQ(info.networkType, platform::kNetworkWifi);
    EXPECT_FALSE(info.deviceOs.empty());
    EXPECT_FALSE(info.deviceType.empty());
    EXPECT_EQ(info.deviceId.size(), 32u);
    EXPECT_EQ(platform::deviceInfo().deviceId, info.deviceId) << "stable";
}

TEST(Bridge, MessagesSplitAtEveryBar) {
    // Empty fields are kept, so positions stay fixed: "onInit||105||" has four bars and therefore
    // five fields, and an empty message is one empty field.
    const std::pair<std::string, std::vector<std::string>> table[] = {
        {"onLogout", {"onLogout"}},
        {"onLogin|acc|tok", {"onLogin", "acc", "tok"}},
        {"onLogin|acc|", {"onLogin", "acc", ""}},
        {"onInit||105||", {"onInit", "", "105", "", ""}},
        {"", {""}},
        {"onSendKwVoice|url|hello|world|3000|2", {"onSendKwVoice", "url", "hello", "world", "3000", "2"}},
    };
    for (const auto& [text, fields] : table) EXPECT_EQ(platform::splitBridgeMessage(text), fields) << text;
}

TEST(Bridge, DesktopHasNoBridge) {
    platform::LogCapture logs;
    auto& bridge = platform::platformBridge();
    EXPECT_FALSE(bridge.present());
    bridge.call({{"func", "login"}});
    EXPECT_TRUE(logs.contains("the call 'login' is dropped"));
    EXPECT_FALSE(bridge.getVersion().has_value());
    EXPECT_FALSE(bridge.getNetworkType().has_value());
}

TEST(Bridge, ScriptedPlatformRecordsCallsAndReplies) {
    auto fake = std::make_shared<platform::ScriptedBridge>();
    // The bridge is shared by the whole process, so the one replaced here is put back at the end
    // for later tests.
    auto previous = platform::setPlatformBridge(fake);
    auto& bridge = platform::platformBridge();
    EXPECT_TRUE(bridge.present());

    std::vector<std::string> heard;
    bridge.setListener([&](const std::string& m) { heard.push_back(m); });
    fake->version = "1.0.3";
    fake->networkType = platform::kNetwork4G;
    fake->replyTo("testlogin", {"onLogin|tester|t0ken"});
    EXPECT_EQ(bridge.getVersion(), "1.0.3");
    EXPECT_EQ(bridge.getNetworkType(), platform::kNetwork4G);

    platform::Json pay;
    pay["func"] = "pay";
    pay["order"] = "";
    pay["goodsprice"] = 6.0;
    bridge.call(pay);
    bridge.call({{"func", "testlogin"}, {"account", "tester"}});
    platform::LogCapture logs;
    bridge.call({{"account", "no func"}});
    EXPECT_TRUE(logs.contains("without \"func\""));

    EXPECT_EQ(fake->funcs(), (std::vector<std::string>{"pay", "testlogin"}));
    // Keys keep the order they were set in, and the whole price 6.0 is written as 6.
    EXPECT_EQ(fake->callTexts[0], R"({"func":"pay","order":"","goodsprice":6})");
    EXPECT_TRUE(heard.empty()) << "replies wait for delivery, like messages between frames";
    fake->push("onNetwork|1");
    // Two messages: the scripted answer to "testlogin", queued first, and the pushed one. "pay"
    // has no scripted reply.
    EXPECT_EQ(fake->deliver(), 2u);
    EXPECT_EQ(heard, (std::vector<std::string>{"onLogin|tester|t0ken", "onNetwork|1"}));
    platform::setPlatformBridge(previous);
    EXPECT_FALSE(platform::platformBridge().present());
}
