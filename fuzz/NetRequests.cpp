/*
 * Turns raw bytes into calls on a NetClient and plays such calls against a test server over
 * loopback. A table pairs each request with the kinds of its arguments and a function that reads
 * them from a StepReader and makes the call; sendRequest lets one byte choose the row.
 * LoopbackClient joins client and server and uses a marker request to tell when earlier requests
 * have been answered. recordPlay builds on both: it signs in, enters the game, sends the wanted
 * requests one by one and stores the messages each of them drew.
 */
#include "NetRequests.h"

#include <array>
#include <memory>
#include <optional>

#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/net/NetRecords.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"

namespace fuzznet {
namespace {

// Arguments are read into locals first: the order in which a call's arguments are evaluated is
// not fixed, and the step's bytes must mean the same on every compiler.
using Chatter = bool (NetClientCore::*)(std::string_view, std::string_view, int);
// One reader serves the six chat rows that share a signature; the row passes the method to call.
// Names declared in one statement are initialised left to right, so msg is read before url. The
// number may be read inside the call because no other argument there reads from the step. The
// other helpers follow the same pattern.
void Chat(NetClient& n, StepReader& a, Chatter chat) {
    const std::string msg = a.text(), url = a.text();
    (n.*chat)(msg, url, a.int32());
}
void GetItemDesp(NetClient& n, StepReader& a) {
    // A number below zero asks by the name alone.
    const int type = a.int32();
    // Held in a named string because the call below gets only a view of it, which must stay valid
    // until the call returns.
    const std::string name = a.text();
    // Type 5 with an empty text passes 5 and no name; type -1 with a text passes the name alone;
    // -1 with an empty text passes neither. Zero still counts as a type.
    n.GetItemDesp(type < 0 ? std::nullopt : std::optional<int>(type),
                  name.empty() ? std::nullopt : std::optional<std::string_view>(name));
}
// Reads seven numbers and then a text, in the order given by the kinds in this request's table
// row.
void NpcBuyGood(NetClient& n, StepReader& a) {
    ShopGood good;
    // The order of this list is the order of the numbers in the step, so moving a field changes
    // what existing bytes mean.
    for (int ShopGood::*field : {&ShopGood::pos, &ShopGood::good_id, &ShopGood::type_id, &ShopGood::number, &ShopGood::price})
        good.*field = a.int32();
    ShopNpc shop;
    // A negative number wraps round instead of being refused: -1 becomes 4294967295, so the upper
    // half of the id range can be reached too.
    shop.srcid = uint32_t(a.int32());
    shop.page = a.int32();
    shop.msg = a.text();
    n.NpcBuy(shop, good, good.number);
}
// The closing number is read in the call, after the text, which gives the order number, number,
// text, number.
void NpcBuy2(NetClient& n, StepReader& a) {
    const int page = a.int32(), pos = a.int32();
    const std::string item = a.text();
    n.NpcBuy2(page, pos, item, a.int32());
}
// Fills both values by separate statements, which fixes the order: the name first, then the
// number.
void NameAndNumber(StepReader& a, std::string& name, int& v) {
    name = a.text();
    v = a.int32();
}
// Defines a helper with the same name as the client method it calls. Inside it n.F is the method,
// while the table's functions reach the helper by the bare name with the client and the reader as
// arguments.
#define NAME_AND_NUMBER(F)                        \
    void F(NetClient& n, StepReader& a) {         \
        std::string name;                         \
        int v = 0;                                \
        NameAndNumber(a, name, v);                \
        n.F(name, v);                             \
    }
NAME_AND_NUMBER(FriendChange)
NAME_AND_NUMBER(GetGuildInfo)
NAME_AND_NUMBER(CreateGuild)
NAME_AND_NUMBER(JoinGuild)
NAME_AND_NUMBER(ListGuildMember)
NAME_AND_NUMBER(RequestGuildNotices)
NAME_AND_NUMBER(AgreeInviteGroup)
#undef NAME_AND_NUMBER
void SetGuildInfo(NetClient& n, StepReader& a) {
    const std::string name = a.text(), desp = a.text();
    n.SetGuildInfo(name, desp, a.text());
}
void ChangeGuildMemberTitle(NetClient& n, StepReader& a) {
    const std::string guild = a.text(), member = a.text();
    n.ChangeGuildMemberTitle(guild, member, a.int32());
}
void PrivateChat(NetClient& n, StepReader& a) {
    const std::string to = a.text(), msg = a.text(), url = a.text();
    n.PrivateChat(to, msg, url, a.int32());
}
void NpcTalk(NetClient& n, StepReader& a) {
    const uint32_t npc = uint32_t(a.int32());
    n.NpcTalk(npc, a.text());
}
void MarryInvite(NetClient& n, StepReader& a) {
    const std::string name = a.text();
    n.MarryInvite(name, a.text());
}
// The number comes first in the step, followed by four texts; the last of these is read in the
// call itself.
void MarryAgreeOrNot(NetClient& n, StepReader& a) {
    const int agree = a.int32();
    const std::string maleName = a.text(), maleDesp = a.text(), femaleName = a.text();
    n.MarryAgreeOrNot(agree, maleName, maleDesp, femaleName, a.text());
}
void KuafuAuth(NetClient& n, StepReader& a) {
    KuafuInfo k;
    // The six texts are read in the order of this list, and the number follows them, as the row's
    // kinds say.
    for (std::string KuafuInfo::*field : {&KuafuInfo::ticket, &KuafuInfo::loginid, &KuafuInfo::charname, &KuafuInfo::kuafuip,
                                          &KuafuInfo::kuafuport, &KuafuInfo::kuafuparam})
        k.*field = a.text();
    k.ticketseed = a.int32();
    n.KuafuAuth(k);
}
void TradeBuyItem(NetClient& n, StepReader& a) {
    const std::string name = a.text();
    const int pos = a.int32(), type = a.int32(), lock = a.int32();
    n.TradeBuyItem(name, pos, type, lock, a.int32());
}
void PlayerTalk(NetClient& n, StepReader& a) {
    const int seed = a.int32();
    n.PlayerTalk(seed, a.text());
}
void ItemTalk(NetClient& n, StepReader& a) {
    const int item = a.int32(), seed = a.int32();
    n.ItemTalk(item, seed, a.text());
}
void NpcShop(NetClient& n, StepReader& a) {
    const uint32_t npc = uint32_t(a.int32());
    n.NpcShop(npc, a.int32());
}
void Authenticate(NetClient& n, StepReader& a) {
    const int type = a.int32();
    const std::string session = a.text();
    const int seed = a.int32();
    n.Authenticate(type, session, seed, a.int32());
}
void CreateCharacter(NetClient& n, StepReader& a) {
    const std::string name = a.text();
    const int job = a.int32(), gender = a.int32();
    n.CreateCharacter(name, job, gender, a.text());
}
void EnterGame(NetClient& n, StepReader& a) {
    const std::string name = a.text();
    n.EnterGame(name, a.text());
}
void PushLuaTable(NetClient& n, StepReader& a) {
    const std::string entry = a.text();
    n.PushLuaTable(entry, a.text());
}
void ServerAlertConfirm(NetClient& n, StepReader& a) {
    // With exceptions turned off, broken text gives a discarded value instead of a throw. That
    // value is not an object, and neither is valid JSON such as [1], so both are sent on as an
    // empty object.
    const platform::Json alert = platform::Json::parse(a.text(), nullptr, false);
    n.ServerAlertConfirm(alert.is_object() ? alert : platform::Json::object(), a.int32());
}
void ServerAlertCancel(NetClient& n, StepReader& a) {
    // Handled as in ServerAlertConfirm: whatever does not parse to an object becomes an empty one.
    const platform::Json alert = platform::Json::parse(a.text(), nullptr, false);
    n.ServerAlertCancel(alert.is_object() ? alert : platform::Json::object());
}
void Alert(NetClient& n, StepReader& a) {
    const int lv = a.int32(), flags = a.int32();
    n.alert(lv, flags, a.text());
}

// Calls whose arguments are numbers only.
template <size_t N>
std::array<int, N> ints(StepReader& a) {
    std::array<int, N> v{};
    // The loop reads the numbers one after another, so v[0] is the first in the step whatever
    // order the call then uses them in.
    for (int& x : v) x = a.int32();
    return v;
}

// Each row holds a name, the kinds of its arguments (i for a number, t for a text) and the
// function that reads and sends them; the kinds must match the reads in count and order. A row's
// position is its number in stored steps, so inserting or moving rows changes what those steps do.
// Adding one at the end still shifts the bytes that wrap round, since the row is taken modulo the
// row count.
const Request kRequests[] = {
    {"Turn", "i", [](NetClient& n, StepReader& a) { n.Turn(a.int32()); }},
    {"UseSkill", "iiii", [](NetClient& n, StepReader& a) { const auto v = ints<4>(a); n.UseSkill(v[0], v[1], v[2], uint32_t(v[3])); }},
    {"PickUp", "iii", [](NetClient& n, StepReader& a) { const auto v = ints<3>(a); n.PickUp(v[0], v[1], v[2]); }},
    {"ChangeAttackMode", "i", [](NetClient& n, StepReader& a) { n.ChangeAttackMode(a.int32()); }},
    {"Relive", "i", [](NetClient& n, StepReader& a) { n.Relive(a.int32()); }},
    {"StartCollect", "i", [](NetClient& n, StepReader& a) { n.StartCollect(a.int32()); }},
    {"DirectFly", "i", [](NetClient& n, StepReader& a) { n.DirectFly(a.int32()); }},
    {"BagUseItem", "iii", [](NetClient& n, StepReader& a) { const auto v = ints<3>(a); n.BagUseItem(v[0], v[1], v[2]); }},
    {"UndressItem", "i", [](NetClient& n, StepReader& a) { n.UndressItem(a.int32()); }},
    {"ItemPositionExchange", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.ItemPositionExchange(v[0], v[1]); }},
    {"DropItem", "iii", [](NetClient& n, StepReader& a) { const auto v = ints<3>(a); n.DropItem(v[0], v[1], v[2]); }},
    {"SortItem", "i", [](NetClient& n, StepReader& a) { n.SortItem(a.int32()); }},
    {"SplitItem", "iii", [](NetClient& n, StepReader& a) { const auto v = ints<3>(a); n.SplitItem(v[0], v[1], v[2]); }},
    {"ShowFashion", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.ShowFashion(v[0], v[1]); }},
    {"GetItemDesp", "it", [](NetClient& n, StepReader& a) { GetItemDesp(n, a); }},
    {"VcoinShopList", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.VcoinShopList(v[0], v[1]); }},
    {"NpcBuy", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.NpcBuy(v[0], v[1]); }},
    {"NpcBuyGood", "iiiiiiit", [](NetClient& n, StepReader& a) { NpcBuyGood(n, a); }},
    {"NpcBuy2", "iiti", [](NetClient& n, StepReader& a) { NpcBuy2(n, a); }},
    {"TradeAddItem", "iiii", [](NetClient& n, StepReader& a) { const auto v = ints<4>(a); n.TradeAddItem(v[0], v[1], v[2], v[3]); }},
    {"TradeInvite", "t", [](NetClient& n, StepReader& a) { n.TradeInvite(a.text()); }},
    {"AgreeTradeInvite", "t", [](NetClient& n, StepReader& a) { n.AgreeTradeInvite(a.text()); }},
    {"TradeSubmit", "", [](NetClient& n, StepReader&) { n.TradeSubmit(); }},
    {"TradeAddVcoin", "i", [](NetClient& n, StepReader& a) { n.TradeAddVcoin(a.int32()); }},
    {"CloseTrade", "", [](NetClient& n, StepReader&) { n.CloseTrade(); }},
    {"FriendChange", "ti", [](NetClient& n, StepReader& a) { FriendChange(n, a); }},
    {"InfoPlayer", "t", [](NetClient& n, StepReader& a) { n.InfoPlayer(a.text()); }},
    {"CheckPlayerEquip", "t", [](NetClient& n, StepReader& a) { n.CheckPlayerEquip(a.text()); }},
    {"ListGuild", "i", [](NetClient& n, StepReader& a) { n.ListGuild(a.int32()); }},
    {"GetGuildInfo", "ti", [](NetClient& n, StepReader& a) { GetGuildInfo(n, a); }},
    {"SetGuildInfo", "ttt", [](NetClient& n, StepReader& a) { SetGuildInfo(n, a); }},
    {"CreateGuild", "ti", [](NetClient& n, StepReader& a) { CreateGuild(n, a); }},
    {"JoinGuild", "ti", [](NetClient& n, StepReader& a) { JoinGuild(n, a); }},
    {"ListGuildMember", "ti", [](NetClient& n, StepReader& a) { ListGuildMember(n, a); }},
    {"ChangeGuildMemberTitle", "tti", [](NetClient& n, StepReader& a) { ChangeGuildMemberTitle(n, a); }},
    {"LeaveGuild", "t", [](NetClient& n, StepReader& a) { n.LeaveGuild(a.text()); }},
    {"RequestGuildNotices", "ti", [](NetClient& n, StepReader& a) { RequestGuildNotices(n, a); }},
    {"RequestMyGuildGift", "", [](NetClient& n, StepReader&) { n.RequestMyGuildGift(); }},
    {"GuildReperotry", "", [](NetClient& n, StepReader&) { n.GuildReperotry(); }},
    {"CreateGroup", "i", [](NetClient& n, StepReader& a) { n.CreateGroup(a.int32()); }},
    {"LeaveGroup", "", [](NetClient& n, StepReader&) { n.LeaveGroup(); }},
    {"InviteGroup", "t", [](NetClient& n, StepReader& a) { n.InviteGroup(a.text()); }},
    {"JoinGroup", "i", [](NetClient& n, StepReader& a) { n.JoinGroup(a.int32()); }},
    {"AgreeInviteGroup", "ti", [](NetClient& n, StepReader& a) { AgreeInviteGroup(n, a); }},
    {"AgreeJoinGroup", "t", [](NetClient& n, StepReader& a) { n.AgreeJoinGroup(a.text()); }},
    {"NormalChat", "tti", [](NetClient& n, StepReader& a) { Chat(n, a, &NetClientCore::NormalChat); }},
    {"MapChat", "tti", [](NetClient& n, StepReader& a) { Chat(n, a, &NetClientCore::MapChat); }},
    {"WorldChat", "tti", [](NetClient& n, StepReader& a) { Chat(n, a, &NetClientCore::WorldChat); }},
    {"GuildChat", "tti", [](NetClient& n, StepReader& a) { Chat(n, a, &NetClientCore::GuildChat); }},
    {"GroupChat", "tti", [](NetClient& n, StepReader& a) { Chat(n, a, &NetClientCore::GroupChat); }},
    {"HornChat", "tti", [](NetClient& n, StepReader& a) { Chat(n, a, &NetClientCore::HornChat); }},
    {"PrivateChat", "ttti", [](NetClient& n, StepReader& a) { PrivateChat(n, a); }},
    {"NpcTalk", "it", [](NetClient& n, StepReader& a) { NpcTalk(n, a); }},
    {"getMails", "", [](NetClient& n, StepReader&) { n.getMails(); }},
    {"readMail", "t", [](NetClient& n, StepReader& a) { n.readMail(a.text()); }},
    {"getMailAward", "t", [](NetClient& n, StepReader& a) { n.getMailAward(a.text()); }},
    {"deleteMail", "t", [](NetClient& n, StepReader& a) { n.deleteMail(a.text()); }},
    {"MarryInvite", "tt", [](NetClient& n, StepReader& a) { MarryInvite(n, a); }},
    {"DivorceInvite", "t", [](NetClient& n, StepReader& a) { n.DivorceInvite(a.text()); }},
    {"MarryAgreeOrNot", "itttt", [](NetClient& n, StepReader& a) { MarryAgreeOrNot(n, a); }},
    {"DivorceAgreeOrNot", "i", [](NetClient& n, StepReader& a) { n.DivorceAgreeOrNot(a.int32()); }},
    {"coupleInfo", "", [](NetClient& n, StepReader&) { n.coupleInfo(); }},
    {"GetChartInfo", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.GetChartInfo(v[0], v[1]); }},
    {"UpdateTicket", "", [](NetClient& n, StepReader&) { n.UpdateTicket(); }},
    {"KuafuAuth", "tttttti", [](NetClient& n, StepReader& a) { KuafuAuth(n, a); }},
    {"SocketConnectClosed", "i", [](NetClient& n, StepReader& a) { n.SocketConnectClosed(a.int32()); }},
    {"CountDownFinish", "", [](NetClient& n, StepReader&) { n.CountDownFinish(); }},
    {"FriendFresh", "", [](NetClient& n, StepReader&) { n.FriendFresh(); }},
    {"NPCSell", "iiiii", [](NetClient& n, StepReader& a) { const auto v = ints<5>(a); n.NPCSell(v[0], v[1], v[2], v[3], v[4]); }},
    {"TradeSubItem", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.TradeSubItem(v[0], v[1]); }},
    {"TradeBuyItem", "tiiii", [](NetClient& n, StepReader& a) { TradeBuyItem(n, a); }},
    {"AddBagSlot", "", [](NetClient& n, StepReader&) { n.AddBagSlot(); }},
    {"AddDepotSlot", "", [](NetClient& n, StepReader&) { n.AddDepotSlot(); }},
    {"PlayerTalk", "it", [](NetClient& n, StepReader& a) { PlayerTalk(n, a); }},
    {"ItemTalk", "iit", [](NetClient& n, StepReader& a) { ItemTalk(n, a); }},
    {"UpgradeEquip", "iiii", [](NetClient& n, StepReader& a) { const auto v = ints<4>(a); n.UpgradeEquip(v[0], v[1], v[2], v[3]); }},
    {"MergeSteel", "iiiii", [](NetClient& n, StepReader& a) { const auto v = ints<5>(a); n.MergeSteel(v[0], v[1], v[2], v[3], v[4]); }},
    {"EquipExchangeUpgrade", "iiii", [](NetClient& n, StepReader& a) { const auto v = ints<4>(a); n.EquipExchangeUpgrade(v[0], v[1], v[2], v[3]); }},
    {"EquipReRandAdd", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.EquipReRandAdd(v[0], v[1]); }},
    {"VcoinShopBuy", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.VcoinShopBuy(v[0], v[1]); }},
    {"GroupKickMember", "t", [](NetClient& n, StepReader& a) { n.GroupKickMember(a.text()); }},
    {"GroupSetLeader", "t", [](NetClient& n, StepReader& a) { n.GroupSetLeader(a.text()); }},
    {"TradeAddGameMoney", "i", [](NetClient& n, StepReader& a) { n.TradeAddGameMoney(a.int32()); }},
    {"DestoryItem", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.DestoryItem(v[0], v[1]); }},
    {"NpcShop", "ii", [](NetClient& n, StepReader& a) { NpcShop(n, a); }},
    {"SaveShortcut", "", [](NetClient& n, StepReader&) { n.SaveShortcut(); }},
    {"ChangeMount", "", [](NetClient& n, StepReader&) { n.ChangeMount(); }},
    {"freshHPMP", "", [](NetClient& n, StepReader&) { n.freshHPMP(); }},
    {"Authenticate", "itii", [](NetClient& n, StepReader& a) { Authenticate(n, a); }},
    {"ListCharacter", "", [](NetClient& n, StepReader&) { n.ListCharacter(); }},
    {"DeleteCharacter", "t", [](NetClient& n, StepReader& a) { n.DeleteCharacter(a.text()); }},
    {"CreateCharacter", "tiit", [](NetClient& n, StepReader& a) { CreateCharacter(n, a); }},
    {"EnterGame", "tt", [](NetClient& n, StepReader& a) { EnterGame(n, a); }},
    {"PushLuaTable", "tt", [](NetClient& n, StepReader& a) { PushLuaTable(n, a); }},
    {"ServerScript", "t", [](NetClient& n, StepReader& a) { n.ServerScript(a.text()); }},
    {"ServerAlertConfirm", "ti", [](NetClient& n, StepReader& a) { ServerAlertConfirm(n, a); }},
    {"ServerAlertCancel", "t", [](NetClient& n, StepReader& a) { ServerAlertCancel(n, a); }},
    {"alert", "iit", [](NetClient& n, StepReader& a) { Alert(n, a); }},
    // The connection itself: a connect of a kind (its outcome told after the step: a port of 1 to
    // 65535 connects), and a disconnect.
    {"connect", "ii", [](NetClient& n, StepReader& a) { const auto v = ints<2>(a); n.connect("127.0.0.1", v[0], v[1] & 3); }},
    {"disconnect", "i", [](NetClient& n, StepReader& a) { n.disconnect(a.int32() & 1); }},
};
}  // namespace

