// Stories of the network target's seeds after the play world's entry: each builds a state with the
// test server's builders, changes it again with later messages and puts the client's own requests
// between them where an answer needs one (a player asked about before his summary comes).
#include "NetRequests.h"
#include "SeedNet.h"
#include "SeedWriters.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/net/NetProtocol.h"
#include "app/panels/social/ChatLine.h"
#include "app/panels/social/PlayerMenu.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/GuildWorld.h"
#include "testserver/Shop.h"
#include "testserver/SocialState.h"
#include "testserver/TeamState.h"
#include "testserver/script/ScriptRouter.h"

namespace seeds {

namespace {

namespace np = NetProtocol;
namespace st = testserver::state;
namespace so = testserver::social;
namespace gu = testserver::guild;
namespace tm = testserver::team;
using testserver::Writer;

const std::string kMe = "侠客";  // the role the play world's entry creates

// The play world's entry, then the pieces in turn and frames at the end, so timers the
// handlers started run.
struct Story {
    std::string in{'\xFA', 0, 0, 0};
    Story& operator<<(const Writer& w) {
        in += aimed(w.bytes());
        return *this;
    }
    Story& operator<<(const std::string& piece) {
        in += piece;
        return *this;
    }
    std::string done() { return in + step({0, 20, 24}); }
};

std::string setting(int key, int value) { return std::string{'\xF9', 0, 0, 2, char(key), char(value)}; }

st::Def def(int32_t type, const std::string& name, int32_t color) {
    st::Def d;
    d.type = type, d.name = name, d.color = color, d.stackMax = 20;
    return d;
}

// A plus record of an item type: its id (above 40000 the second list), the type, then numbers.
std::vector<int32_t> plus(int32_t id, int32_t type) {
    std::vector<int32_t> p(37, 3);
    p[0] = id, p[1] = type;
    return p;
}

// Definitions, bag items gained, replaced, used up and changed without a notice; pluses of a held
// definition and of one not yet held (kept until it comes); the slot enhancements of the own
// role and of another; the bag and the depot grown, then the same sizes again.
std::string itemsStory(uint32_t self, uint32_t other) {
    Story s;
    s << st::itemDesp(def(11, "金疮药", 0x00FF00)) << st::itemDesp(def(12, "屠龙刀", 0xFF8800));
    st::Item potion, blade;
    potion.pos = 3, potion.type = 11, potion.number = 5;
    blade.pos = 4, blade.type = 12;
    s << st::itemChange(potion) << st::itemChange(blade);
    potion.number = 2;
    s << st::itemChange(potion);
    potion.type = 0, potion.showFlag = 0;
    s << st::itemChange(potion);
    blade.showFlag = -1000, blade.flags = 1;
    s << st::itemChange(blade) << step({0, 20, 24});
    s << st::itemPlusGroup({plus(100, 12), plus(40100, 12), plus(100, 12), plus(200, 13)});
    s << st::itemDesp(def(13, "玄铁剑", 0x0000FF));
    s << st::positionAttrs(self, {{1, 2}, {5, 3}, {10, 1}, {0, 4}, {11, 5}});
    s << st::positionAttrs(other, {{2, 1}, {3, 3}});
    s << st::slotAdd(0, 0, 80) << st::slotAdd(10, 20, 120) << st::slotAdd(10, 20, 120);
    // Notices naming the items by name and by type (marked in their colours), items not yet known
    // (their definitions asked for), one of markup ending in a number.
    // The unknown ones named again while their definitions are on the way.
    s << st::alert(1, 0, "获得 金疮药,屠龙刀 和 12") << st::alert(1, 0, "失去 玄铁剑 与 神秘石 和 99")
      << st::alert(1, 0, "又见 神秘石 和 99") << st::alert(100, 0, "<font color='#FF0000'>剩余</font> 3")
      << st::itemDesp(def(14, "神秘石", 0xFFFFFF)) << st::alert(1, 0, "再见 神秘石");
    return s.done();
}

// Another player's summary asked for and answered, his worn items shown and taken off; a trade
// invited, opened, both sides' items of held definitions and the show slots, finished (the local
// record) and ended; the premium shop's list and its goods; a ranking the own role is on.
std::string tradeStory(const PlayValues& w) {
    Story s;
    s << st::itemDesp(def(11, "金疮药", 0x00FF00)) << st::itemDesp(def(12, "屠龙刀", 0xFF8800));
    s << request("InfoPlayer", {}, {w.player});
    so::Summary summary;
    summary.id = int32_t(w.playerId), summary.name = w.player, summary.guild = "龙门", summary.level = 40;
    s << so::infoPlayer(summary) << so::infoItem(w.playerId, -4, 12) << so::infoItem(w.playerId, -6, 11)
      << so::infoItem(w.playerId, -4, 0);
    s << setting(3, 0) << Writer(np::cNotifyTradeInvite).z(w.player) << so::tradeInfo(10, w.player, 6, 0);
    s << so::tradeItem(100, 3, 11, 2) << so::tradeItem(100, 4, 12, 1) << so::tradeItem(101, 7, 12, 1)
      << so::tradeItem(101, 8, 11, 4) << so::tradeItem(101, 4003, 12, 1) << so::tradeItem(100, 4004, 11, 1)
      << so::tradeItem(100, 300, 11, 1);
    s << so::tradeInfo(10, w.player, 6, 0) << so::tradeInfo(10, w.player, 6, 1) << so::tradeInfo(0, "", 0, 0);
    s << testserver::shop::listReply(1) << testserver::shop::goods(1, {1, 2}) << testserver::shop::goods(1);
    s << tm::chartInfo(2, {{w.player, 300, "龙门"}, {kMe, 200, ""}, {"路人", 100, ""}}, 0)
      << tm::chartInfo(3, {{"路人", 100, ""}}, 1);
    return s.done();
}

// The guild list read twice (a guild's entry changed), the short list and the details of a
// listed and an unknown guild, its points, members and applicants; the own guild joined, led,
// left and founded; red packets kept, updated, taken up and run out.
std::string guildStory(const PlayValues& w) {
    Story s;
    gu::Guild a, b;
    a.name = "龙门", a.leader = w.player, a.notice = "同心", a.members = {{w.player}, {kMe, 102}};
    a.applicants = {{"新人", 0}};
    b.name = "天下", b.leader = "路人", b.members = {{"路人"}};
    s << gu::listBegin() << gu::listItem(a, 1) << gu::listItem(b, 0) << gu::listEnd();
    a.level = 2, a.exp = 500;
    s << gu::listBegin() << gu::listItem(a, 0) << gu::listItem(a, 2) << gu::listEnd();
    s << Writer(np::cResListGuild).i(2).z("龙门").i(3).z("简介").i(50).z(w.player).z("新会").i(1).z("").i(20).z("某人");
    gu::Guild c = a;
    c.name = "青云", c.leader = "某人";
    s << gu::guildInfo(a) << gu::guildInfo(c) << Writer(np::cResGuildPt).z("龙门").i(700);
    s << gu::memberList(a, 101) << gu::memberList(a, 100) << gu::memberList(c, 101);
    s << gu::notice(2, "集合") << gu::notices(2, {"一", "二", "三"});
    s << gu::ownGuild("龙门", 102) << gu::ownGuild("龙门", 200) << gu::ownGuild("", 0) << gu::ownGuild("新会", 1000);
    so::Gift kept;
    kept.giver = w.player, kept.date = 1000, kept.now = 1100, kept.takers = {"路人"};
    so::Gift updated = kept;
    updated.left = 40, updated.sharesLeft = 2, updated.takers = {"路人", kMe};
    so::Gift other = kept;
    other.giver = "会长", other.date = 1050;
    so::Gift done = updated;
    done.sharesLeft = 0;
    so::Gift late = other;
    late.now = 9000;
    s << so::giftGuildInfo(kept) << so::giftGuildInfo(other) << so::giftGuildInfo(updated) << so::giftGuildInfo(done)
      << so::giftGuildInfo(late);
    return s.done();
}

// A friend made while signed in, changed, blocked (his lines dropped), dropped; a friend's
// request again (shown once more), a stranger's agreed by the setting and one asked.
std::string friendsStory(const PlayValues& w) {
    Story s;
    s << so::friendChange(w.player, 100) << so::friendChange(w.player, 100, 0);
    s << st::alert(11, 0, w.player + " 加你为好友");
    s << so::friendChange("黑名", 20) << so::chatNotify(np::cNotifyWorldChat, 0x20077, "黑名", "广告");
    s << so::chatNotify(np::cNotifyPrivateChat, 0x20077, "黑名", "广告");
    s << so::friendChange("黑名", -1) << so::friendChange(w.player, 20) << so::friendChange(w.player, -1);
    s << setting(0, 1) << st::alert(11, 0, "陌生人 加你为好友") << setting(0, 0) << st::alert(11, 0, "路人 加你为好友");
    return s.done();
}

// Lines of other players as their clients write them (the VIP head, a position link, a guild
// invitation), an NPC's talk and an empty one, more lines than the history keeps; a walk the
// server starts toward an NPC that ends beside it, one toward a monster, one that fights.
std::string chatStory(const PlayValues& w) {
    Story s;
    chatline::Outgoing out;
    out.vip = 7, out.posMapName = "新手村", out.posLink = chatline::positionLink("novice", 20, 30, "新手村");
    const std::string lines[] = {chatline::compose("我在新手村等你", out), chatline::prefix(12) + "大家好",
                                 PlayerMenu::guildInvitation("龙门", "#00FF00")};
    for (const std::string& line : lines) {
        s << so::chatNotify(np::cNotifyWorldChat, w.playerId, w.player, line);
        s << so::chatNotify(np::cNotifyGuildChat, w.playerId, w.player, line);
        s << so::chatNotify(np::cNotifyPrivateChat, w.playerId, w.player, line);
    }
    s << Writer(np::cResNPCTalk).u(uint32_t(w.npc)).i(1).i(0).z(w.npcName).z("");
    s << Writer(np::cResNPCTalk).u(uint32_t(w.npc)).i(1).i(0).z(w.npcName).z("<a href='event:talk_2'>好</a>");
    for (int i = 0; i < 260; ++i) s << so::chatNotify(np::cNotifyMapChat, w.playerId, w.player, std::to_string(i));
    s << Writer(np::cNotifyFindRoadGotoNotify).z("novice").i(25).i(25).z(w.npcName).i(0).i(0);
    s << step({0, 10, 24}) << Writer(np::cNotifyGotoEndNotify).z(w.npcName);
    s << Writer(np::cNotifyFindRoadGotoNotify).z("novice").i(25).i(25).z("").i(0).i(0);
    s << Writer(np::cNotifyGotoEndNotify).z(w.monsterName) << Writer(np::cNotifyGotoEndNotify).z("autofightstart");
    s << step({0, 10, 24}) << Writer(np::cNotifyGotoEndNotify).z("");
    return s.done();
}

// A team the own role forms (quiet the first time), a member joining and one leaving, their live
// states; another's team joined; a nearby team shown and gone; an invitation and a request of the
// player in view asked (both settings off).
std::string teamStory(const PlayValues& w) {
    Story s;
    s << setting(1, 0) << setting(2, 0);
    so::Member me{kMe, 20, 100, 200, 900}, mate{w.player, 30, 101, 201, 1200}, third{"路人", 25, 102, 200, 800};
    s << so::groupInfoChange(3, "侠客的队伍", kMe, {me}) << so::groupInfoChange(3, "侠客的队伍", kMe, {me, mate});
    Writer state(np::cNotifyGroupState);
    state.i(3).i(2);
    for (const char* map : {"novice", "town"}) state.i(1).i(90).i(50).i(100).i(20).i(1000).z(map).i(200);
    s << state << so::groupInfoChange(3, "侠客的队伍", kMe, {me, third}) << so::groupInfoChange(0, "", "", {});
    s << so::groupInfoChange(4, "龙门队", w.player, {mate, me}) << so::groupInfoChange(4, "龙门队", w.player, {mate, me}, 1);
    s << Writer(np::cNotifyGroupInfo).u(w.playerId).i(4).z("龙门队").z(w.player).i(30).i(101).i(201).i(1200);
    s << Writer(np::cNotifyGroupInfo).u(w.playerId).i(0).z("").z("").i(0).i(0).i(0).i(0);
    s << Writer(np::cNotifyInviteGroupToMember).z(w.player).i(4) << Writer(np::cNotifyJoinGroupToLeader).z(w.player);
    s << Writer(np::cNotifyInviteGroupToMember).z("不在场").i(5);
    return s.done();
}

// The cross-server road: its address and role, the auth answered and the role entered there, the
// way back; a marriage asked by the player in view and the couple's names shown; the mailbox
// announced and read.
std::string travelStory(uint32_t self, const PlayValues& w) {
    Story s;
    s << Writer(np::cNotifyKuafuInfo).z("127.0.0.1").z("7000").z("跨服").z("t").z(kMe).z("a").i(1).z("b").z("c").z("d").z("e").z("f");
    s << Writer(np::cResKuafuAuth).i(100) << Writer(np::cNotifyKuafuEnterMainServer).z("127.0.0.1").z("7001");
    s << setting(4, 0) << Writer(np::cNotifyMarryInvite).z(w.player).z("嫁给我") << Writer(np::cNotifyMarryInvite).z(kMe).z("");
    s << Writer(np::cNotifyCoupleName).u(w.playerId).u(self).i(0).i(0).z("爱").z("也爱") << tm::marrySuc("novice");
    s << Writer(np::cNotifyDivorceInvite).z(w.player);
    s << Writer(np::cNotifyMailNum).i(2) << Writer(np::cNotifyMailNum).i(0) << Writer(np::cNotifyMailReceiveSuccess).i(1);
    return s.done();
}

// Skills learned, raised and passive; a status's levels; tasks whose descriptions name the NPCs
// that give and take them, one moved on and one that is not an object; the own role and the
// monster in view hurt and the monster dying.
std::string fightStory(uint32_t self, const PlayValues& w) {
    Story s;
    s << st::skillChange(105, 1) << st::skillChange(105, 2) << st::skillChange(102, 1) << st::skillDesp(105, "雷电", 7);
    Writer status(np::cNotifyStatusDef);
    status.i(9).i(2);
    for (int lv = 1; lv <= 2; ++lv) {
        for (int f = 0; f < 18; ++f) status.i(f == 0 ? lv : f * 3);
        status.z("金身");
    }
    s << status;
    const std::string task = R"({"accepter":")" + w.npcName + R"(","doner":")" + w.npcName + R"(","target":"鹿"})";
    s << st::taskChange(7, 1, "除害", task) << st::taskChange(7, 2, "除害", task) << st::taskChange(8, 0, "闲事", "[1,2]");
    s << st::injury(uint32_t(w.monster), 40, -60, self) << st::injury(self, 70, -30, uint32_t(w.monster));
    // The own attributes raised twice (the gains shown), the HP past zero and a level reached.
    s << st::attributeChange(std::vector<int32_t>(40, 5000)) << st::attributeChange(std::vector<int32_t>(40, 6000), 1);
    s << st::hpmpChange(self, -20, -5, 120, 60, -140, -65) << st::levelChange(61, 1, 1700000000);
    s << step({0, 20, 24}) << st::die(uint32_t(w.monster)) << st::die(w.playerId) << step({0, 60, 60});
    return s.done();
}

// Actors of every kind met beside the own role while it fights (an item it will pick up, an
// escort cart, a player with a foot effect that is put on after a second), then leaving again.
std::string meetStory(const PlayValues& w) {
    Story s;
    s << step({2, 1});
    int32_t id = 0x40001;
    std::vector<int32_t> met;
    for (int type : {503, 508, 504, 505, 507, 509, 510}) {
        st::Meet m;
        m.id = id, m.type = type, m.name = "旁物", m.x = 20 + (id & 3), m.y = 12, m.cloth = type == 508 ? 7001 : 1;
        s << st::mapMeet(m);
        met.push_back(id++);
    }
    st::Meet player;
    player.id = id, player.type = 501, player.name = "踏火者", player.x = 21, player.y = 13, player.cloth = 2000;
    player.footEffect = 1000, player.spouse = "月", player.guild = "龙门";
    s << st::mapMeet(player) << st::mapMeet(player) << step({0, 60, 60});
    met.push_back(id);
    for (int32_t gone : met) s << st::mapBye(gone);
    s << step({2, 2}) << st::mapBye(int32_t(w.playerId));
    return s.done();
}

// The cross-server road as the client takes it: the ticket record, a connect of the cross-server
// kind (its sign-in sent once connected), a second connect while the first is under way, the
// answer and the role entered there; then the way back (the sign-in again, the role entered again
// once it is answered) and the main server closing the session twice.
std::string connectStory() {
    Story s;
    s << Writer(np::cNotifyKuafuInfo).z("t1").z("id1").z(kMe).z("127.0.0.1").z("7000").z("p").i(7).z("127.0.0.1").z("7001")
             .z("pt").z("s1").z("a1");
    s << request("connect", {7000, 1}) << request("connect", {7000, 1}) << Writer(np::cResKuafuAuth).i(100);
    s << step({0, 4, 24}) << request("disconnect", {1}) << request("connect", {7001, 2});
    s << Writer(np::cNotifyKuafuEnterMainServer).z("t1").z("ok") << Writer(np::cResAuthenticate).i(100);
    // The server closes the session twice before the client has left.
    s << Writer(np::cNotifySessionClosed).z("维护") << Writer(np::cNotifySessionClosed).z("维护") << request("disconnect", {0});
    return s.done();
}

// A question of the server's script (its path, the actions of both answers and a parameter)
// answered yes and no, as the prompt manager answers it; the camp marks of a battle set by team
// and cleared; a palace candidate named twice and changed.
std::string scriptStory() {
    Story s;
    const platform::Json question{{"title", "确认"}, {"text", "传送到王城？"}, {"path", "gui.PanelTransfer.onAnswer"},
                                  {"actionid", "go"}, {"cancelid", "stay"}, {"param", {{"map", "town"}}}};
    auto push = testserver::script::Request::of(0, "player.onPanelData", "{}");
    push.reply = [&](const Writer& w) { s << w; };
    push.push("alert", question);
    s << request("ServerAlertConfirm", {2}, {question.dump()}) << request("ServerAlertCancel", {}, {question.dump()});
    for (int team : {1, 2}) push.push("smBattle", {{"team_id", team}, {"team_label", team == 1 ? "[红]" : "[蓝]"}});
    push.push("smBattle", {{"clearFlag", 1}});
    push.push("KHcandidate", {{"KHcandidate", kMe}});
    push.push("KHcandidate", {{"KHcandidate", kMe}});
    push.push("KHcandidate", {{"KHcandidate", "路人"}});
    push.push("npc_echo", {{"id", 0x40001}, {"talk_str", "远方的话"}});
    return s.done();
}

// A shop's goods listed, bought with room in the bag, beyond it, before the good's definition is
// known, by a good the list does not have and by name; lines typed with a character the chat
// refuses; a skill cast twice within its cool-down; the camp mode asked
// for off a battle map.
std::string shopStory(const PlayValues& w) {
    Story s;
    const std::vector<testserver::shop::Good>& goods = testserver::shop::demoList(0);
    s << st::itemDesp(def(goods[0].typeId, "回城卷", 0xFFFFFF)) << testserver::shop::listReply(0) << testserver::shop::goods(0);
    s << request("NpcBuy", {goods[0].goodId, 5}) << request("NpcBuy", {goods[0].goodId, 5000})
      << request("NpcBuy", {goods[1].goodId, 1}) << request("NpcBuy", {1, 1});
    s << request("NpcBuy2", {0, 0, 2}, {"回城卷"}) << request("NpcBuy2", {0, 1, 1}, {"无名之物"});
    s << request("WorldChat", {0}, {"你好😀", ""}) << request("PrivateChat", {0}, {w.player, "😀", ""});
    s << request("UseSkill", {101, 20, 12, w.monster}) << request("UseSkill", {101, 20, 12, w.monster});
    s << request("ChangeAttackMode", {105}) << request("ChangeAttackMode", {101});
    return s.done();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> storyRoads(uint32_t self, const PlayValues& world) {
    return {{"story-items", itemsStory(self, world.playerId)}, {"story-trade", tradeStory(world)},
            {"story-guild", guildStory(world)},                {"story-friends", friendsStory(world)},
            {"story-chat", chatStory(world)},                  {"story-team", teamStory(world)},
            {"story-travel", travelStory(self, world)},        {"story-fight", fightStory(self, world)},
            {"story-meet", meetStory(world)},                  {"story-connect", connectStory()},
            {"story-script", scriptStory()},                   {"story-shop", shopStory(world)}};
}

}  // namespace seeds
