/*
 * Checks the bytes that NetClient's request methods send, and the guards and state changes around
 * them. A test builds a gs::Fixture, sets the client's state or its fake role, calls a method, and
 * compares what takeSent returns with a message built by B in the same field order. takeSent also
 * empties the record, so a later check sees just the newer messages, while got has to be cleared
 * by hand. A refusal shows up as a false result, a notice event, a panel prompt or plain silence,
 * depending on the method.
 */
#include <functional>

#include "GameStateFixture.h"
#include "app/core/Const.h"

using gs::B;
using gs::Bytes;
namespace np = NetProtocol;

namespace {

// One row of the byte table. send receives the client so that a row can prepare state first, as
// CloseTrade does with the inviter, and expected holds the whole message, starting with its type.
struct SenderCase {
    const char* what;
    std::function<void(NetClient&)> send;
    Bytes expected;
};

// Position, good id and type id are three different numbers that a purchase sends side by side;
// swapping two of them still compiles.
ShopGood good(int pos, int goodId, int typeId) {
    ShopGood g;
    g.pos = pos;
    g.good_id = goodId;
    g.type_id = typeId;
    return g;
}

std::string alertText(const gs::Recorded& r) { return r.data["params"]["msg"].get<std::string>(); }

}  // namespace

TEST(Senders, TableOfExactBytes) {
    // Some rows hold details that are easy to lose. Ids with the top bit set, such as 0x80000001,
    // must arrive unchanged. DropItem and DestoryItem use two constants whose names differ by two
    // swapped letters, and the first also carries a number. TradeSubItem has no message of its
    // own: it sends cReqTradeAddItem with 0 and a closing 2. deleteMail puts a 1 before the mail's
    // id. In the chat rows an omitted voice part still goes out as an empty string and a zero, and
    // that last number is written with s, not i.
    const std::vector<SenderCase> cases = {
        {"Turn", [](NetClient& n) { n.Turn(3); }, B().s(np::cReqTurn).i(3).b},
        {"PickUp defaults", [](NetClient& n) { n.PickUp(77); }, B().s(np::cReqPickUp).i(77).i(0).i(0).b},
        {"PickUp at", [](NetClient& n) { n.PickUp(77, 4, 5); }, B().s(np::cReqPickUp).i(77).i(4).i(5).b},
        {"Relive", [](NetClient& n) { n.Relive(2); }, B().s(np::cReqRelive).i(2).b},
        {"DirectFly", [](NetClient& n) { n.DirectFly(1201); }, B().s(np::cReqDirectFly).i(1201).b},
        {"BagUseItem", [](NetClient& n) { n.BagUseItem(3, 30001); }, B().s(np::cReqBagUseItem).i(3).i(30001).i(1).i(1).b},
        {"UndressItem", [](NetClient& n) { n.UndressItem(-4); }, B().s(np::cReqUndressItem).i(-4).b},
        {"ItemPositionExchange", [](NetClient& n) { n.ItemPositionExchange(1, 1002); },
         B().s(np::cReqItemPositionExchange).i(1).i(1002).i(0).b},
        {"DropItem", [](NetClient& n) { n.DropItem(4, 30001, 2); }, B().s(np::cReqDestroyItem).i(4).i(30001).i(2).b},
        {"DestoryItem", [](NetClient& n) { n.DestoryItem(4, 30001); }, B().s(np::cReqDestoryItem).i(4).i(30001).b},
        {"SortItem", [](NetClient& n) { n.SortItem(1); }, B().s(np::cReqSortItem).i(1).b},
        {"SplitItem", [](NetClient& n) { n.SplitItem(4, 30001, 5); }, B().s(np::cReqSplitItem).i(4).i(30001).i(5).b},
        {"ShowFashion", [](NetClient& n) { n.ShowFashion(1, 0); }, B().s(np::cReqShowFashion).i(1).i(0).b},
        {"GetItemDesp by id", [](NetClient& n) { n.GetItemDesp(10001, ""); }, B().s(np::cReqGetItemDesp).i(10001).z("").b},
        {"GetItemDesp by name", [](NetClient& n) { n.GetItemDesp(-1, "木剑"); }, B().s(np::cReqGetItemDesp).i(-1).z("木剑").b},
        {"VcoinShopList", [](NetClient& n) { n.VcoinShopList(2, 1); }, B().s(np::cReqVcoinShopList).i(2).i(1).b},
        {"TradeAddItem", [](NetClient& n) { n.TradeAddItem(5, 10001, 100, 1); },
         B().s(np::cReqTradeAddItem).i(5).i(10001).i(100).i(1).b},
        {"TradeSubItem", [](NetClient& n) { n.TradeSubItem(5, 10001); }, B().s(np::cReqTradeAddItem).i(5).i(10001).i(0).i(2).b},
        {"TradeInvite", [](NetClient& n) { n.TradeInvite("甲"); }, B().s(np::cReqTradeInvite).z("甲").b},
        {"AgreeTradeInvite", [](NetClient& n) { n.AgreeTradeInvite("甲"); }, B().s(np::cReqAgreeTradeInvite).z("甲").b},
        {"TradeSubmit", [](NetClient& n) { n.TradeSubmit(); }, B().s(np::cReqTradeSubmit).b},
        {"TradeAddVcoin", [](NetClient& n) { n.TradeAddVcoin(50); }, B().s(np::cReqTradeAddVcoin).i(50).b},
        {"TradeAddGameMoney", [](NetClient& n) { n.TradeAddGameMoney(60); }, B().s(np::cReqTradeAddGameMoney).i(60).b},
        {"TradeBuyItem", [](NetClient& n) { n.TradeBuyItem("乙", 3, 10001, 0, 1); },
         B().s(np::cReqTradeBuyItem).z("乙").i(3).i(10001).i(0).i(1).b},
        {"FriendChange", [](NetClient& n) { n.FriendChange("丙", 100); }, B().s(np::cReqFriendChange).z("丙").i(100).b},
        {"ListGuild", [](NetClient& n) { n.ListGuild(1); }, B().s(np::cReqListGuild).i(1).b},
        {"GetGuildInfo", [](NetClient& n) { n.GetGuildInfo("g", 2); }, B().s(np::cReqGetGuildInfo).z("g").i(2).b},
        {"JoinGuild", [](NetClient& n) { n.JoinGuild("g", 0); }, B().s(np::cReqJoinGuild).z("g").i(0).b},
        {"ListGuildMember", [](NetClient& n) { n.ListGuildMember("g", 1); }, B().s(np::cReqListGuildMember).z("g").i(1).b},
        {"ChangeGuildMemberTitle", [](NetClient& n) { n.ChangeGuildMemberTitle("g", "m", -1); },
         B().s(np::cReqChangeGuildMemberTitle).z("g").z("m").i(-1).b},
        {"RequestGuildNotices", [](NetClient& n) { n.RequestGuildNotices("g", 2); }, B().s(np::cReqGuildNotices).z("g").i(2).b},
        {"RequestMyGuildGift", [](NetClient& n) { n.RequestMyGuildGift(); }, B().s(np::cReqGuildGift).b},
        {"GuildReperotry", [](NetClient& n) { n.GuildReperotry(); }, B().s(np::cReqListGuildItem).b},
        {"CreateGroup", [](NetClient& n) { n.CreateGroup(1); }, B().s(np::cReqCreateGroup).i(1).b},
        {"LeaveGroup", [](NetClient& n) { n.LeaveGroup(); }, B().s(np::cReqLeaveGroup).b},
        {"JoinGroup", [](NetClient& n) { n.JoinGroup(9); }, B().s(np::cReqJoinGroup).i(9).b},
        {"AgreeInviteGroup", [](NetClient& n) { n.AgreeInviteGroup("丁", 9); }, B().s(np::cReqAgreeInviteGroup).z("丁").i(9).b},
        {"AgreeJoinGroup", [](NetClient& n) { n.AgreeJoinGroup("丁"); }, B().s(np::cReqAgreeJoinGroup).z("丁").b},
        {"GroupKickMember", [](NetClient& n) { n.GroupKickMember("丁"); }, B().s(np::cReqGroupKickMember).z("丁").b},
        {"GroupSetLeader", [](NetClient& n) { n.GroupSetLeader("丁"); }, B().s(np::cReqGroupSetLeader).z("丁").b},
        {"NormalChat", [](NetClient& n) { n.NormalChat("hi"); }, B().s(np::cReqNormalChat).z("hi").z("").s(0).b},
        {"WorldChat voice", [](NetClient& n) { n.WorldChat("hi", "v/1.amr", 7); },
         B().s(np::cReqWorldChat).z("hi").z("v/1.amr").s(7).b},
        {"MapChat", [](NetClient& n) { n.MapChat("a"); }, B().s(np::cReqMapChat).z("a").z("").s(0).b},
        {"GuildChat", [](NetClient& n) { n.GuildChat("a"); }, B().s(np::cReqGuildChat).z("a").z("").s(0).b},
        {"GroupChat", [](NetClient& n) { n.GroupChat("a"); }, B().s(np::cReqGroupChat).z("a").z("").s(0).b},
        {"HornChat", [](NetClient& n) { n.HornChat("a"); }, B().s(np::cReqHornChat).z("a").z("").s(0).b},
        {"PrivateChat", [](NetClient& n) { n.PrivateChat("戊", "a"); },
         B().s(np::cReqPrivateChat).z("戊").z("a").z("").s(0).b},
        {"NpcTalk", [](NetClient& n) { n.NpcTalk(0x80000001u, "100"); },
         B().s(np::cReqNPCTalk).i(0x80000001u).z("100").b},
        {"getMails", [](NetClient& n) { n.getMails(); }, B().s(np::cReqGetMails).b},
        {"readMail", [](NetClient& n) { n.readMail("m1"); }, B().s(np::cReqOpenMail).z("m1").b},
        {"getMailAward", [](NetClient& n) { n.getMailAward("m1"); }, B().s(np::cReqReceiveMailItems).z("m1").b},
        {"deleteMail", [](NetClient& n) { n.deleteMail("m1"); }, B().s(np::cReqDeleteMail).i(1).z("m1").b},
        {"MarryInvite", [](NetClient& n) { n.MarryInvite("她", "言"); }, B().s(np::cReqMarryInvite).z("她").z("言").b},
        {"DivorceInvite", [](NetClient& n) { n.DivorceInvite("她"); }, B().s(np::cReqDivorceInvite).z("她").b},
        {"MarryAgreeOrNot", [](NetClient& n) { n.MarryAgreeOrNot(1, "他", "a", "她", "b"); },
         B().s(np::cReqAgreeOrNotMarryInvite).i(1).z("他").z("a").z("她").z("b").b},
        {"DivorceAgreeOrNot", [](NetClient& n) { n.DivorceAgreeOrNot(0); }, B().s(np::cReqAgreeOrNotDivorceInvite).i(0).b},
        {"coupleInfo", [](NetClient& n) { n.coupleInfo(); }, B().s(np::cReqCoupleInfo).b},
        {"GetChartInfo", [](NetClient& n) { n.GetChartInfo(3, 1); }, B().s(np::cReqGetChartInfo).i(3).i(1).b},
        {"UpdateTicket", [](NetClient& n) { n.UpdateTicket(); }, B().s(np::cReqUpdateTicket).b},
        {"SocketConnectClosed", [](NetClient& n) { n.SocketConnectClosed(1); }, B().s(np::cReqSocketConnectClosed).i(1).b},
        {"CountDownFinish", [](NetClient& n) { n.CountDownFinish(); }, B().s(np::cCountDownFinish).b},
        {"FriendFresh", [](NetClient& n) { n.FriendFresh(); }, B().s(np::cReqFriendFresh).b},
        {"NPCSell", [](NetClient& n) { n.NPCSell(7, 3, 10001, 1, 0); }, B().s(np::cReqNPCSell).i(7).i(3).i(10001).i(1).i(0).b},
        {"AddBagSlot", [](NetClient& n) { n.AddBagSlot(); }, B().s(np::cReqAddBagSlot).b},
        {"AddDepotSlot", [](NetClient& n) { n.AddDepotSlot(); }, B().s(np::cReqAddDepotSlot).b},
        {"PlayerTalk", [](NetClient& n) { n.PlayerTalk(5, "p"); }, B().s(np::cReqPlayerTalk).i(5).z("p").b},
        {"ItemTalk", [](NetClient& n) { n.ItemTalk(8, 5, "p"); }, B().s(np::cReqItemTalk).i(8).i(5).z("p").b},
        {"UpgradeEquip", [](NetClient& n) { n.UpgradeEquip(-4, 3, 4, 1); }, B().s(np::cReqUpgradeEquip).i(-4).i(3).i(4).i(1).b},
        {"MergeSteel", [](NetClient& n) { n.MergeSteel(1, 2, 3, 4, 0); }, B().s(np::cReqMergeSteel).i(1).i(2).i(3).i(4).i(0).b},
        {"EquipExchangeUpgrade", [](NetClient& n) { n.EquipExchangeUpgrade(1, 2, 3, 0); },
         B().s(np::cReqEquipExchangeUpgrade).i(1).i(2).i(3).i(0).b},
        {"EquipReRandAdd", [](NetClient& n) { n.EquipReRandAdd(-6, 9); }, B().s(np::cReqEquipReRandAdd).i(-6).i(9).b},
        {"NpcShop", [](NetClient& n) { n.NpcShop(0x90000002u, 1); }, B().s(np::cReqNPCShop).i(0x90000002u).i(1).b},
        {"ChangeMount", [](NetClient& n) { n.ChangeMount(); }, B().s(np::cReqChangeMount).b},
        {"freshHPMP", [](NetClient& n) { n.freshHPMP(); }, B().s(np::cReqFreshHPMP).b},
        {"ChangeAttackMode", [](NetClient& n) { n.ChangeAttackMode(100); }, B().s(np::cReqChangeAttackMode).i(100).b},
        {"StartCollect", [](NetClient& n) { n.StartCollect(44); }, B().s(np::cReqCollectStart).i(44).b},
        {"LeaveGuild", [](NetClient& n) { n.LeaveGuild("g"); }, B().s(np::cReqLeaveGuild).z("g").b},
        {"InfoPlayer", [](NetClient& n) { n.InfoPlayer("己"); }, B().s(np::cReqInfoPlayer).z("己").b},
        {"CloseTrade", [](NetClient& n) { n.state().mTradeInviter = "庚"; n.CloseTrade(); }, B().s(np::cReqCloseTrade).z("庚").b},
        {"SetGuildInfo", [](NetClient& n) { n.SetGuildInfo("abc", "desp", "hi!"); },
         B().s(np::cReqSetGuildInfo).z("abc").z("desp").z("hi!").b},
        {"CreateGuild", [](NetClient& n) { n.CreateGuild("abc", 1); }, B().s(np::cReqCreateGuild).z("abc").i(1).b},
    };
    for (const auto& c : cases) {
        // A new fixture per row keeps the use counter of BagUseItem at 1 and the state set by one
        // row out of the next.
        gs::Fixture f;
        c.send(*f.net);
        auto sent = f.takeSent();
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0], c.expected) << c.what;
    }
}

