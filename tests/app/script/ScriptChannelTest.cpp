/*
 * Checks both directions of the script channel: pushes from the server become panel calls, events,
 * name plate changes or stored state, and client requests become bytes on a socket. ScriptClient
 * joins a NetClient to a fake socket and to recording services that all append to one journal. A
 * test pushes a type and its JSON data through the normal message parser, then compares the
 * journal, in which the order of entries counts. The actor views are a global registration, so
 * ScriptClient swaps its own in and puts the earlier one back when it ends.
 */
#include <gtest/gtest.h>

#include "../net/FakeSocket.h"
#include "../net/NetServices.h"
#include "app/core/GlobalDef.h"
#include "app/net/NetClient.h"
#include "app/services/ActorViews.h"
#include "app/services/PanelFramework.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"

using testserver::Writer;

namespace {

using Journal = std::vector<std::string>;

// Turns each call into one journal line, with JSON dumped as text, so a test can compare calls and
// arguments as strings. It only borrows the journal, which must outlive it.
class RecordingPanels final : public services::PanelFramework {
public:
    explicit RecordingPanels(Journal& j) : j_(j) {}
    void dispose() override { j_.push_back("dispose"); }
    void open(const std::string& name, const platform::Json& event) override {
        j_.push_back("open " + name + " " + event.dump());
    }
    void close(const std::string& name, bool noSound) override {
        // The flag is written as a word, so a close with event 1 reads "silent" and one without it
        // reads "sound".
        j_.push_back("close " + name + (noSound ? " silent" : " sound"));
    }
    void setPanelData(const std::string& name, const platform::Json& actions) override {
        j_.push_back("setPanelData " + name + " " + actions.dump());
    }

private:
    Journal& j_;
};

class RecordingPlate final : public services::NamePlate {
public:
    explicit RecordingPlate(Journal& j) : j_(j) {}
    // A fixed name: the expected texts are built from it, as in "[蓝]战神" for a team label, or "战神"
    // alone once a mark is cleared.
    std::string roleName() const override { return "战神"; }
    // Six hex digits with leading zeros, so blue reads "0000ff" and not "ff".
    void setNameColor(uint32_t rgb) override { j_.push_back(fmt::format("color {:06x}", rgb)); }
    void setNameText(const std::string& text) override { j_.push_back("text " + text); }
    void hideGuildLabel() override { j_.push_back("hideGuild"); }
    void updateNamePos() override { j_.push_back("layout"); }

private:
    Journal& j_;
};

// Stands in for the actors on the map. An id outside viewed gets false and leaves no journal line,
// which is how the tests see that a push for an actor without a view does nothing.
class RecordingViews final : public services::ActorViews {
public:
    // The plate takes the parameter and not j_, because members are built in declaration order and
    // j_ comes after it.
    explicit RecordingViews(Journal& j) : plate(j), j_(j) {}
    bool addTalkBubble(uint32_t id, const std::string& text) override {
        if (!viewed.count(id)) return false;
        j_.push_back(fmt::format("bubble {} {}", id, text));
        return true;
    }
    services::NamePlate* mainNamePlate() override { return hasPlate ? &plate : nullptr; }
    void showMainRoleTitle() override { j_.push_back("title self"); }
    // Player 8 is near but not in viewed, so a title refresh over both ids journals only "title
    // 7".
    std::vector<uint32_t> nearPlayers() override { return {7, 8}; }
    bool showPlayerTitle(uint32_t id) override {
        if (!viewed.count(id)) return false;
        j_.push_back(fmt::format("title {}", id));
        return true;
    }
    std::set<uint32_t> viewed{7, 42};
    bool hasPlate = true;
    RecordingPlate plate;

private:
    Journal& j_;
};

// A client whose panel framework and actor views record what they are asked; every event raised
// lands in the journal as "NAME fields".
struct ScriptClient {
    nettest::Services live;
    FakeSocket socket;
    NetClient net{socket};
    // Must stay above panels and views: both bind to it while they are built, and it has to be
    // destroyed after them.
    Journal j;
    RecordingPanels panels{j};
    RecordingViews views{j};
    // Read by the member initialiser, before the constructor body installs this client's views, so
    // it holds the earlier registration.
    services::ActorViews* viewsBefore = services::actorViews();
    // The role gets a vector of its own, so nothing it might write there mixes with the journal.
    apptest::FakeMainRole role{std::make_shared<std::vector<std::string>>()};
    // The panel framework is provided while this token is held; a test resets it to take the
    // framework away. Declared after live and panels, it is also released before them.
    services::Provided::Token panelsToken = live.session.provided().provide<services::PanelFramework>(&panels);
    nettest::ScratchStore store;

