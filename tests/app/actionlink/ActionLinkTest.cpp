#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ActionLink.h"
#include "platform/Log.h"

namespace {

using platform::Json;

// Installs hooks that write every call as one line, so a link's effect is the list of lines.
class ActionLinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& h = actionLinkHooks();
        h.stopMoveAndFight = [this] { calls.push_back("stop"); };
        h.setWalkTarget = [this](const std::string& t) { calls.push_back("target=" + t); };
        h.startAutoMoveToMap = [this](const std::string& map, int x, int y, int flag, std::optional<bool> nfx) {
            calls.push_back(fmt::format("move {} {} {} flag={} noFeiXie={}", map, x, y, flag,
                                        nfx ? (*nfx ? "true" : "false") : "none"));
        };
        h.setMoveEndAutoFight = [this](bool on) { calls.push_back(on ? "fight=1" : "fight=0"); };
        h.currentMapId = [] { return std::string("v001"); };
        h.openChatOperate = [this](const std::string& p) { calls.push_back("chatMenu " + p); };
        h.openMiniChatOperate = [this](const std::string& p) { calls.push_back("miniChatMenu " + p); };
        h.directFly = [this](int id) { calls.push_back("DirectFly " + std::to_string(id)); };
        h.serverScript = [this](const std::string& p) { calls.push_back("ServerScript " + p); };
        h.pushLuaTable = [this](const std::string& cue, const std::string& text) {
            calls.push_back("PushLuaTable " + cue + " " + text);
        };
        h.joinGuild = [this](const std::string& g, int flag) {
            calls.push_back("JoinGuild " + g + " " + std::to_string(flag));
        };
        h.dispatchEvent = [this](const std::string& name, const Json& fields) {
            calls.push_back("event " + name + " " + fields.dump());
        };
        h.openPanel = [this](const std::string& p, const Json& params) {
            calls.push_back("open " + p + " " + params.dump());
        };
        h.hasItemDef = [this](const std::string& item) {
            calls.push_back("getItemDef " + item);
            return item == "屠龙" || item == "21001";
        };
        h.showTips = [this](const std::string& item) { calls.push_back("showTips " + item); };
        h.playAudioRecord = [this](const std::string& path) { calls.push_back("playAudioRecord " + path); };
        h.ownGuildName = [this] { return guild; };
        h.alert = [this](const std::string& msg, int lv, int flags) {
            calls.push_back(fmt::format("alert {} {} {}", lv, flags, msg));
        };
    }
    void TearDown() override { actionLinkHooks() = {}; }

    std::vector<std::string> run(const std::string& link, bool richText = false) {
        calls.clear();
        if (richText) MyUtil::clickUrl(link);
        else util::clickAction(link);
        return calls;
    }

    std::vector<std::string> calls;
    std::string guild;
};

using Lines = std::vector<std::string>;

TEST_F(ActionLinkFixture, EveryFormWithItsRequestOrEvent) {
    struct Case {
        std::string link;
        Lines expected;
    };
    const Case cases[] = {
        {"local_goto_120_80", {"stop", "target=", "move v001 120 80 flag=2 noFeiXie=none"}},
        {"local_walkto_120_80", {"stop", "target=", "move v001 120 80 flag=3 noFeiXie=none"}},
        {"local_goto_v003_82_55_送宝使者",
         {"stop", "target=送宝使者", "move v003 82 55 flag=2 noFeiXie=none", "fight=0"}},
        {"local_walkto_v003_82_55", {"stop", "target=", "move v003 82 55 flag=3 noFeiXie=none", "fight=0"}},
        {"local_goto_v003_82_55_降妖除魔_noFeiXie",
         {"stop", "target=降妖除魔", "move v003 82 55 flag=2 noFeiXie=true", "fight=1"}},
        {"local_goto_v002_10_20_noFeiXie",
         {"stop", "target=noFeiXie", "move v002 10 20 flag=2 noFeiXie=true", "fight=0"}},
        {"local_func_chat_张三", {"chatMenu 张三"}},
        {"local_func_minichat_李四", {"miniChatMenu 李四"}},
        {"fly_1024", {"DirectFly 1024"}},
        {"click_npc.talk_extra", {"ServerScript npc.talk"}},
        {R"(guide_{"guideName":"bag","params":{"a":"x_y"}})",
         {R"(event EVENT_SHOW_GUIDE {"guideName":"bag","params":{"a":"x_y"}})"}},
        {"open_{&qtpName&qt:&qtPanel_bag&qt,&qtparams&qt:{&qttab&qt:2}}", {R"(open Panel_bag {"tab":2})"}},
        {R"(open_{"pName":"Panel_set"})", {"open Panel_set null"}},
        {R"(cue_{"cue":"player.shop","data":{"cmd":"buy","id":3}})",
         {R"(PushLuaTable player.shop {"cmd":"buy","id":3})"}},
        // Only the leading prefix comes off: "cue_" inside the data is sent unchanged.
        {R"(cue_{"cue":"player.x","data":"cue_1"})", {R"(PushLuaTable player.x "cue_1")"}},
        {R"(cue_{"cue":"player.x","data":[1,"a"]})", {R"(PushLuaTable player.x [1,"a"])"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.link), c.expected) << c.link;
    }
}

