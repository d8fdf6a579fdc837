/*
 * Checks how NetClient turns notices into events, chat lines, prompts and requests, and how it
 * answers questions about the bag, tasks and attributes. The notice tests name their events with
 * listen, then feed a server message through deliver or call the client directly, and read what
 * was raised from got and what was sent from takeSent. The expected event lists therefore depend
 * on what the test listened for. The query tests write the client's state by hand and read it back
 * through its getters.
 */
#include "GameStateFixture.h"

#include "app/core/CString.h"

namespace st = testserver::state;

namespace {
const std::string G = "<font color='#00FF00'>";
const std::string E = "</font>";

NetItem item(int pos, int type, int number) {
    NetItem it;
    it.position = pos;
    it.mTypeID = type;
    it.mNumber = number;
    return it;
}
}  // namespace

TEST(Alert, LevelsReachTheirPlacesWithDigitColouring) {
    struct Case {
        int lv;
        const char* msg;
        std::string shown;
        NetClient::AlertPlaces places;
        bool chatLine;
    };
    // The flags follow the decimal digits of lv from the units upward, a 1 turning a place on:
    // 11010 reads 0, 1, 0, 1, 1, and 2 turns on none. Digit runs are wrapped in the green tag, but
    // the last row shows that text already inside a font tag keeps its own colour.
    const Case cases[] = {
        {1, "获得 3 件, 共 120", "获得 " + G + "3" + E + " 件, 共 " + G + "120" + E, {true, false, false, false, false}, false},
        {11, "第2名", "第" + G + "2" + E + "名", {true, true, false, false, false}, true},
        {100, "失去: 金币 x500", "失去: 金币 x" + G + "500" + E, {false, false, true, false, false}, false},
        {2, "7", G + "7" + E, {false, false, false, false, false}, false},
        {11010, "a<font color='#fff'>1</font>b 22", "a<font color='#fff'>1</font>b " + G + "22" + E,
         {false, true, false, true, true}, true},
    };
    for (const auto& c : cases) {
        // A new client per row keeps the chat history at zero or one line.
        gs::Fixture f;
        f.listen({Notify::EVENT_NOTIFY_ALERT});
        f.deliver(st::alert(c.lv, 0, c.msg));
        ASSERT_EQ(f.got.size(), 1u) << c.lv;
        const auto& p = f.got[0].data["params"];
        EXPECT_EQ(p["lv"], c.lv);
        EXPECT_EQ(p["flags"], 0);
        EXPECT_EQ(p["msg"], c.shown) << c.lv;
        const auto places = NetClient::alertPlaces(p["lv"].get<int>());
        EXPECT_EQ(places.lowerMiddle, c.places.lowerMiddle) << c.lv;
        EXPECT_EQ(places.chat, c.places.chat) << c.lv;
        EXPECT_EQ(places.lowerLeft, c.places.lowerLeft) << c.lv;
        EXPECT_EQ(places.topMiddle, c.places.topMiddle) << c.lv;
        EXPECT_EQ(places.banner, c.places.banner) << c.lv;
        ASSERT_EQ(f.net->state().mChatHistroy.size(), c.chatLine ? 1u : 0u) << c.lv;
        if (c.chatLine) {
            EXPECT_EQ(f.net->state().mChatHistroy[0].m_strType, CString::str_chat_system);
            EXPECT_EQ(f.net->state().mChatHistroy[0].m_strMsg, c.shown);
            EXPECT_EQ(f.net->state().mChatHistroy[0].m_uSrcId, 0u);
        }
    }
}

TEST(Alert, NothingWithoutLevelOrText) {
    gs::Fixture f;
    f.listen({Notify::EVENT_NOTIFY_ALERT});
    f.net->alert(std::nullopt, 0, std::string("x"));
    f.net->alert(1, 0, std::nullopt);
    f.net->alert(1, 0, std::string());
    EXPECT_TRUE(f.got.empty());
}

TEST(Alert, FriendRequests) {
    // The name before the space is what the client looks up, answers and prompts with.
    const std::string text = "小明 想加你为好友";
    {  // Already a friend: shown again at level 1, no prompt, no answer.
        gs::Fixture f;
        f.net->state().mFriends["小明"].name = "小明";
        f.net->state().mFriends["小明"].title = 100;
        f.listen({Notify::EVENT_NOTIFY_ALERT, Notify::EVENT_POP_ALERT});
        f.net->alert(10, 0, text);
        EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_NOTIFY_ALERT", "EVENT_NOTIFY_ALERT"}));
        EXPECT_EQ(f.got[0].data["params"]["lv"], 10);
        EXPECT_EQ(f.got[1].data["params"], (platform::Json{{"lv", 1}, {"flags", 0}, {"msg", text}}));
        EXPECT_TRUE(f.takeSent().empty());
    }
    {  // The requester's name under another title (blocked) is no friend: the prompt opens.
        gs::Fixture f;
        f.net->state().mFriends["小明"].name = "小明";
        f.net->state().mFriends["小明"].title = 20;
        f.listen({Notify::EVENT_NOTIFY_ALERT, Notify::EVENT_POP_ALERT});
        f.net->alert(10, 0, text);
        EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_NOTIFY_ALERT", "EVENT_POP_ALERT"}));
    }
    {  // Automatic agreement.
        gs::Fixture f;
        nettest::Settings settings;
        settings.values["autoAgreeFriend"] = 1;
        f.live.provide<services::Settings>(&settings);
        f.net->alert(10, 0, text);
        auto sent = f.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], gs::B().s(NetProtocol::cReqFriendChange).z("小明").i(100).b);
    }
    {  // Otherwise the request prompt.
        gs::Fixture f;
        // Just the prompt is listened for, so a level 10 notice like the one in the blocked case
        // is not counted here.
        f.listen({Notify::EVENT_POP_ALERT});
        f.net->alert(10, 0, text);
        ASSERT_EQ(f.got.size(), 1u);
        EXPECT_EQ(f.got[0].data["params"], (platform::Json{{"mType", "friend"}, {"data", "小明"}}));
    }
}