// Frames a step as one selector byte, a three-byte length with the highest byte first, and the
// bytes themselves. A body of 300 bytes gets the length 0, 1, 44. Three bytes hold lengths up to
// 16,777,215; the higher bits of a longer one are dropped.
std::string stepOf(uint8_t selector, const std::string& bytes) {
    const size_t n = bytes.size();
    return std::string{static_cast<char>(selector), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)} +
           bytes;
}

// Each number is cut to its low byte, and the text follows with no length of its own. For example,
// selector 2 with the numbers 1 and 2 and the text ab gives 2, 0, 0, 4, 1, 2, a, b.
std::string stepOf(uint8_t selector, std::initializer_list<int> bytes, const std::string& text) {
    std::string body;
    for (int b : bytes) body.push_back(static_cast<char>(b));
    return stepOf(selector, body + text);
}

// A message goes under selector 0xFF with its bytes unchanged; building the string from a range
// keeps zero bytes inside it.
std::string aimedMessage(const std::vector<uint8_t>& body) {
    return stepOf(0xFF, std::string(body.begin(), body.end()));
}

// The pointer leads into the static table, so it stays valid for the whole run and the caller must
// not free it.
std::pair<const Request*, size_t> requests() { return {kRequests, std::size(kRequests)}; }

// The first byte read picks the row and the rest are its arguments. The modulo makes every byte
// value a usable choice: with 100 rows, byte 0 and byte 100 both pick Turn.
void sendRequest(NetClient& net, StepReader& in) {
    const Request& r = kRequests[in.byte() % std::size(kRequests)];
    r.send(net, in);
}