TEST_F(ActionLinkFixture, MalformedLinksDoNothing) {
    const std::string links[] = {
        "",
        "local",
        "local_goto_v003",           // three fields
        "local_goto_120",
        "local_run_1_2_3",
        "local_func_chat",           // no player name
        "local_func_minichat_",
        "local_func_party_x",
        "local_goto_a_80",           // position not a number
        "local_goto_v003_8x_55",
        "local_goto__82_55",         // empty map id
        "fly",
        "fly_abc",
        "click",
        "click_",
        "guide_",
        "guide_not json",
        R"(guide_{"params":{}})",    // no guideName
        R"(guide_[1,2])",
        "guide",
        R"(guide_{&qtguideName&qt:&qtbag&qt})",  // "&qt" is replaced only in open links
        "open_{broken",
        R"(open_{"params":{}})",
        R"(cue_{"cue":"player.x"})",  // no data
        R"(cue_{"data":1})",
        "cue_[]",
        "event:local_goto_120_80",    // clickAction does not strip "event:"
        "item_屠龙",
        "tips_屠龙",                  // rich-text forms are not action links
        "unknown_1_2",
        "guidex_{}",
    };
    platform::LogCapture log;
    for (const std::string& link : links) {
        EXPECT_EQ(run(link), Lines{}) << link;
    }
}

TEST_F(ActionLinkFixture, RichTextLinks) {
    struct Case {
        std::string link;
        Lines expected;
    };
    const Case cases[] = {
        {"tips_屠龙", {"getItemDef 屠龙", "showTips 屠龙"}},
        {"tips_21001", {"getItemDef 21001", "showTips 21001"}},
        {"tips_无名", {"getItemDef 无名"}},  // definition not held yet: asked for, nothing shown
        {"event:voice_rec/a.amr_5", {"playAudioRecord rec/a.amr"}},
        {"voice_rec/b.amr", {"playAudioRecord rec/b.amr"}},
        // The URL runs to the last "_": the seconds follow it, and the URL may hold "_" itself.
        {"event:voice_http://v.host/rec_12_ab.amr_3", {"playAudioRecord http://v.host/rec_12_ab.amr"}},
        {"event:guild_飞龙", {"JoinGuild 飞龙 0", "alert 1 0 已申请加入<font color='#39a3eb'>【飞龙】</font>公会，正在审核中！"}},
        // The whole rest is the name; one that could carry markup is refused.
        {"event:guild_飞_龙", {"JoinGuild 飞_龙 0", "alert 1 0 已申请加入<font color='#39a3eb'>【飞_龙】</font>公会，正在审核中！"}},
        {"event:guild_a<b>", {}},
        {"event:guild_a'b", {}},
        {"event:local_func_chat_张三", {"chatMenu 张三"}},
        {"event:local_goto_v001_3_4_noFeiXie", {"stop", "target=noFeiXie", "move v001 3 4 flag=2 noFeiXie=true", "fight=0"}},
        {"local_func_minichat_王五", {"miniChatMenu 王五"}},
        {"item_屠龙", {}},
        {"tips", {}},
        {"voice_", {}},
        {"guild", {}},
        {"", {}},
        {"event:", {}},
        // "event:" that is not the leading prefix stays part of the link.
        {"xevent:local_func_chat_张三", {}},
        {"local_func_chat_event:x", {"chatMenu event:x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.link, true), c.expected) << c.link;
    }
}

TEST_F(ActionLinkFixture, GuildApplicationWithAGuild) {
    guild = "已有";
    EXPECT_EQ(run("event:guild_飞龙", true), (Lines{"alert 1 0 您已拥有公会，无法继续申请！"}));
}

TEST_F(ActionLinkFixture, MissingHooksSayWhatWasAsked) {
    actionLinkHooks() = {};
    platform::LogCapture log;
    util::clickAction("fly_3");
    EXPECT_TRUE(log.contains("DirectFly is not available"));
    util::clickAction("local_goto_1_2");
    EXPECT_TRUE(log.contains("current map"));
}

}  // namespace