// The last field of cReqBagUseItem is a running number: 1, then 2, then 1 again because init
// resets it. The third argument, when omitted, is sent as 1.
TEST(Senders, UseTagCountsFromOneAfterEachReset) {
    gs::Fixture f;
    f.net->BagUseItem(3, 30001);
    f.net->BagUseItem(4, 30002, 5);
    f.net->init();
    f.net->BagUseItem(5, 30001);
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], B().s(np::cReqBagUseItem).i(3).i(30001).i(1).i(1).b);
    EXPECT_EQ(sent[1], B().s(np::cReqBagUseItem).i(4).i(30002).i(5).i(2).b);
    EXPECT_EQ(sent[2], B().s(np::cReqBagUseItem).i(5).i(30001).i(1).i(1).b);
}

TEST(Senders, UseSkillBookkeepingGuardsAndCooldownEvent) {
    gs::Fixture f;
    f.listen({Notify::EVENT_SKILL_COOLDOWN});
    // Places the start 2500 ms back, so that the time field of the message is 2500. The equality
    // holds just while the clock does not advance between this line and the call.
    game::vars().initTime = platform::nowMs() - 2500;
    f.net->UseSkill(201, 10, 11, 0x80000005u);
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqUseSkill).i(201).i(10).i(11).i(0x80000005u).i(0).i(2500).b);
    EXPECT_EQ(f.net->state().m_skillCD[201], game::getTime());
    EXPECT_EQ(f.net->state().mCastSkillTime, game::getTime());
    ASSERT_EQ(f.names(), std::vector<std::string>{"EVENT_SKILL_COOLDOWN"});
    EXPECT_EQ(f.got[0].data["type"], 201);
    // The target id is treated as unsigned: 0x80000005 is 2147483653, where a signed 32-bit int
    // would turn negative. The skill is recorded before the target is checked.
    EXPECT_EQ(f.role.calls, (std::vector<std::string>{"lastSkill:201", "checkMonKilled:2147483653"}));

    // Not ready: nothing at all.
    f.got.clear();
    f.role.cdOk = false;
    f.net->UseSkill(201, 1, 1, 7);
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_TRUE(f.got.empty());

    // A collectable monster is never fought; one out of reach makes the role walk up.
    f.role.cdOk = true;
    f.role.collectTarget = 9;
    f.role.nextToTarget = false;
    // Drops the calls recorded so far, so the exact list below proves that neither lastSkill nor
    // checkMonKilled runs on this path.
    f.role.calls.clear();
    f.net->UseSkill(201, 1, 1, 9);
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_TRUE(f.got.empty());
    EXPECT_EQ(f.role.calls, std::vector<std::string>{"moveToNearAttack:1"});
}