// Returns true once the server has a session and the client's own callback has reported success.
// The tap and the pump are set before the connection starts, so no early message is missed. Both
// hold this, so the object must stay where it is while they can still be called.
bool LoopbackClient::connect(testserver::GameServer& server, int timeoutMs) {
    socket.setVALID(true);
    socket.setMessageTap([this](native::ByteArray& m) { heard.push_back(m.bytes()); });
    // Client and server share this thread: while the server waits, it has to poll the client's
    // socket, or neither side would move on.
    server.setPump([this] { socket.poll(); });
    // Shared with the callback, which may come after a give-up here.
    const auto connected = std::make_shared<bool>(false);
    socket.startSocketAsync("127.0.0.1", server.port(), [connected](bool ok) { *connected = ok; });
    // Each of the two waits has the full timeout, so a failing connect can take up to twice
    // timeoutMs.
    return server.waitForSession(timeoutMs) && server.pumpUntil([&] { return *connected; }, timeoutMs);
}

// Waits until the server has answered everything sent so far. It asks for the description of the
// marker item and pumps until that answer is heard; as answers come in the order of the requests,
// whatever earlier requests drew is then in heard. The marker's answer is taken out again. Returns
// false if it does not come within five seconds, leaving in heard what did arrive.
bool LoopbackClient::settle(testserver::GameServer& server, int32_t marker) {
    namespace np = NetProtocol;
    // Reads through a message in field order, because the item's type can be reached only after
    // the two strings before it.
    const auto isMarker = [marker](const std::vector<uint8_t>& b) {
        native::ByteArray in(b.data(), b.size());
        if (in.readUShort() != np::cNotifyItemDesp) return false;
        in.readString(), in.readString();  // its name and description, then its type
        return in.readInt() == marker;
    };
    // Messages heard before this call are left out of the search, so an older description of the
    // same item is not taken for the answer.
    const size_t from = heard.size();
    testserver::Writer ask(np::cReqGetItemDesp);
    ask.i(marker).z("");
    // The question is written straight to the socket, so the NetClient's own request methods play
    // no part in it.
    socket.getSendByteArray().writeBytes(ask.bytes().data(), ask.bytes().size());
    socket.sendPacket();
    // Gives the index of the newest matching message, or heard.size() when there is none, which is
    // what the wait below tests for.
    const auto marked = [&] {
        // The test comes before the decrement, so the unsigned index cannot run below from. With
        // five messages and from at 3, it looks at 4, then 3, then stops.
        for (size_t i = heard.size(); i-- > from;)
            if (isMarker(heard[i])) return i;
        return heard.size();
    };
    if (!server.pumpUntil([&] { return marked() < heard.size(); }, 5000)) return false;
    heard.erase(heard.begin() + std::ptrdiff_t(marked()));
    return true;
}

