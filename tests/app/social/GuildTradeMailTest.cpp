#include <cstdlib>
#include <ctime>

#include "../net/GameStateFixture.h"

#include <set>

#include "app/services/Events.h"
#include "app/util/Json.h"
#include "platform/Crypto.h"
#include "testserver/SocialState.h"

namespace np = NetProtocol;
namespace so = testserver::social;

namespace {

class OpenRecorder final : public services::PanelFramework {
public:
    // open() only records the call and leaves openNames alone. A test that wants isOpen() to
    // answer true has to insert the name itself.
    void dispose() override {}
    void open(const std::string& name, const platform::Json& event) override { opened.push_back({name, event}); }
    bool isOpen(const std::string& name) override { return openNames.count(name) > 0; }
    std::vector<std::pair<std::string, platform::Json>> opened;
    std::set<std::string> openNames;
};

// The server time `now` is left at its default here. A test that cares about a gift's age sets it
// afterwards.
so::Gift gift(const std::string& giver, int date) {
    so::Gift g;
    g.giver = giver;
    g.date = date;
    return g;
}

// Keeps the red-dot events in arrival order as (id, show) pairs, so back() is the latest state.
// The listener captures `this`, so the object must stay at its address while the client can still
// raise the event.
struct Dots {
    std::vector<std::pair<int, bool>> set;
    void install(NetClient& n) {
        n.addEventListener(services::events::EVENT_RED_DOT, [this](Event& e) {
            // An event without an id or without a show flag is recorded as 0 or false instead of
            // throwing.
            set.push_back({e.data.value("id", 0), e.data.value("show", false)});
        });
    }
};

}  // namespace

TEST(Friends, RelationsAndTheFirstFriendAchievement) {
    gs::Fixture f;
    f.listen({Notify::EVENT_FRIEND_FRESH, Notify::EVENT_NOTIFY_ALERT});
    f.deliver(so::friendChange("甲", 100));  // login burst: no notice
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_FRIEND_FRESH"}));
    EXPECT_EQ(f.takeSent().size(), 1u);
    // The same kind of message is quiet before this flag is set and raises a notice after it,
    // which is the difference the two halves of the test compare.
    f.net->state().loginEnded = true;
    f.got.clear();
    f.deliver(so::friendChange("乙", 100));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_NOTIFY_ALERT", "EVENT_FRIEND_FRESH"}));
    EXPECT_EQ(f.got[0].data["params"]["msg"], "乙已成为你的好友");
    // Relation -1 takes the name out of mFriends. The second name was never a friend, so its
    // removal must not leave an empty entry behind either.
    f.deliver(so::friendChange("甲", -1));
    f.deliver(so::friendChange("无名", -1));
    EXPECT_EQ(f.net->state().mFriends.count("甲"), 0u);
    EXPECT_EQ(f.net->state().mFriends.count("无名"), 0u);
    f.deliver(so::friendChange("乙", NetClient::kRelationBlocked));
    EXPECT_TRUE(f.net->isBlocked("乙"));
}

TEST(Friends, OwnGuildTitleChanges) {
    struct Case {
        std::vector<int> titles;
        std::optional<std::string> last;
    };
    // Each row is a run of titles sent to a fresh client, with the mType expected on the last
    // event. Going from 102 to 0 is "quit", while going from 102 to 200 changes the title inside
    // the guild and must carry no mType at all.
    const Case cases[] = {{{102}, "enter"}, {{1000}, "create"}, {{102, 200}, std::nullopt}, {{102, 0}, "quit"}};
    for (const auto& c : cases) {
        gs::Fixture f;
        f.listen({Notify::EVENT_GUILD_MSG});
        for (int t : c.titles) f.deliver(testserver::Writer(np::cNotifyGuildInfo).z(t ? "行会" : "").i(t));
        // Every message raises exactly one guild event, also when no mType is due. An ASSERT is
        // used because back() below needs a non-empty list.
        ASSERT_EQ(f.got.size(), c.titles.size());
        const auto& d = f.got.back().data;
        if (c.last)
            EXPECT_EQ(d["mType"], *c.last);
        else
            EXPECT_FALSE(d.contains("mType"));
    }
}

