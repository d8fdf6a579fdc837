// Voice messages in the running client with a scripted phone bridge: the voice SDK's calls, the
// hold boundary, muting, and finished recordings turned into chat requests.
#include "../screen/ScreenFixture.h"

#include <algorithm>

#include "app/ui/ActionLink.h"
#include "app/core/Const.h"
#include "app/manager/Audio.h"
#include "app/core/GlobalDef.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/manager/VoiceManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/net/Notify.h"
#include "platform/PlatformBridge.h"

using platform::Json;

namespace {

// Puts a platform manager built on a scripted bridge into the session, so that calls towards the
// phone land in bridge->calls and the phone's answers are fed in by hand. A test pushes a text
// line, calls deliver(), then looks at the recorded calls, the messages the client sent, or the
// two mute globals. SetUp clears the login flag and key because they live in game::vars() and not
// in the fixture. TearDown takes the manager out before the base fixture goes down.
struct Voice : screentest::ScreenTest {
    std::shared_ptr<platform::ScriptedBridge> bridge = std::make_shared<platform::ScriptedBridge>();
    void SetUp() override {
        ScreenTest::SetUp();
        game::vars().isKwSDKLogin = false;
        game::vars().kwLoginKey.clear();
        auto pm = std::make_unique<PlatformManager>(bridge);
        pm->init();
        app().session().setPlatformManager(std::move(pm));
    }
    void TearDown() override {
        app().session().setPlatformManager(nullptr);
        ScreenTest::TearDown();
    }
    // A message starts with its id, high byte first: 0x01 0x2C reads as 300. Messages shorter than
    // two bytes have no id and are skipped.
    std::vector<uint16_t> sentIds() const {
        std::vector<uint16_t> ids;
        for (const auto& m : sentMessages())
            if (m.size() >= 2) ids.push_back(static_cast<uint16_t>(m[0] << 8 | m[1]));
        return ids;
    }
    // Searches the raw bytes, so a text or address is found without knowing the layout of the
    // message around it.
    static bool holds(const std::vector<uint8_t>& m, const std::string& s) {
        const std::string bytes(m.begin(), m.end());
        return bytes.find(s) != std::string::npos;
    }
    // Needs both globals at 1; one of them back at another value already counts as not muted.
    bool muted() const { return G().num("G_ShieldMusic") == 1 && G().num("G_ShieldSound") == 1; }
};

TEST_F(Voice, TheDesktopBuildDoesNothing) {
    // The fixture still holds the bridge after its manager is gone, so the empty call list can be
    // checked below.
    app().session().setPlatformManager(nullptr);
    VoiceManager v;
    EXPECT_FALSE(VoiceManager::checkPlatform());
    EXPECT_FALSE(v.init());
    v.startAudioRecord(Const::CHANNEL_WORLD_WILDCARD);
    v.stopAudioRecord();
    VoiceManager::playAudioRecord("http://v/1.amr");
    EXPECT_TRUE(bridge->calls.empty());
    EXPECT_FALSE(game::vars().isKwSDKLogin);
}

TEST_F(Voice, OneLoginPerServerAccountAndRole) {
    game::vars().mServerID = "9";
    game::vars().mAccount = "acc";
    // Two managers, because the remembered login must not belong to one object: b.init() succeeds
    // without a call of its own.
    VoiceManager a, b;
    EXPECT_TRUE(a.init());
    EXPECT_TRUE(b.init());  // the same run and login: no second one
    ASSERT_EQ(bridge->funcs(), (std::vector<std::string>{"Kwlogin"}));
    EXPECT_EQ(bridge->calls[0].value("serverid", ""), "9");
    EXPECT_EQ(bridge->calls[0].value("account", ""), "acc");
    // Another server since: the SDK logs in again.
    game::vars().mServerID = "10";
    EXPECT_TRUE(a.init());
    EXPECT_EQ(bridge->funcs(), (std::vector<std::string>{"Kwlogin", "Kwlogin"}));
    EXPECT_EQ(bridge->calls[1].value("serverid", ""), "10");
    // Server "10" stays and the account alone changes, which is enough for a third login.
    game::vars().mAccount = "other";
    EXPECT_TRUE(a.init());
    EXPECT_EQ(bridge->funcs().size(), 3u);
}

TEST_F(Voice, TheHoldBoundaryAndMuting) {
    struct Case {
        int64_t heldMs;
        const char* call;
    };
    // The limit itself counts as held long enough: 1499 ms cancels, 1500 ms stops and keeps the
    // recording.
    const Case cases[] = {{1499, "KwCancelAudioRecord"}, {1500, "KwStopAudioRecord"}, {4000, "KwStopAudioRecord"}};
    VoiceManager v;
    for (const Case& c : cases) {
        bridge->calls.clear();
        v.startAudioRecord(Const::CHANNEL_GUILD_WILDCARD);
        EXPECT_TRUE(muted());
        (*clock)->advance(c.heldMs);
        v.stopAudioRecord();
        EXPECT_FALSE(muted()) << c.heldMs;
        EXPECT_EQ(bridge->funcs(), (std::vector<std::string>{"KwStartAudioRecord", c.call})) << c.heldMs;
    }
    // Without a recording only the audio comes back.
    bridge->calls.clear();
    util::muteAudioGame(true);
    v.stopAudioRecord();
    EXPECT_FALSE(muted());
    EXPECT_TRUE(bridge->calls.empty());
    // Cancelling goes to the bridge as a cancel and brings the audio back, just as letting go too
    // early does.
    v.startAudioRecord(Const::CHANNEL_WORLD_WILDCARD);
    v.cancelAudioRecord();
    EXPECT_FALSE(muted());
    EXPECT_EQ(bridge->funcs().back(), "KwCancelAudioRecord");

    // Playback mutes until the platform says it ended, failed or not.
    for (const char* end : {"onFinishPlay|0", "onFinishPlay|1|busy"}) {
        VoiceManager::playAudioRecord("http://v/rec.amr");
        EXPECT_TRUE(muted());
        EXPECT_EQ(bridge->calls.back().value("url", ""), "http://v/rec.amr");
        // The mute is checked before this line, since the end message is what lifts it; "1|busy"
        // is the failed case.
        bridge->push(end);
        bridge->deliver();
        EXPECT_FALSE(muted()) << end;
    }
}

TEST_F(Voice, FinishedRecordingsGoToTheirChannel) {
    VoiceManager v;
    ASSERT_TRUE(v.init());
    namespace np = NetProtocol;
    struct Case {
        std::string message;
        // No id means that the recording must not lead to any message.
        std::optional<uint16_t> id;
        std::string text;
    };
    auto msg = [](const std::string& text, const std::string& url, int channel) {
        return "onSendKwVoice|" + url + "|" + text + "|3200|" + std::to_string(channel);
    };
    const Case cases[] = {
        {msg("你好", "http://v/a.amr", Const::CHANNEL_SYSTEM_WILDCARD), np::cReqNormalChat, "你好"},
        {msg("世界", "http://v/b.amr", Const::CHANNEL_WORLD_WILDCARD), np::cReqWorldChat, "世界"},
        {msg("行会", "http://v/c.amr", Const::CHANNEL_GUILD_WILDCARD), np::cReqGuildChat, "行会"},
        {msg("队伍", "http://v/d.amr", Const::CHANNEL_GROUP_WILDCARD), np::cReqGroupChat, "队伍"},
        {msg("师徒", "http://v/e.amr", Const::CHANNEL_MASTER_WILDCARD), std::nullopt, ""},
        {msg("未知", "http://v/f.amr", 99), std::nullopt, ""},
        {"onSendKwVoice|http://v/g.amr|不是数字|3200|x", std::nullopt, ""},
        // Not recognised: the text is replaced, the address kept.
        {msg("……", "http://v/h.amr", Const::CHANNEL_WORLD_WILDCARD), np::cReqWorldChat, "[语音未识别]"},
        // Without an address the text stays as it is.
        {msg("……", "", Const::CHANNEL_WORLD_WILDCARD), np::cReqWorldChat, "……"},
    };
    for (const Case& c : cases) {
        // Sent messages pile up over the cases, so each case compares with the count just before
        // its own push.
        const size_t before = sentMessages().size();
        bridge->push(c.message);
        bridge->deliver();
        const auto ids = sentIds();
        if (!c.id) {
            EXPECT_EQ(sentMessages().size(), before) << c.message;
            continue;
        }
        ASSERT_EQ(sentMessages().size(), before + 1) << c.message;
        EXPECT_EQ(ids.back(), *c.id) << c.message;
        EXPECT_TRUE(holds(sentMessages().back(), c.text)) << c.message;
        const std::string url = c.message.substr(14, c.message.find('|', 14) - 14);
        if (!url.empty()) {
            EXPECT_TRUE(holds(sentMessages().back(), url)) << c.message;
        }
    }
}

TEST_F(Voice, NothingRecordedIsANoticeAndNoMessage) {
    VoiceManager v;
    ASSERT_TRUE(v.init());
    std::vector<std::string> notices;
    // The whole event data is kept as JSON text, so the notice can be searched for without relying
    // on the field that carries it.
    net().addEventListener(Notify::EVENT_NOTIFY_ALERT, [&](Event& e) { notices.push_back(e.data.dump()); });
    const size_t before = sentMessages().size();
    // "novoice" stands where the address would be. The text is not empty and the channel is one
    // that normally sends, so the marker alone must hold the message back.
    bridge->push("onSendKwVoice|novoice|还是有字|800|" + std::to_string(Const::CHANNEL_WORLD_WILDCARD));
    bridge->deliver();
    // No chat request of any channel (the notice itself may ask for item texts).
    namespace np = NetProtocol;
    const auto ids = sentIds();
    // Starts behind the ids that were there before the push, so earlier traffic does not count.
    for (size_t i = before; i < ids.size(); ++i)
        for (uint16_t chat : {np::cReqNormalChat, np::cReqWorldChat, np::cReqGuildChat, np::cReqGroupChat})
            EXPECT_NE(ids[i], chat);
    bool told = false;
    for (const auto& n : notices) told = told || n.find(VoiceManager::kTooShort) != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(Voice, AVoiceLinkOfTheChatPlaysItsRecording) {
    // The address sits between "voice_" and the last "_4"; neither part may reach the bridge.
    MyUtil::clickUrl("event:voice_http://v/link.amr_4");
    EXPECT_EQ(bridge->funcs().back(), "KwPlayAudioRecord");
    EXPECT_EQ(bridge->calls.back().value("url", ""), "http://v/link.amr");
    // No end of playback is pushed in this test, so the mute is still on.
    EXPECT_TRUE(muted());
}

}  // namespace