// Plays one session from connect to close and returns what was heard. The record is empty if the
// connection, the sign-in or the entry fails. Otherwise entry holds the messages up to the end of
// entering, and requests and answers run in parallel: answers[i] is what requests[i] drew.
PlayRecord recordPlay(const std::string& resDir, const PlayRequests& requests, const PlayAfter& after) {
    namespace np = NetProtocol;
    // The clock stands still and the world's seed is fixed, so that neither time nor chance makes
    // one recording differ from the next.
    platform::ScopedManualClock still(1'700'000'000'000);
    testserver::GameServer server;
    server.setResDir(resDir);
    server.setWorldSeed(1);
    testserver::installPlayScript(server);
    LoopbackClient client;
    if (!client.connect(server, 5000)) {
        platform::log("fuzz: the play world: no connection over loopback");
        return {};
    }
    native::AsioManager& socket = client.socket;
    std::vector<std::vector<uint8_t>>& heard = client.heard;
    NetClient& net = client.net;
    constexpr int32_t kMarker = 19008;  // the ingot
    const auto settle = [&] { return client.settle(server, kMarker); };
    // The three sign-in requests go out together; one settle after them covers all their answers.
    net.Authenticate(101, "fuzz", 0, 11);
    net.ListCharacter();
    net.CreateCharacter("侠客", 100, 200);
    if (!settle()) {
        platform::log("fuzz: the play world did not answer the sign-in");
        return {};
    }
    std::string seedName;
    // Entering needs the seed name that the server gave in its answer to the character's creation.
    // Only an answer whose first number is 100 carries it here; if none does, the name stays
    // empty, and if several do, the last one counts.
    for (const auto& body : heard) {
        native::ByteArray in(body.data(), body.size());
        if (in.readUShort() == np::cResCreateCharacter && in.readInt() == 100) seedName = in.readString();
    }
    // Can be sent only after the sign-in has settled, since seedName comes out of those answers.
    net.EnterGame("侠客", seedName);
    net.PushLuaTable("player.onPanelData", R"({"cmd":"afterEnterGame","platform":"android"})");
    if (!settle()) {
        platform::log("fuzz: the play world did not answer the entry");
        return {};
    }
    PlayRecord record;
    // Nothing has been cleared since the connection, so entry holds the sign-in's messages as
    // well. A moved-from vector has no promised contents, hence the clear before the requests
    // start.
    record.entry = std::move(heard);
    heard.clear();
    // The callback is given the entry messages, so it can build requests from what the server
    // said. With no callback the list is empty and the session ends after the entry.
    for (const std::string& body : requests ? requests(record.entry) : std::vector<std::string>{}) {
        // A body here is the row byte followed by the arguments, without the selector and length
        // that stepOf puts in front. The reader only points into body, which lives until the end
        // of this round.
        StepReader in{reinterpret_cast<const uint8_t*>(body.data()), body.size()};
        sendRequest(net, in);
        // Leaving before the two lines below keeps requests and answers the same length; the
        // request that ended the session is not recorded.
        if (!settle()) break;  // the request ended the session
        record.requests.push_back(body);
        record.answers.push_back(std::move(heard));
        heard.clear();
    }
    // Runs while the connection is still open, so it can send more, move the clock and change the
    // record before it is returned.
    if (after) after(record, client, server, *still);
    socket.stopSocket();
    return record;
}

}  // namespace fuzznet