TEST(GuildGifts, ReplacedByGiverAndTimeAndDeadOnesRemoved) {
    gs::Fixture f;
    OpenRecorder panels;
    Dots dots;
    dots.install(*f.net);
    f.live.provide<services::PanelFramework>(&panels);
    f.listen({Notify::EVENT_GUILD_GIFT});

    so::Gift a = gift("甲", 1000);
    // The gift is 100 old at this server time. That is within its lifetime, so it is kept and its
    // panel opens.
    a.now = 1100;
    f.deliver(so::giftGuildInfo(a));
    ASSERT_EQ(f.net->lasting().guildGifts.size(), 1u);
    ASSERT_EQ(panels.opened.size(), 1u);
    EXPECT_EQ(panels.opened[0].first, "Panel_hongbao");
    EXPECT_EQ(panels.opened[0].second["gname"], "甲");

    // From here on the framework reports the panel as open. The two gifts that follow must then
    // leave the count of opened panels at 1.
    panels.openNames.insert("Panel_hongbao");
    so::Gift b = gift("乙", 1050);
    b.now = 1100;
    f.deliver(so::giftGuildInfo(b));
    so::Gift a2 = a;  // same giver and time: replaces in place
    a2.sharesLeft = 3;
    a2.takers = {"丙_20", "丁_10"};
    f.deliver(so::giftGuildInfo(a2));
    ASSERT_EQ(f.net->lasting().guildGifts.size(), 2u);
    // The update changed the shares and takers of the entry at index 0 and did not move it behind
    // "乙".
    EXPECT_EQ(f.net->lasting().guildGifts[0].gname, "甲");
    EXPECT_EQ(f.net->lasting().guildGifts[0].grnumber, 3);
    EXPECT_EQ(f.net->lasting().guildGifts[0].takers.size(), 2u);
    EXPECT_EQ(panels.opened.size(), 1u);

    // Taken by the player: raised, and the kept entry leaves.
    so::Gift a3 = a2;
    a3.picked = 1;
    f.deliver(so::giftGuildInfo(a3));
    ASSERT_EQ(f.net->lasting().guildGifts.size(), 1u);
    EXPECT_EQ(f.net->lasting().guildGifts[0].gname, "乙");
    // Four deliveries gave four events. The gift already picked still raised its event, although
    // its entry was dropped from the list.
    EXPECT_EQ(f.got.size(), 4u);

    // A packet past its lifetime is not takeable; that server time puts "乙" exactly at its lifetime.
    so::Gift c = gift("戊", 1000);
    // Age is server time minus date. "戊" is 50 past its lifetime and "乙", dated 1050, is exactly
    // at it. The empty list below shows that an age equal to the lifetime already counts as dead,
    // and that one message also clears out older entries.
    c.now = 1050 + c.lifetime;
    f.deliver(so::giftGuildInfo(c));
    EXPECT_TRUE(f.net->lasting().guildGifts.empty());
    ASSERT_FALSE(dots.set.empty());
    EXPECT_EQ(dots.set.back(), (std::pair<int, bool>{64, false}));

    f.deliver(so::giftGuildInfo(b));  // "乙" at an earlier server time is takeable again
    EXPECT_EQ(dots.set.back(), (std::pair<int, bool>{64, true}));
    // A gift is identified by giver and time together. Removing the last one has to turn the dot
    // off as well.
    f.net->removeGuildGift("乙", 1050);
    EXPECT_TRUE(f.net->lasting().guildGifts.empty());
    EXPECT_EQ(dots.set.back(), (std::pair<int, bool>{64, false}));
}

TEST(GuildList, FullListReplacesAndResponseMerges) {
    gs::Fixture f;
    f.listen({Notify::EVENT_GUILD_LIST, Notify::EVENT_GUILD_MEMBER});
    auto item = [](const std::string& name, int members, const std::string& leader, int entering) {
        return std::move(testserver::Writer(np::cNotifyListGuildItem)
                             .z(name).i(members).z("d").i(40).i(entering).z(leader).i(2).i(100).i(50));
    };
    // The begin and end messages bracket a full list. "空会" reports 0 members and is left out, so
    // one guild remains from the two items.
    f.deliver(testserver::Writer(np::cNotifyListGuildBegin));
    f.deliver(item("甲会", 10, "甲", 1));
    f.deliver(item("空会", 0, "乙", 1));
    f.deliver(testserver::Writer(np::cNotifyListGuildEnd));
    ASSERT_EQ(f.net->state().mGuildList.size(), 1u);
    EXPECT_EQ(f.net->state().mCharacter.num_enter, 2);
    // This answer starts with its count of 2. "甲会" is found by name and updated in place from 10
    // to 11 members, and "乙会" is added behind it, so index 0 stays valid for the checks below.
    f.deliver(testserver::Writer(np::cResListGuild).i(2).z("甲会").i(11).z("新").i(41).z("甲").z("乙会").i(3).z("").i(1).z("乙"));
    ASSERT_EQ(f.net->state().mGuildList.size(), 2u);
    EXPECT_EQ(f.net->state().mGuildList[0].mMemberNumber, 11);
    f.deliver(testserver::Writer(np::cResListGuildMember).z("甲会").i(100).i(1).z("丙").s(102).s(1).s(0).s(1).s(30).i(5).i(6).i(7).i(8));
    EXPECT_EQ(f.net->state().mGuildList[0].mEnteringMembers.size(), 1u);
    EXPECT_TRUE(f.net->state().mGuildList[0].mRealMembers.empty());
    // The whole list, the merged answer and the member answer together raise one list event and
    // one member event. A second list event would make this comparison fail.
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_GUILD_LIST", "EVENT_GUILD_MEMBER"}));
    EXPECT_EQ(f.got[1].data["data"]["mEnteringMembers"][0]["nick_name"], "丙");
}