TEST(Senders, ChatByteLimitsAndCharacterChecks) {
    struct Case {
        const char* what;
        bool horn;
        size_t bytes;
        bool sent;
    };
    // The two limits differ in kind: chat text must stay below 512 bytes, so 511 is the longest,
    // while a horn text may be exactly 256 bytes long.
    const Case cases[] = {
        {"chat 511", false, 511, true}, {"chat 512", false, 512, false},
        {"horn 256", true, 256, true},  {"horn 257", true, 257, false},
    };
    for (const auto& c : cases) {
        gs::Fixture f;
        f.listen({Notify::EVENT_NOTIFY_ALERT});
        const std::string text(c.bytes, 'a');
        const bool ok = c.horn ? f.net->HornChat(text) : f.net->WorldChat(text);
        EXPECT_EQ(ok, c.sent) << c.what;
        EXPECT_EQ(f.takeSent().size(), c.sent ? 1u : 0u) << c.what;
        if (!c.sent) {
            ASSERT_EQ(f.got.size(), 1u) << c.what;
            EXPECT_EQ(alertText(f.got[0]), Const::str_msg_too_long) << c.what;
            EXPECT_EQ(f.got[0].data["params"]["lv"], 1);
        }
    }
    // Multi-byte text counts bytes: 170 three-byte characters (510 bytes) plus two ASCII is 512.
    gs::Fixture f;
    std::string cjk;
    for (int k = 0; k < 170; ++k) cjk += "好";
    // 511 bytes pass and 512 do not, though the texts have just 171 and 172 characters; counting
    // characters would let both through.
    EXPECT_TRUE(f.net->PrivateChat("甲", cjk + "a"));
    EXPECT_FALSE(f.net->PrivateChat("甲", cjk + "ab"));
    // A character not allowed in chat.
    f.listen({Notify::EVENT_NOTIFY_ALERT});
    // Removes the private message that passed above. The listener was added after the overlong
    // text was refused, so got holds the character notice alone.
    f.takeSent();
    // The four escaped bytes form a single four-byte UTF-8 character. The last escape ends at the
    // t because that is no hex digit; a letter from a to f there would be swallowed by it.
    EXPECT_FALSE(f.net->NormalChat("bad\xF0\x9F\x98\x80text"));
    EXPECT_TRUE(f.takeSent().empty());
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(alertText(f.got[0]), "请不要发送非法字符");
}

