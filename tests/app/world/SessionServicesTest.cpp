// The services of action links, item rules and sound switches in a production session: each
// reaches the module that is live at the call, also after that module was rebuilt.
#include "WorldFixture.h"

#include "app/ui/ActionLink.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/TipsManager.h"
#include "app/net/NetProtocol.h"
#include "app/services/Chat.h"
#include "app/services/Inventory.h"
#include "app/services/Requests.h"
#include "app/services/SoundControl.h"
#include "app/services/Tips.h"
#include "app/services/Walks.h"
#include "platform/Log.h"
#include "testserver/GameState.h"

namespace {

struct SessionServices : worldtest::Fixture {
    // Reads the leading number of each recorded message, in sending order. Every message gets a
    // reader of its own, so reading starts at its first byte. The list runs from the last clear()
    // of the socket's record, or from the start of the session.
    std::vector<uint16_t> sentIds() const {
        std::vector<uint16_t> out;
        for (const auto& bytes : socket->sent) out.push_back(native::ByteArray(bytes).readUShort());
        return out;
    }
};

TEST_F(SessionServices, EachReachesTheLiveModuleAcrossRebuilds) {
    namespace np = NetProtocol;
    // The empty name is the pass without a reload. The rebuilds add up in one session: the
    // "MainRole" pass runs with the network client and the layer manager already rebuilt.
    for (std::string_view module : {"", "NetClient", "LayerManager", "MainRole"}) {
        SCOPED_TRACE(std::string(module));
        if (!module.empty()) {
            ASSERT_TRUE(session->reload(module));
        }
        step(1.0 / 60);
        ASSERT_TRUE(FrameworkModule::current());
        // Both sides are compared as pointers to the service's base type. The cast shifts the
        // address to that base part, so equality means the very same live object.
        EXPECT_EQ(services::soundControl(), static_cast<services::SoundControl*>(&FrameworkModule::current()->sound()));
        EXPECT_EQ(services::walks(), static_cast<services::Walks*>(MainRole::current()));

        // Drops what the reload and the frame may have sent, so that the exact list below holds
        // just the four requests.
        socket->sent.clear();
        services::Requests* requests = services::requests();
        ASSERT_TRUE(requests);
        requests->pushLuaTable("player.x", "{}");
        requests->directFly(7);
        requests->serverScript("@a");
        requests->joinGuild("龙城", 0);
        EXPECT_EQ(sentIds(), (std::vector<uint16_t>{np::cReqPushLuaTable, np::cReqDirectFly, np::cReqServerScript,
                                                    np::cReqJoinGuild}));
        // The other three messages are passed over by their id, so one pair is left, with its
        // payload unchanged.
        EXPECT_EQ(scriptRequests(), (std::vector<std::pair<std::string, std::string>>{{"player.x", "{}"}}));
    }
}

TEST_F(SessionServices, TheSessionsOwnAnswersReadTheLiveClient) {
    namespace np = NetProtocol;
    // A definition that is not held is asked for once; a held one answers by id and by name.
    socket->sent.clear();
    EXPECT_EQ(services::inventory().itemDef(21001), nullptr);
    EXPECT_EQ(sentIds(), std::vector<uint16_t>{np::cReqGetItemDesp});
    ItemDef def;
    def.mTypeID = 21001;
    def.mName = "屠龙";
    // Written straight into the client's state, without a server message. A lookup by name needs
    // both entries: the name leads to the id and the id to the definition. The checks compare
    // addresses, so an answer must point at the held record and not at a copy.
    net().state().mItemDesp[21001] = def;
    net().state().mItemDespNames["屠龙"] = 21001;
    EXPECT_EQ(services::inventory().itemDef(21001), &net().state().mItemDesp.at(21001));
    EXPECT_EQ(services::inventory().itemDefOf("21001"), &net().state().mItemDesp.at(21001));
    EXPECT_EQ(services::inventory().itemDefOf("屠龙"), &net().state().mItemDesp.at(21001));
    NetItem worn;
    worn.mTypeID = 21001;
    // Items are held by position and a position may be negative; one without an item, such as 3,
    // answers null.
    net().state().mItems[-4] = worn;
    net().state().mBagSlotAdd = 8;
    EXPECT_EQ(services::inventory().itemAt(-4), &net().state().mItems.at(-4));
    EXPECT_EQ(services::inventory().itemAt(3), nullptr);
    EXPECT_EQ(services::inventory().bagSlotAdd(), 8);
    EXPECT_EQ(services::inventory().ownRole(), std::nullopt) << "no main avatar yet";
    // The level, job and partner's name are set on the actor before refreshMainAvatar(), and the
    // answers are read after it.
    native::NetGhost& me = put(7, native::GHOST_THIS);
    me.setNetValue(native::net_level, int64_t(45));
    me.setNetValue(native::net_job, int64_t(101));
    me.setNetValue(native::net_love_name, std::string("伴侣"));
    role().refreshMainAvatar(false);
    ASSERT_TRUE(services::inventory().ownRole());
    EXPECT_EQ(services::inventory().ownRole()->level, 45);
    EXPECT_EQ(services::inventory().ownRole()->job, 101);
    EXPECT_EQ(services::inventory().ownLoveName(), "伴侣");

    // A notice goes out as the network client's alert event.
    listen({Notify::EVENT_NOTIFY_ALERT});
    services::tips().notice("公会已满", 1, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second["params"]["msg"], "公会已满");

    // The chat's player menus need their screen: a console line while it is shut.
    platform::LogCapture log;
    // What follows the prefix is the player's name, and the prefix chooses the window whose menu
    // is wanted. The log is captured before the click, or the line would be missed.
    util::clickAction("local_func_chat_张三");
    EXPECT_TRUE(log.contains("chat window: not open, no player menu for 张三"));
    util::clickAction("local_func_minichat_李四");
    EXPECT_TRUE(log.contains("mini chat: not loaded, no player menu for 李四"));
}

TEST_F(SessionServices, ATipsLinkOpensTheTipsWindowOfAHeldItem) {
    ASSERT_TRUE(enterGameScene());
    step(0.1);
    testserver::state::Def def;
    def.name = "屠龙";
    def.type = 21001;
    def.icon = 1;
    // Here the definition arrives as a server message through the client's parser, so the links
    // depend on what parsing stores.
    native::ByteArray m(testserver::state::itemDesp(def).bytes());
    net().ParseMsg(m);
    TipsManager* tips = TipsManager::current();
    ASSERT_TRUE(tips);
    // One link names the item, the other gives its id behind "event:"; both must open the window.
    for (const char* link : {"tips_屠龙", "event:tips_21001"}) {
        // Closed first, or a window left open by the link before would pass the check.
        tips->close();
        step(0.5);  // past the throttle of the tips window
        MyUtil::clickUrl(link);
        EXPECT_TRUE(tips->tips()) << link;
    }
    tips->close();
    step(0.5);
    socket->sent.clear();
    MyUtil::clickUrl("tips_无名");
    EXPECT_FALSE(tips->tips()) << "a definition not held shows nothing";
    EXPECT_EQ(sentIds(), std::vector<uint16_t>{NetProtocol::cReqGetItemDesp}) << "and is asked for";
}

}  // namespace