TEST(Trade, CompletedTradeWritesTheExactRecord) {
    // The record prints local time. Without a fixed zone the expected 03:04 would depend on the
    // machine, and tzset() makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    gs::Fixture f;
    f.enterWorld();
    nettest::ScratchStore store;
    // The seed name becomes the end of the store key, which is why "tradeRecordseed7" is read back
    // below.
    f.live.session.gameVars().seedName = "seed7";
    nettest::WallClock wall;
    wall.now = 1704164640;  // 2024-01-02 03:04 UTC
    f.live.provide<services::WallClock>(&wall);
    // Item names in the record come from these definitions. They must be in place before the trade
    // completes.
    f.net->state().mItemDesp[10001].mName = "木剑";
    f.net->state().mItemDesp[20001].mName = "布衣";
    f.listen({Notify::EVENT_OPEN_PANEL, Notify::EVENT_TRADE_MONEYCHANGE, Notify::EVENT_TRADE_ITEMCHANGE});

    // The first state that names a partner opens the trade panel and then reports the money. The
    // exact list also fixes that order.
    f.deliver(so::tradeInfo(0, "乙", 0, 0));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_OPEN_PANEL", "EVENT_TRADE_MONEYCHANGE"}));
    // Side 100 is what the player gives and side 101 what he receives. The record therefore shows
    // "木剑*2" as lost and "布衣*1" as gained.
    f.deliver(so::tradeItem(100, 3, 10001, 2));
    f.deliver(so::tradeItem(101, 5, 20001, 1));
    f.deliver(so::tradeItem(101, 6, 99999, 1));  // no definition: left out
    f.deliver(so::tradeInfo(5, "乙", 0, 0));
    // The closing state carries result 1 but an empty partner and 0 money. The record still names
    // "乙" and 5元宝, so both must have been kept from the states before it.
    f.deliver(so::tradeInfo(0, "", 0, 1));
    ASSERT_EQ(f.net->state().mTradeLocalRecord.size(), 1u);
    const std::string text =
        "<font color='#00FF00'>2024-01-02 03:04</font><br/>对象:<font color='#FF0000'>乙</font><br/>"
        "失去:木剑*2、5元宝<br/>获得:布衣*1<br/>";
    EXPECT_EQ(f.net->state().mTradeLocalRecord[0], text);
    EXPECT_EQ(f.net->state().mTradeInviter, "");

    // Storing writes the records as a JSON array in base64 under the seed's key. It also empties
    // both item lists, which the last two checks rely on.
    f.net->storeTradeRecord();
    ASSERT_FALSE(store.get("tradeRecordseed7").empty());
    auto decoded = platform::base64Decode(store.get("tradeRecordseed7"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(platform::Json::parse(*decoded), platform::Json::array({text}));
    EXPECT_TRUE(f.net->state().mThisTradeItems.empty());
    EXPECT_TRUE(f.net->state().mDesTradeItems.empty());
}

TEST(Trade, RecordPartsAndTheRefusal) {
    gs::Fixture f;
    // The first amount is what the player gave, and the third field is the partner. With no items
    // and both amounts 0 the text is empty, so a trade in which nothing changed hands leaves no
    // line.
    f.net->state().mTradeRecord = {7, 0, "乙"};
    EXPECT_NE(f.net->tradeRecordText(0).find("</font><br/>失去:7元宝<br/>"), std::string::npos);
    f.net->state().mTradeRecord = {0, 0, "乙"};
    EXPECT_EQ(f.net->tradeRecordText(0), "");

    nettest::Settings settings;
    settings.values["RefuseTrade"] = 1;
    f.live.provide<services::Settings>(&settings);
    f.listen({Notify::EVENT_POP_ALERT, Notify::EVENT_TRADE_ITEMCHANGE});
    f.deliver(testserver::Writer(np::cNotifyTradeInvite).z("烦人"));
    // The inviter is remembered even though the invitation is refused. Only the alert is held
    // back, and one private chat line goes out in its place.
    EXPECT_EQ(f.net->state().mTradeInviter, "烦人");
    EXPECT_TRUE(f.got.empty());
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], gs::B().s(np::cReqPrivateChat).z("烦人").z("我已关闭交易，请不要再烦我！").z("").s(0).b);

    // Position 4003 is not treated like positions 5 and 6 in the trade above. Side 101 raises
    // "showItemDef" and side 100 raises "chatTrade", and the partner's item list stays empty.
    f.deliver(so::tradeItem(101, 4003, 10001, 1));
    f.deliver(so::tradeItem(100, 4003, 10001, 1));
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[0].data["mType"], "showItemDef");
    EXPECT_EQ(f.got[0].data["nItem"]["position"], 4003);
    EXPECT_EQ(f.got[1].data["mType"], "chatTrade");
    EXPECT_TRUE(f.net->state().mDesTradeItems.empty());
}