TEST(Senders, AttackModeRefusals) {
    struct Case {
        // No value means that the map's id is not set; mode 105 is then refused just as it is on
        // v002.
        std::optional<std::string> map;
        int mode;
        const char* notice;  // null: sent
    };
    // v002 refuses mode 105 but accepts 103, whereas smzc and wwdz refuse the modes tried on them.
    // The row with mode 105 on wwdz expects the same notice as mode 101 there, so the map's own
    // rule decides the text.
    const Case cases[] = {
        {"v002", 105, "非对战地图不可切换至阵营模式"},
        {std::nullopt, 105, "非对战地图不可切换至阵营模式"},
        {"smzc", 100, "对战战场不可以切换攻击模式"},
        {"wwdz", 101, "对战战场不可以切换攻击模式"},
        {"wwdz", 105, "对战战场不可以切换攻击模式"},
        {"v002", 103, nullptr},
    };
    for (const auto& c : cases) {
        gs::Fixture f;
        f.listen({Notify::EVENT_NOTIFY_ALERT});
        f.net->state().mNetMap.mMapID = c.map;
        f.net->ChangeAttackMode(c.mode);
        if (c.notice) {
            EXPECT_TRUE(f.takeSent().empty());
            ASSERT_EQ(f.got.size(), 1u);
            EXPECT_EQ(alertText(f.got[0]), c.notice);
        } else {
            EXPECT_EQ(f.takeSent().size(), 1u);
            EXPECT_TRUE(f.got.empty());
        }
    }
}