    ScriptClient() {
        net.attachSession(live.session);
        role.avatar = std::make_shared<apptest::FakeAvatar>();
        live.provide<services::MainRole>(&role);
        services::setActorViews(&views);
        // An event absent from this list leaves no trace in the journal. A push that raises a new
        // event needs its name here, or the tests will take it for a push that did nothing.
        for (auto name : {Notify::EVENT_SHOW_GUIDE, Notify::EVENT_PANEL_ON_ALERT, Notify::EVENT_OPEN_PANEL,
                          Notify::EVENT_CLOSE_PANEL, Notify::EVENT_CONTINUE_TASK, Notify::EVENT_PUSH_PANEL_DATA})
            net.addEventListener(name, [this](Event& e) {
                // Works on a copy, so that removing the two keys does not change the event for
                // other listeners. Only the payload is left to compare, and as it is compared as
                // text, its key order counts too.
                platform::Json d = e.data;
                d.erase("target");
                d.erase("tag");
                j.push_back(e.name + " " + d.dump());
            });
    }
    // Without this the global registration would point at views that are about to be destroyed.
    ~ScriptClient() { services::setActorViews(viewsBefore); }
    // The main role in the world (with its avatar) or not.
    void setMainRole(bool inWorld) { role.avatar = inWorld ? std::make_shared<apptest::FakeAvatar>() : nullptr; }
    // Builds the message as the server would, the id followed by two strings, and parses it on the
    // spot, so the journal can be read as soon as this returns.
    void push(std::string_view type, std::string_view data) {
        native::ByteArray msg(Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data).bytes());
        net.ParseMsg(msg);
    }
    // The entry and payload of each request sent so far.
    std::vector<std::pair<std::string, std::string>> scriptRequests() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : socket.sent) {
            native::ByteArray m(b);
            // Reading the id also moves the cursor to the body, which getValues needs below.
            // Messages of other kinds are skipped.
            if (m.readUShort() != NetProtocol::cReqPushLuaTable) continue;
            // One "z" for each string; the values count from 1, so 1 is the entry and 2 the
            // payload.
            auto v = m.getValues("zz");
            out.emplace_back(v.text(1), v.text(2));
        }
        return out;
    }
};

}  // namespace

TEST(ScriptChannel, RequestsOnTheWire) {
    ScriptClient c;
    c.net.PushLuaTable("newgui.PanelWing.onPanelData", R"({"cmd":"info","src":"Panel_wing"})");
    c.net.ServerScript("@npc_talk,12");
    ASSERT_EQ(c.socket.sent.size(), 2u);
    native::ByteArray a(c.socket.sent[0]);
    EXPECT_EQ(a.readUShort(), NetProtocol::cReqPushLuaTable);
    EXPECT_EQ(a.readString(), "newgui.PanelWing.onPanelData");
    EXPECT_EQ(a.readString(), R"({"cmd":"info","src":"Panel_wing"})");
    // Nothing may follow the second string.
    EXPECT_EQ(a.remaining(), 0u);
    // The id takes two bytes, then comes the length in four bytes, high byte first, and then the
    // text without a closing zero: "@npc_talk,12" has 12 characters.
    const std::vector<uint8_t> script{0x75, 0x50, 0, 0, 0, 12, '@', 'n', 'p', 'c', '_', 't', 'a', 'l', 'k', ',', '1', '2'};
    EXPECT_EQ(c.socket.sent[1], script);
}