TEST(AlertLocalMsg, AlertKindShowsAtOnceOtherKindsQueue) {
    gs::Fixture f;
    f.listen({Notify::EVENT_NOTIFY_ALERT, Notify::EVENT_ADD_ALERT});
    f.net->alertLocalMsg("背包已满");
    f.net->alertLocalMsg("比奇城", "map", platform::Json{{"x", 1}}, true);
    // Opened just before the unknown kind, so the captured name comes from that call, which raises
    // no event.
    platform::LogCapture cap;
    f.net->alertLocalMsg("?", "nowhere");
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_NOTIFY_ALERT", "EVENT_ADD_ALERT"}));
    EXPECT_EQ(f.got[0].data["params"]["lv"], 1);
    EXPECT_EQ(f.got[1].data, (platform::Json{{"msg", "比奇城"}, {"type", "map"}, {"param", {{"x", 1}, {"firstInQueue", true}}}}));
    // The map kind is also stored in its own list, while the alert kind leaves its list empty.
    ASSERT_EQ(f.net->state().m_alertListMap.size(), 1u);
    EXPECT_TRUE(f.net->state().m_alertListAlert.empty());
    EXPECT_TRUE(cap.contains("nowhere"));
}

TEST(Queries, BagAndTaskAndSideTable) {
    gs::Fixture f;
    // -999 means that no bag slot holds the type.
    EXPECT_EQ(f.net->getItemPosByType(30001), -999);
    EXPECT_FALSE(f.net->getNetItemById(30001));
    EXPECT_EQ(f.net->getTypeItemNum(30001), 0);
    EXPECT_EQ(f.net->getTypeItemNum(platform::Json()), 0);
    EXPECT_FALSE(f.net->isPosInBag(80));
    f.net->state().mBagSlotAdd = 1;
    // Without additions the bag ends at position 79; one added slot makes 80 valid.
    EXPECT_TRUE(f.net->isPosInBag(80));

    f.net->state().mItems[7] = item(7, 30001, 4);
    f.net->state().mItems[3] = item(3, 30001, 2);
    f.net->state().mItems[100] = item(100, 30001, 9);  // beyond the open bag
    f.net->state().mItems[3501] = item(3501, 50001, 6);
    // The lowest position wins, 3 over 7. The count is 4 + 2 = 6, leaving out the 9 at position
    // 100, and the free slots are 81 - 2 = 79.
    EXPECT_EQ(*f.net->getNetItemById(30001), 3);
    EXPECT_EQ(f.net->getTypeItemNum(30001), 6);
    EXPECT_EQ(f.net->getGemNumByType(50001), 6);
    EXPECT_EQ(f.net->getBagCount(), 2);
    EXPECT_EQ(f.net->getLeftBagNum(), 79);

    f.net->state().mTasks[1000].mState = 23;
    EXPECT_EQ(f.net->checkTaskState(1000), std::make_pair(2, 3));
    f.net->state().mTasks[1000].mState = -23;
    // For -23 the first part rounds down to -3 instead of truncating to -2, while the remainder
    // keeps its sign as -3.
    EXPECT_EQ(f.net->checkTaskState(1000), std::make_pair(-3, -3));
    EXPECT_FALSE(f.net->checkTaskState(5));

    EXPECT_EQ(f.net->getNetAttr(55, 61), 0);
    f.net->lasting()._netAttrs[55].values[61] = 3;
    f.net->setNetAttr(55, 61, 4);  // no view of actor 55: its entry goes
    EXPECT_EQ(f.net->lasting()._netAttrs.count(55), 0u);
}

TEST(Queries, CheckBagFullWarnsByFreeSlots) {
    gs::Fixture f;
    f.listen({Notify::EVENT_PANEL_ON_ALERT, Notify::EVENT_POP_ALERT});
    // 76 of 80 slots taken leaves 4 free and stays silent; the 77th leaves 3 and raises the
    // prompt; a full bag opens the bagfull panel instead. The last three slots are filled without
    // a check between them, so one more event is expected.
    for (int p = 0; p < 76; ++p) f.net->state().mItems[p].mTypeID = 1;
    f.net->checkBagFull();
    EXPECT_TRUE(f.got.empty());
    f.net->state().mItems[76].mTypeID = 1;
    f.net->checkBagFull();
    for (int p = 77; p < 80; ++p) f.net->state().mItems[p].mTypeID = 1;
    f.net->checkBagFull();
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_POP_ALERT", "EVENT_PANEL_ON_ALERT"}));
    EXPECT_EQ(f.got[1].data, (platform::Json{{"panel", "bagfull"}, {"visible", true}}));
}