TEST(Senders, InviteGroupCreatesTheGroupFirstWhenThereIsNone) {
    // An empty id, 0 and text that is not a number all count as having no group.
    for (const char* groupId : {"", "0", "x"}) {
        gs::Fixture f;
        f.net->state().mCharacter.mGroupID = groupId;
        f.net->InviteGroup("友");
        auto sent = f.takeSent();
        ASSERT_EQ(sent.size(), 2u) << groupId;
        EXPECT_EQ(sent[0], B().s(np::cReqCreateGroup).i(0).b);
        EXPECT_EQ(sent[1], B().s(np::cReqInviteGroup).z("友").b);
    }
    gs::Fixture f;
    f.net->state().mCharacter.mGroupID = "17";
    f.net->InviteGroup("友");
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqInviteGroup).z("友").b);
}

// Each call adds exactly one prompt even when several texts are bad: a! with d! reports just the
// name. An exclamation mark is refused in the first two texts but accepted in the third, as hi! in
// the byte table shows, so the third call needs a four-byte character to fail.
TEST(Senders, GuildTextChecksStopAtTheFirstFailure) {
    gs::Fixture f;
    f.net->SetGuildInfo("a!", "d!", "n");
    f.net->SetGuildInfo("ab", "d!", "n");
    f.net->SetGuildInfo("ab", "d", "n\xF0\x9F\x98\x80");
    f.net->CreateGuild("a b", 0);
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_EQ(f.panels.calls, (std::vector<std::string>{"prompt:名称中包含非法字符", "prompt:文字中包含非法字符",
                                                        "prompt:文字中包含非法字符", "prompt:名称中包含非法字符"}));
}