TEST(ScriptChannel, EachHandledTypeIsRoutedWhereItBelongs) {
    struct Case {
        const char* type;
        const char* data;
        // The whole journal after the push, in order; an empty list means the push must have no
        // recorded effect.
        Journal expected;
    };
    // Ids with no view, below zero or too large for an id give nothing. In "open", name becomes
    // str and extend becomes mParam. The name marks change colour and text only when the data
    // carries a team, a name or a true clearFlag, yet they hide the guild label and lay out the
    // plate either way: {} gives just "hideGuild" and "layout", and so does clearFlag false. The
    // last two rows show types without a handler of their own, which are passed on as
    // EVENT_PUSH_PANEL_DATA with type and data side by side.
    const Case cases[] = {
        {"npc_echo", R"({"id":42,"talk_str":"欢迎"})", {"bubble 42 欢迎"}},
        {"npc_echo", R"({"id":43,"talk_str":"无人"})", {}},  // no view: nothing
        {"npc_echo", R"({"id":-1,"talk_str":"x"})", {}},
        {"npc_echo", R"({"id":1e30,"talk_str":"x"})", {}},
        {"guide", R"({"guideName":"g_bag","params":{"putFisrt":1}})",
         {R"(EVENT_SHOW_GUIDE {"guideName":"g_bag","params":{"putFisrt":1}})"}},
        {"alert", R"({"msg":"确定?","path":"npc.a.onPanelData","actionid":5,"cancelid":6,"param":"x"})",
         {R"(EVENT_PANEL_ON_ALERT {"msg":"确定?","path":"npc.a.onPanelData","actionid":5,"cancelid":6,"param":"x"})"}},
        {"open", R"({"name":"Panel_bag","extend":{"tab":2},"from":"npc"})",
         {R"(EVENT_OPEN_PANEL {"str":"Panel_bag","mParam":{"tab":2},"from":"npc"})"}},
        {"openPanel", R"({"name":"Panel_wing","event":{"tab":1}})", {R"(open Panel_wing {"tab":1})"}},
        {"openPanel", R"({"name":"Panel_wing"})", {"open Panel_wing null"}},
        {"closePanel", R"({"name":"Panel_wing","event":1})", {"close Panel_wing silent"}},
        {"closePanel", R"({"name":"Panel_wing"})", {"close Panel_wing sound"}},
        {"setPanelData", R"({"name":"Panel_boss","actions":{"var":"btn","does":[["setVisible",false]]}})",
         {R"(setPanelData Panel_boss {"var":"btn","does":[["setVisible",false]]})"}},
        {"close", R"({"name":"Panel_shop"})", {R"(EVENT_CLOSE_PANEL {"str":"Panel_shop"})"}},
        {"smBattle", R"({"team_id":2,"team_label":"[蓝]"})",
         {"color 0000ff", "text [蓝]战神", "hideGuild", "layout"}},
        {"smBattle", R"({"team_id":1,"team_label":"[红]"})",
         {"color ff0000", "text [红]战神", "hideGuild", "layout"}},
        {"smBattle", R"({"clearFlag":1})", {"color ffffff", "text 战神", "hideGuild", "layout"}},
        {"smBattle", R"({})", {"hideGuild", "layout"}},
        {"wwdzAct", R"({"namepre":"神秘人"})", {"color ffff00", "text 神秘人", "hideGuild", "layout"}},
        {"wwdzAct", R"({"nameflag":"第一"})", {"color ff0000", "text 第一", "hideGuild", "layout"}},
        {"wwdzAct", R"({"clearFlag":true})", {"color ffffff", "text 战神", "hideGuild", "layout"}},
        {"wwdzAct", R"({"clearFlag":false})", {"hideGuild", "layout"}},
        {"KHcandidate", R"({"KHcandidate":"王者之师"})", {"title self", "title 7"}},
        {"continueTask", R"({"taskId":1000,"step":3})",
         {R"(EVENT_CONTINUE_TASK {"params":{"taskId":1000,"step":3}})"}},
        {"Panel_wing_jinjie", R"({"cmd":"info","level":3})",
         {R"(EVENT_PUSH_PANEL_DATA {"type":"Panel_wing_jinjie","data":{"cmd":"info","level":3}})"}},
        {"RedNodeManager", R"({})", {R"(EVENT_PUSH_PANEL_DATA {"type":"RedNodeManager","data":{}})"}},
    };
    for (const Case& k : cases) {
        // A new client for each row, so that stored state such as the palace candidate cannot hide
        // the effect of a later row.
        ScriptClient c;
        c.push(k.type, k.data);
        EXPECT_EQ(c.j, k.expected) << k.type << " " << k.data;
        // Routing a push must not send anything back to the server.
        EXPECT_TRUE(c.socket.sent.empty()) << k.type;
    }
}