TEST(Mail, AttentionFirstAndTheNoticeOnlyForPriorityOne) {
    gs::Fixture f;
    Dots dots;
    dots.install(*f.net);
    f.listen({Notify::EVENT_POP_ALERT, Notify::EVENT_GET_MAILS});
    // Wire order: read and taken; unread without items; opened without items but not "received".
    f.deliver(so::mails({{"m1", "a", 1, 1, {{10001, 1}}}, {"m2", "b", 0, 0, {}}, {"m3", "c", 1, 0, {}}}));
    ASSERT_EQ(f.net->lasting().mails.size(), 3u);
    // "m2" was second on the wire but is the only unread mail, so it moves to the front.
    EXPECT_EQ(f.net->lasting().mails[0].seed, "m2");
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_POP_ALERT", "EVENT_GET_MAILS"}));
    EXPECT_EQ(f.got[0].data["params"]["mType"], "mail");
    EXPECT_EQ(dots.set, (std::vector<std::pair<int, bool>>{{53, true}}));

    // Nothing needs attention (the opened mail without items has priority 0): no notice, no dot.
    f.got.clear();
    dots.set.clear();
    f.deliver(so::mails({{"m1", "a", 1, 1, {{10001, 1}}}, {"m3", "c", 1, 0, {}}}));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_GET_MAILS"}));
    EXPECT_TRUE(dots.set.empty());
    EXPECT_EQ(f.net->lasting().mails[0].seed, "m3");  // reverse wire order within a group
    EXPECT_EQ(f.net->lasting().mails[1].item[0]["id"], 10001);

    f.takeSent();
    // A count of 0 sends nothing. A count of 2 sends a single message, not one for each mail.
    f.deliver(testserver::Writer(np::cNotifyMailNum).i(0));
    EXPECT_TRUE(f.takeSent().empty());
    f.deliver(testserver::Writer(np::cNotifyMailNum).i(2));
    EXPECT_EQ(f.takeSent().size(), 1u);
}

TEST(Parameters, EnhancementSuitsAndMarriage) {
    gs::Fixture f;
    game::vars().chrName = "我";
    auto ints = [](uint16_t id, std::vector<int> v) {
        testserver::Writer w(id);
        for (int x : v) w.i(x);
        return w;
    };
    // The first number is the position and thirteen values follow it, the last of which is addPer,
    // hence 13 below. The second message uses position 0 and must not add an entry, so the map
    // keeps a size of 1.
    f.deliver(ints(np::cNotifyQiangHuaEquip, {-4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    f.deliver(ints(np::cNotifyQiangHuaEquip, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    ASSERT_NE(f.net->getQiangHuaItem(-4), nullptr);
    EXPECT_EQ(f.net->getQiangHuaItem(-4)->addPer, 13);
    EXPECT_EQ(f.net->state().mEquipItems.size(), 1u);
    f.deliver(ints(np::cNotifyTaozhuangAttr, {20001, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // The same id again replaces the stored values, so mAC goes from 1 to 9.
    f.deliver(ints(np::cNotifyTaozhuangAttr, {20001, 9, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(f.net->state().mTaozhuangAttr.at(20001).mAC, 9);

    f.listen({Notify::EVENT_POP_ALERT, Notify::EVENT_COUPLE_INFO});
    // The name in this invitation is the player's own, so no alert may appear. The marriage
    // invitation after it names someone else and does raise one.
    f.deliver(testserver::Writer(np::cNotifyDivorceInvite).z("我"));
    EXPECT_TRUE(f.got.empty());
    f.deliver(testserver::Writer(np::cNotifyMarryInvite).z("乙").z("嫁给我"));
    f.deliver(testserver::Writer(np::cNotifyMarrySuc).i(1).i(2).z("乙").z("t").z("").z("t2"));
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[0].data["params"]["data"]["desp"], "嫁给我");
    EXPECT_EQ(f.got[1].data["params"]["mLoverMapName"], "");
    EXPECT_EQ(f.net->state().mMarryInviter, "乙");

    // The cross-server answer without a ticket record enters nothing.
    f.takeSent();
    f.deliver(testserver::Writer(np::cResKuafuAuth).i(100));
    EXPECT_TRUE(f.takeSent().empty());
    game::vars().chrName.clear();
}