TEST(Senders, NpcBuyChecksRoomWithTheDefinition) {
    gs::Fixture f;
    f.listen({Notify::EVENT_NOTIFY_ALERT});
    // A purchase takes the shop's id and page from mShopNpc, so both are set before buying; they
    // come back as the first two fields of cReqNPCBuy.
    f.net->state().mShopNpc.srcid = 0x90000001u;
    f.net->state().mShopNpc.page = 2;
    f.net->state().mShopItemInfo.push_back(good(7, 5, 30001));
    // Unknown good: nothing.
    f.net->NpcBuy(6, 1);
    EXPECT_TRUE(f.takeSent().empty());

    // Definition not cached: it is requested, and the bag is not claimed full.
    f.net->NpcBuy(5, 40);
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqGetItemDesp).i(30001).z("").b);
    EXPECT_TRUE(f.got.empty());

    f.deliver(testserver::state::itemDesp({"金创药", 30001, 20}));
    // 40 pieces in stacks of 20 need 2 slots: 78 of 80 taken leaves exactly 2.
    for (int p = 0; p < 78; ++p) f.net->state().mItems[p].mTypeID = 10001;
    f.net->NpcBuy(5, 40);
    sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqNPCBuy).i(0x90000001u).i(2).i(7).i(5).i(30001).i(40).b);

    f.net->state().mItems[78].mTypeID = 10001;
    f.got.clear();
    f.net->NpcBuy(5, 40);
    EXPECT_TRUE(f.takeSent().empty());
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(alertText(f.got[0]), "背包格子不足！");

    // By name: the definition's type id fills good and type.
    f.net->state().mItems.clear();
    // Page 3 and position 8 are given directly in place of the shop's stored page, but the shop id
    // still comes from mShopNpc. The name resolves because the definition was delivered earlier in
    // this test, so this step cannot be moved ahead of that one. The bag was emptied first to
    // leave room for the purchase.
    f.net->NpcBuy2(3, 8, "金创药", 1);
    sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqNPCBuy).i(0x90000001u).i(3).i(8).i(30001).i(30001).i(1).b);
}