// The switches are read through G() and not through the client, so each one is set and then
// cleared again, which also leaves them at 0 for whatever runs next.
TEST(ScriptChannel, NameMarksSetTheAttackSwitches) {
    ScriptClient c;
    c.push("smBattle", R"({"team_id":1})");
    EXPECT_EQ(G().num(GKey::G_AttackCamp), 1);
    c.push("smBattle", R"({"clearFlag":1})");
    EXPECT_EQ(G().num(GKey::G_AttackCamp), 0);
    c.push("wwdzAct", R"({"nameflag":"x"})");
    EXPECT_EQ(G().num(GKey::G_AttackWwdz), 1);
    c.push("wwdzAct", R"({"clearFlag":1})");
    EXPECT_EQ(G().num(GKey::G_AttackWwdz), 0);

    // Without the main role's plate nothing changes.
    c.views.hasPlate = false;
    c.j.clear();
    c.push("smBattle", R"({"team_id":2})");
    EXPECT_TRUE(c.j.empty());
    // The switch still held 0 from the clear above, so a push that set it before looking for the
    // plate would show here.
    EXPECT_EQ(G().num(GKey::G_AttackCamp), 0);
}

TEST(ScriptChannel, PalaceCandidateRedrawsOnlyOnAChange) {
    ScriptClient c;
    c.setMainRole(false);
    c.push("KHcandidate", R"({"KHcandidate":"王者之师"})");
    EXPECT_TRUE(c.j.empty());
    // The name must not be stored while there is no avatar. If it were, the same push after
    // entering the world would count as unchanged and the title would never be drawn.
    EXPECT_EQ(c.net.state().KHcandidate, "");

    c.setMainRole(true);
    c.push("KHcandidate", R"({"KHcandidate":"王者之师"})");
    EXPECT_EQ(c.net.state().KHcandidate, "王者之师");
    EXPECT_EQ(c.j, (Journal{"title self", "title 7"}));
    c.j.clear();
    c.push("KHcandidate", R"({"KHcandidate":"王者之师"})");
    // The third push carries the stored name again, so nothing is redrawn.
    EXPECT_TRUE(c.j.empty());
}

TEST(ScriptChannel, ClearTradeRecordStoresTheEmptyRecordOfThatRole) {
    ScriptClient c;
    c.net.state().mTradeLocalRecord = {platform::Json{{"mTradeTarget", "法师"}}};
    c.net.state().mThisTradeItems[0] = {};
    c.net.state().mThisTradeItems[1] = {};
    c.push("clearTradeRecord", R"({"seedName":"seed7"})");
    EXPECT_TRUE(c.net.state().mTradeLocalRecord.empty());
    EXPECT_TRUE(c.net.state().mThisTradeItems.empty());
    // The record is overwritten, not removed: the key is "tradeRecord" plus the seedName, and the
    // value is an empty JSON array in base64.
    EXPECT_EQ(c.store.get("tradeRecordseed7"), platform::base64Encode("[]"));
}

