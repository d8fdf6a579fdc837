/*
 * Checks what a clicked link makes the client do. The fixture builds a session from fakes that
 * append each call as a line to one shared list; run() clears the list, clicks one link and
 * returns the lines, which are compared whole, so an extra call or a different order fails too.
 * Most tests are tables of links with their expected lines. Where a service or the current map is
 * missing, the console log is checked as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/ActionLink.h"
#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/core/records/ItemDef.h"
#include "app/services/Chat.h"
#include "app/services/GameWorld.h"
#include "app/services/Inventory.h"
#include "app/services/Network.h"
#include "app/services/PanelFramework.h"
#include "app/services/Provided.h"
#include "app/services/Requests.h"
#include "app/services/Tips.h"
#include "app/services/Walks.h"
#include "platform/Log.h"

namespace {

using platform::Json;

// A session whose modules and services write every call as one line, so a link's effect is the
// list of lines: the main role's walks, the network client's requests and event bus, the panel
// framework, the chat, the tips and the item definitions.
class ActionLinkFixture : public ::testing::Test {
protected:
    // One object plays five services, so calls to different services land in the same list in the
    // order they were made. SetUp() provides it once per interface.
    struct Recorder final : services::Walks, services::Requests, services::Chat, services::Tips,
                            services::Inventory {
        std::vector<std::string>& calls;
        explicit Recorder(std::vector<std::string>& c) : calls(c) {}
        void stopMoveAndFight() override { calls.push_back("stop"); }
        void setWalkTarget(const std::string& t) override { calls.push_back("target=" + t); }
        void walkTo(const std::string& map, int x, int y, int flag, std::optional<bool> nfx) override {
            // The optional flag has three outcomes: "none" means the link handler passed nothing,
            // which differs from an explicit false.
            calls.push_back(fmt::format("move {} {} {} flag={} noFeiXie={}", map, x, y, flag,
                                        nfx ? (*nfx ? "true" : "false") : "none"));
        }
        void setMoveEndAutoFight(bool on) override { calls.push_back(on ? "fight=1" : "fight=0"); }
        // The fixed map is why links with only a position expect "move v001" in the tables.
        std::optional<std::string> currentMapId() override { return std::string("v001"); }
        void pushLuaTable(const std::string& cue, const std::string& text) override {
            calls.push_back("PushLuaTable " + cue + " " + text);
        }
        void serverScript(const std::string& p) override { calls.push_back("ServerScript " + p); }
        void directFly(int id) override { calls.push_back("DirectFly " + std::to_string(id)); }
        void joinGuild(const std::string& g, int flag) override {
            calls.push_back("JoinGuild " + g + " " + std::to_string(flag));
        }
        void openChatOperate(const std::string& p) override { calls.push_back("chatMenu " + p); }
        void openMiniChatOperate(const std::string& p) override { calls.push_back("miniChatMenu " + p); }
        void playAudioRecord(const std::string& path) override { calls.push_back("playAudioRecord " + path); }
        void notice(const std::string& msg, int lv, int flags) override {
            calls.push_back(fmt::format("alert {} {} {}", lv, flags, msg));
        }
        void showItemTips(const std::string& item) override { calls.push_back("showTips " + item); }
        // The request is recorded even when the answer is nullptr, so a test can tell "asked for
        // but not held" from "never asked". Only these two names have a definition.
        const ItemDef* itemDefOf(const std::string& item) override {
            calls.push_back("getItemDef " + item);
            return item == "屠龙" || item == "21001" ? &held : nullptr;
        }
        ItemDef held;
    };
    // The event bus of the network client.
    struct Bus final : services::Network {
        std::vector<std::string>& calls;
        explicit Bus(std::vector<std::string>& c) : calls(c) {}
        void disconnect() override {}
        void reset() override {}
        void updateTicket() override {}
        void dispatch(std::string_view name, Json fields) override {
            // The fields are written as JSON text, so a table row checks the whole event and not
            // just its name.
            calls.push_back("event " + std::string(name) + " " + fields.dump());
        }
        int64_t fightPoint() const override { return 0; }
        std::optional<int> itemTypeAt(int) const override { return std::nullopt; }
        std::optional<ItemLook> itemLook(int) override { return std::nullopt; }
        std::optional<int> taskState(int) const override { return std::nullopt; }
    };
    struct Panels final : services::PanelFramework {
        std::vector<std::string>& calls;
        explicit Panels(std::vector<std::string>& c) : calls(c) {}
        void dispose() override {}
        // Parameters that a link leaves out show up as "null" in the line.
        void open(const std::string& p, const Json& params) override { calls.push_back("open " + p + " " + params.dump()); }
    };
    // The main role whose avatar carries the test's guild name.
    struct Role final : services::MainRole, services::Avatar {
        // A reference to the fixture's string, so a test can give the role a guild after SetUp()
        // has built the session.
        std::string& guild;
        explicit Role(std::string& g) : guild(g) {}
        void initVar() override {}
        // The role is its own avatar, which makes textAttr() below the one place the guild name
        // comes from. Any other attribute reads as empty text.
        services::Avatar* getMainRole() override { return this; }
        double numAttr(int) const override { return 0; }
        std::string textAttr(int id) const override { return id == Const::net_guild_name ? guild : std::string(); }
    };

    void SetUp() override {
        // The bus, the panels and the role enter through the session's factories, while the
        // recorder is provided afterwards through provided(). MissingServicesSayWhatWasAsked
        // leaves out both.
        Session::Options o;
        o.native = nullptr;
        o.factories = {};
        o.factories.netClient = [this](Session&) { return std::make_unique<Bus>(calls); };
        o.factories.layerManager = [this](Session&) { return std::make_unique<Panels>(calls); };
        o.factories.mainRole = [this](Session&) { return std::make_unique<Role>(guild); };
        session = std::make_unique<Session>(std::move(o));
        session->requireAll();
        auto& p = session->provided();
        tokens.push_back(p.provide<services::Walks>(&recorder));
        tokens.push_back(p.provide<services::Requests>(&recorder));
        tokens.push_back(p.provide<services::Chat>(&recorder));
        tokens.push_back(p.provide<services::Tips>(&recorder));
        tokens.push_back(p.provide<services::Inventory>(&recorder));
    }
    void TearDown() override {
        // The tokens came from the session's provided(), so they are released while the session
        // still exists.
        tokens.clear();
        session.reset();
    }

    // Clearing first means the returned lines belong to this link alone, and they are returned as
    // a copy. richText chooses the entry point: MyUtil::clickUrl also takes the "event:" prefix
    // and the tips, voice and guild forms, which util::clickAction ignores.
    std::vector<std::string> run(const std::string& link, bool richText = false) {
        calls.clear();
        if (richText) MyUtil::clickUrl(link);
        else util::clickAction(link);
        return calls;
    }

    // Declared before the recorder and the session because the fakes hold references to calls and
    // guild. Members are destroyed in reverse order, so both strings and lines outlive their
    // users.
    std::vector<std::string> calls;
    std::string guild;
    Recorder recorder{calls};
    std::unique_ptr<Session> session;
    std::vector<services::Provided::Token> tokens;
};

using Lines = std::vector<std::string>;

TEST_F(ActionLinkFixture, EveryFormWithItsRequestOrEvent) {
    struct Case {
        std::string link;
        Lines expected;
    };
    // In the walk rows, goto gives flag=2 and walkto flag=3. With just two numbers the walk stays
    // on the current map and no "fight" line follows; with a map id one does, and it is 1 only for
    // the target 降妖除魔. The field after the position is the target's name, so a lone noFeiXie there
    // is taken as both name and flag. In open links "&qt" stands for a double quote: {&qttab&qt:2}
    // is read as {"tab":2}. The click row sends only its second field.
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
        // The link is printed on failure, as the line number is the same for every row.
        EXPECT_EQ(run(c.link), c.expected) << c.link;
    }
}

// An empty list is strict: a link with a bad position must be refused before the first effect, so
// not even "stop" may appear. A handler that halts the role and then parses the numbers would fail
// here.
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
    // A tip is shown only after its definition was found, hence two lines or one. In a voice link
    // the part after the last "_" is cut, so "voice_rec/a.amr_5" plays "rec/a.amr"; in
    // "voice_rec/b.amr" the only "_" belongs to the prefix and the whole rest is played. A guild
    // name is placed inside the notice's markup, so names with "<" or a quote must be refused
    // before the request goes out, which the empty lists check.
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
    // The role reads this string at the time of the click. With a guild set, only the notice may
    // appear; a JoinGuild line would mean the request was sent anyway.
    guild = "已有";
    EXPECT_EQ(run("event:guild_飞龙", true), (Lines{"alert 1 0 您已拥有公会，无法继续申请！"}));
}

TEST_F(ActionLinkFixture, MissingServicesSayWhatWasAsked) {
    // Without a main role or a network client in the session, a link that needs one is a console line.
    tokens.clear();
    session.reset();
    Session::Options o;
    o.native = nullptr;
    // Empty factories, and no tokens provided afterwards, leave this session without the fakes.
    o.factories = {};
    session = std::make_unique<Session>(std::move(o));
    session->requireAll();
    platform::LogCapture log;
    struct Case {
        const char* link;
        const char* line;
    } cases[] = {
        {"fly_3", "DirectFly is not available"},
        {"click_npc.talk", "ServerScript is not available"},
        {R"(cue_{"cue":"player.x","data":1})", "PushLuaTable is not available"},
        {"local_goto_1_2", "the walk is not available"},
        {"local_goto_v003_1_2", "the walk is not available"},
        {R"(guide_{"guideName":"bag"})", "no event bus for EVENT_SHOW_GUIDE"},
        {R"(open_{"pName":"Panel_set"})", "no panel framework to open Panel_set"},
    };
    // Each row expects a console line naming what could not be done, so the click must get through
    // without the service and still say so.
    for (const Case& c : cases) {
        util::clickAction(c.link);
        EXPECT_TRUE(log.contains(c.line)) << c.link;
    }
    MyUtil::clickUrl("event:guild_飞龙");
    EXPECT_TRUE(log.contains("guild application is not available"));
}

TEST_F(ActionLinkFixture, AWalkOnTheCurrentMapNeedsAKnownMap) {
    // Stands in for the recorder's walks with a map the test can change. Its lines carry no
    // arguments, since only which calls are made, and in what order, matters here.
    struct NoMap final : services::Walks {
        std::vector<std::string>& calls;
        explicit NoMap(std::vector<std::string>& c) : calls(c) {}
        void stopMoveAndFight() override { calls.push_back("stop"); }
        void setWalkTarget(const std::string&) override { calls.push_back("target"); }
        void walkTo(const std::string&, int, int, int, std::optional<bool>) override { calls.push_back("move"); }
        void setMoveEndAutoFight(bool) override { calls.push_back("fight"); }
        std::optional<std::string> currentMapId() override { return map; }
        std::optional<std::string> map;
    } walks{calls};
    // The recorder is still provided for the same interface; the lines expected at the end come
    // from this object, so the later one has to win. The token is declared after walks and is
    // therefore released before it.
    auto token = session->provided().provide<services::Walks>(&walks);
    platform::LogCapture log;
    // No map and an empty map id count as the same case: a console line and no call, not even
    // "stop".
    for (std::optional<std::string> map : {std::optional<std::string>(), std::optional<std::string>("")}) {
        walks.map = map;
        EXPECT_EQ(run("local_walkto_7_8"), Lines{});
        EXPECT_TRUE(log.contains("the current map is not known"));
    }
    // With a map known, the same link walks. No "fight" line is expected, as the form without a
    // map id does not set it.
    walks.map = "v002";
    EXPECT_EQ(run("local_walkto_7_8"), (Lines{"stop", "target", "move"}));
}

}  // namespace