TEST(Senders, VcoinShopBuyAsksForTheListFirst) {
    gs::Fixture f;
    f.net->state().mShopItemInfo.push_back(good(4, 3, 20001));
    // With mVcoinShopItem empty the call sends just the list request. The message checked at the
    // end carries count 2, so it stems from the second call and not from a purchase held back.
    f.net->VcoinShopBuy(3, 1);
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqVcoinShopList).i(0).i(0).b);
    // A blank entry is enough, since the list is tested for being empty while the good itself is
    // looked up in mShopItemInfo.
    f.net->state().mVcoinShopItem.push_back({});
    f.net->state().mVcoinShopNpcID = 12;
    f.net->VcoinShopBuy(3, 2);
    sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqNPCBuy).i(12).i(0).i(4).i(3).i(20001).i(2).b);
}

TEST(Senders, SaveShortcutTakesSetSlotsInOrder) {
    gs::Fixture f;
    f.net->SaveShortcut();
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqSaveShortcut).i(0).b);

    // Slot 16 is inserted before slot 2 yet saved after it: the order is that of the slot numbers.
    // 16 itself is still within the range.
    f.net->state().mShortCut[16] = {16, 2, 30001, 1};
    f.net->state().mShortCut[2] = {2, 1, 201, 1};
    f.net->state().mShortCut[3] = {3, 1, 0, 1};   // param 0: not saved
    f.net->state().mShortCut[17] = {17, 1, 5, 1};  // beyond 16
    f.net->SaveShortcut();
    sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The leading 2 counts the slots that are saved, not the four that are set. Then come the slot
    // and the second and third fields for each; the fourth field is not sent.
    EXPECT_EQ(sent[0], B().s(np::cReqSaveShortcut).i(2).i(2).i(1).i(201).i(16).i(2).i(30001).b);
}