TEST(ScriptChannel, AlertAnswersGoToTheNamedScript) {
    ScriptClient c;
    platform::Json alert;
    // Keeps the alert as it was raised, because the two answer calls take that same data to find
    // the script path and the ids.
    c.net.addEventListener(Notify::EVENT_PANEL_ON_ALERT, [&](Event& e) { alert = e.data; });
    c.push("alert", R"({"msg":"确定?","path":"npc.marry.onPanelData","actionid":"agree","cancelid":"refuse","param":{"who":"x"}})");
    ASSERT_TRUE(alert.is_object());
    c.net.ServerAlertConfirm(alert, 3);
    c.net.ServerAlertCancel(alert);
    using R = std::pair<std::string, std::string>;
    // Both answers go to the path in the alert. Confirming sends actionid and adds the argument as
    // args; cancelling sends the cancelid value under the key actionid, without args.
    EXPECT_EQ(c.scriptRequests(),
              (std::vector<R>{R{"npc.marry.onPanelData", R"({"actionid":"agree","param":{"who":"x"},"args":3})"},
                              R{"npc.marry.onPanelData", R"({"actionid":"refuse","param":{"who":"x"}})"}}));

    platform::LogCapture log;
    // With no path there is nowhere to send the answer, so the count stays at the 2 requests made
    // above and a log line is written.
    c.net.ServerAlertConfirm(platform::Json{{"actionid", 1}}, 1);
    EXPECT_EQ(c.socket.sent.size(), 2u);
    EXPECT_TRUE(log.contains("alert without a script path"));
}

TEST(ScriptChannel, DataThatIsNotAJsonObjectIsDroppedWithAConsoleLine) {
    // Three types with handlers and one without, to show that the object check covers the types
    // that are merely passed on too. The data mixes valid JSON of the wrong kind with text that
    // does not parse.
    for (const char* type : {"open", "alert", "smBattle", "Panel_bag"}) {
        for (const char* data : {"[1,2]", "42", "\"text\"", "null", "{broken", ""}) {
            platform::LogCapture log;
            ScriptClient c;
            c.push(type, data);
            EXPECT_TRUE(c.j.empty()) << type << " " << data;
            EXPECT_TRUE(log.contains(fmt::format("script: push '{}' dropped: its data is not a JSON object", type)))
                << type << " " << data;
        }
    }
}

TEST(ScriptChannel, PanelPushesWithoutThePanelFrameworkOrANameDoNothing) {
    platform::LogCapture log;
    ScriptClient c;
    // Without a name nothing is opened, so the journal's first entry comes from the next push.
    c.push("openPanel", R"({"event":{}})");
    c.push("closePanel", R"({"name":5})");  // a number is taken as its text
    EXPECT_EQ(c.j, (Journal{"close 5 sound"}));
    // Takes the framework away while the client lives on; the journal then has to stay at the one
    // line it already holds.
    c.panelsToken.reset();
    c.push("openPanel", R"({"name":"Panel_bag"})");
    EXPECT_EQ(c.j.size(), 1u);
    EXPECT_TRUE(log.contains("push 'openPanel' while the panel framework is not loaded"));
}

TEST(ScriptChannel, ModulesPickTheirOwnType) {
    ScriptClient c;
    int wing = 0, other = 0;
    // Both listeners hear the same event name, so a module has to compare the type field itself to
    // pick out its own pushes.
    c.net.addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [&](Event& e) {
        if (e["type"] == "Panel_wing_jinjie") ++wing;
    });
    c.net.addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [&](Event& e) {
        if (e["type"] == "Panel_bag") ++other;
    });
    c.push("Panel_wing_jinjie", R"({"cmd":"up"})");
    EXPECT_EQ(wing, 1);
    EXPECT_EQ(other, 0);
}

TEST(ScriptChannel, ShortPushIsDropped) {
    platform::LogCapture log;
    ScriptClient c;
    // Only the first of the two strings is written, so the parser runs out of data and drops the
    // message before any routing.
    native::ByteArray msg(Writer(NetProtocol::cNotifyPushLuaTable).z("Panel_bag").bytes());
    c.net.ParseMsg(msg);
    EXPECT_TRUE(c.j.empty());
    EXPECT_TRUE(log.contains("(cNotifyPushLuaTable): short or malformed message dropped"));
}