TEST(Senders, CollectAndMountFlags) {
    gs::Fixture f;
    // A mount request under way blocks both calls, and the refused StartCollect leaves
    // m_bReqCollect unset. Further down, a collection in progress blocks the next one by itself;
    // with both flags clear the request goes out and sets m_bReqCollect.
    f.net->state().m_bReqMountUp = true;
    f.net->StartCollect(4);
    f.net->ChangeMount();
    EXPECT_TRUE(f.takeSent().empty());
    EXPECT_FALSE(f.net->state().m_bReqCollect);
    f.net->state().m_bReqMountUp = false;
    f.net->state().m_bCollecting = true;
    f.net->StartCollect(4);
    EXPECT_TRUE(f.takeSent().empty());
    f.net->state().m_bCollecting = false;
    f.net->StartCollect(4);
    EXPECT_TRUE(f.net->state().m_bReqCollect);
    EXPECT_EQ(f.takeSent().size(), 1u);
}

TEST(Senders, LocalBookkeeping) {
    gs::Fixture f;
    f.net->Turn(6);
    // The new direction is taken over at once in the client's state and on the role, with no
    // answer from the server.
    EXPECT_EQ(f.net->state().mServerDir, 6);
    EXPECT_EQ(f.role.calls, std::vector<std::string>{"setDir:6"});

    // Two calls from a count of 1 end at 0, not -1: the counter stops at zero.
    f.net->state().mCharacter.num_enter = 1;
    f.net->LeaveGuild("g");
    f.net->LeaveGuild("g");
    EXPECT_EQ(f.net->state().mCharacter.num_enter, 0);

    // Items left from a player looked at earlier have to go, or they could be taken for those of
    // the new one. The name gets an entry in m_PlayerEquip.
    f.net->state().mOthersItems[1].mTypeID = 5;
    f.net->CheckPlayerEquip("辛");
    EXPECT_TRUE(f.net->state().mOthersItems.empty());
    EXPECT_TRUE(f.net->state().m_PlayerEquip.count("辛"));
    EXPECT_EQ(f.net->state().other_avatar_save, "loaded");

    f.net->state().m_nNpcTalkId = 9;
    f.net->state().m_strNpcTalkMsg = "old";
    f.net->NpcTalk(3, "x");
    EXPECT_EQ(f.net->state().m_nNpcTalkId, 0);
    EXPECT_EQ(f.net->state().m_strNpcTalkMsg, "");

    // The inviter is cleared after the message has taken it: the byte table shows that
    // cReqCloseTrade still carries the name.
    f.net->state().mTradeInviter = "壬";
    f.net->state().mThisTradeItems[0] = {};
    f.net->state().mTradeInfo.mTradeVcoin = 5;
    f.net->CloseTrade();
    EXPECT_TRUE(f.net->state().mTradeInviter.empty());
    EXPECT_TRUE(f.net->state().mThisTradeItems.empty());
    EXPECT_EQ(f.net->state().mTradeInfo.mTradeVcoin, 0);

    // A missing argument sends no definition request.
    f.takeSent();
    // A missing argument differs from an empty one: 10001 with empty text, or -1 with a name, is
    // sent, as the byte table shows.
    f.net->GetItemDesp(std::nullopt, "x");
    f.net->GetItemDesp(1, std::nullopt);
    EXPECT_TRUE(f.takeSent().empty());
}

TEST(Senders, KuafuAuthWritesTheCrossServerRecordInOrder) {
    gs::Fixture f;
    // Each field gets a different value, so two swapped fields would change the bytes. The ports
    // are text and go out with z; ticketseed is the one field written as an integer.
    KuafuInfo k;
    k.ticket = "t";
    k.loginid = "l";
    k.charname = "c";
    k.kuafuip = "10.0.0.1";
    k.kuafuport = "7001";
    k.localip = "li";
    k.localport = "lp";
    k.kuafuparam = "kp";
    k.ticketseed = 42;
    k.localPTID = "p";
    k.localServerID = "s";
    k.localArea = "a";
    f.net->KuafuAuth(k);
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqKuafuAuth).z("t").z("l").z("c").z("10.0.0.1").z("7001").z("li").z("lp").z("kp")
                           .i(42).z("p").z("s").z("a").b);
}
