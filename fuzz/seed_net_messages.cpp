// Seeds of the network target for the handlers the test server's roads do not reach: one message
// per id, written with the test server's builders where it has one and its Writer field by field
// otherwise, each well formed (read to the end) with values the handlers act on (the own role,
// a player in view, lists of two). And one input that plays: the sign-in road as aimed messages,
// then the client's own steps between the server's answers (frames, a walk on the map, the step
// answers, a touch, a fight, a walk across maps).
#include "NetRequests.h"
#include "SeedNet.h"
#include "SeedWriters.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/net/NetProtocol.h"
#include "native/ActorTail.h"
#include "native/GameDefs.h"
#include "native/NetIds.h"
#include "native/net/ByteArray.h"
#include "native/net/Frame.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/GuildWorld.h"
#include "testserver/Shop.h"
#include "testserver/SocialState.h"
#include "testserver/TeamState.h"
#include "testserver/world/ActorLooks.h"

namespace seeds {

namespace {

namespace np = NetProtocol;
using testserver::Writer;

constexpr uint32_t kOther = 0x20000;  // a player in view, the chat's "路人"

Writer ints(uint16_t id, int count, int32_t value) {
    Writer w(id);
    for (int i = 0; i < count; ++i) w.i(value + i);
    return w;
}

// The step's body of request r: its index, then its numbers and texts taken in turn from these.
template <class Ints, class Texts>
std::string requestBody(size_t r, const Ints& ints, const Texts& texts) {
    const fuzznet::Request& req = fuzznet::requests().first[r];
    std::string body(1, static_cast<char>(r));
    size_t ni = 0, ti = 0;
    for (const char* a = req.args; *a; ++a) {
        if (*a == 'i') {
            const int32_t v = ints[ni++ % std::size(ints)];
            for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>(v >> shift));
        } else {
            const std::string t = texts[ti++ % std::size(texts)];
            body.push_back(static_cast<char>(std::min<size_t>(t.size(), 255)));
            body.append(t, 0, std::min<size_t>(t.size(), 255));
        }
    }
    return body;
}

}  // namespace

std::string aimed(const std::vector<uint8_t>& body) { return fuzznet::aimedMessage(body); }

std::string step(std::initializer_list<int> bytes, const std::string& text) { return fuzznet::stepOf(0xFE, bytes, text); }

std::string requestStep(const std::string& body) { return fuzznet::stepOf(0xFD, body); }

std::string request(std::string_view name, const std::vector<int32_t>& numbers, const std::vector<std::string>& texts) {
    const auto [list, count] = fuzznet::requests();
    for (size_t r = 0; r < count; ++r)
        if (name == list[r].name)
            return requestStep(requestBody(r, numbers.empty() ? std::vector<int32_t>{0} : numbers,
                                           texts.empty() ? std::vector<std::string>{""} : texts));
    return {};
}

std::vector<std::vector<uint8_t>> handlerMessages(uint32_t self) {
    namespace st = testserver::state;
    namespace so = testserver::social;
    namespace gu = testserver::guild;
    namespace tm = testserver::team;
    std::vector<Writer> m;
    // A player in view first, so the handlers about shown players find one.
    st::Meet other;
    other.id = kOther;
    other.type = 501;
    other.name = "路人";
    other.x = other.y = 22;
    other.guild = "天下";
    other.spouse = "伊人";
    m.push_back(st::mapMeet(other));

    // The role and its looks.
    m.push_back(std::move(Writer(np::cNotifyVipChange).i(int32_t(self)).i(3)));
    m.push_back(std::move(Writer(np::cNotifyParamData).i(int32_t(self)).i(1).z("10")));
    m.push_back(std::move(Writer(np::cNotifyParamDataLsit).i(int32_t(self)).i(2).i(1).z("a").i(2).z("b")));
    m.push_back(std::move(Writer(np::cNotifySetModel).u(kOther).i(5).i(2)));
    {
        Writer w(np::cNotifyAvatarChange);
        w.u(kOther).i(1).i(2).i(0).i(0).i(0);
        native::ActorTailEntry title{native::ActorTailEntry::Number, 1, 3, 0, {}};
        native::ActorTailEntry name{native::ActorTailEntry::Text, 2, 0, 0, "称号"};
        native::ActorTailEntry status{native::ActorTailEntry::Status, 7, 30, 1, {}};
        m.push_back(std::move(testserver::writeActorTail(w, {title, name, status})));
    }
    m.push_back(std::move(Writer(np::cResChangeAttackMode).i(2).i(0)));
    m.push_back(std::move(Writer(np::cNotifyCountDown).i(30).z("倒计时")));
    m.push_back(ints(np::cNotifyCapacityChange, 2, 40));
    m.push_back(ints(np::cNotifyOfflineExpInfo, 7, 1));
    m.push_back(ints(np::cNotifyPKStateChange, 3, 1));
    m.push_back(ints(np::cNotifyProsperityChange, 2, 100));
    m.push_back(ints(np::cNotifyFreeReliveLevel, 1, 30));
    m.push_back(std::move(Writer(np::cNotifyChinaLimitLv).i(1).i(3600).i(int32_t(self))));
    m.push_back(std::move(Writer(np::cNotifyOrnamentChange).u(kOther).u(1).u(2)));
    m.push_back(ints(np::cNotifyGameParam, 13, 5));
    m.push_back(ints(np::cNotifyQiangHuaAllValue, 14, 1));
    m.push_back(ints(np::cNotifyQiangHuaEquip, 14, -3));
    m.push_back(ints(np::cNotifyTaozhuangAttr, 15, 1));
    m.push_back(st::skillDesp(101, "火球", 5));
    m.push_back(st::progressBar(3, "采集中"));
    m.push_back(st::collectBreak());

    // Fights and statuses.
    m.push_back(std::move(Writer(np::cResUseSkill).i(101).i(0)));
    m.push_back(std::move(Writer(np::cNotifySlaveState).i(1)));
    {
        Writer w(np::cNotifyStatusDef);
        w.i(7).i(2);
        for (int lv = 1; lv <= 2; ++lv) {
            for (int f = 0; f < 18; ++f) w.i(f == 0 ? lv : f);
            w.z("护体");
        }
        m.push_back(std::move(w));
    }
    m.push_back(std::move(Writer(np::cNotifyWarInfo).i(1).z("攻城").z("天下")));
    m.push_back(std::move(Writer(np::cNotifyMonAttackInfo).i(1).i(2).i(3).z("怪物来袭")));
    m.push_back(std::move(Writer(np::cNotifyBlackBoard).i(1).z("公告").z("<font color='#FF0000'>红字</font>")));
    m.push_back(std::move(Writer(np::cNotifyLableInfo).i(1).z("标签")));
    m.push_back(std::move(Writer(np::cNotifyTeamInfo).i(1).i(2).z("队伍")));

    // Sign-in answers and the session.
    m.push_back(std::move(Writer(np::cResCreateCharacter).i(100).z("seed2").i(0).i(1700000000).z("id2")));
    m.push_back(std::move(Writer(np::cResDeleteCharacter).i(100)));
    m.push_back(std::move(Writer(np::cNotifyYouKeSessionID).z("guest-1")));
    m.push_back(std::move(Writer(np::cNotifyUnusedInfo).i(1).z("x").i(2)));
    m.push_back(std::move(Writer(np::cResKuafuAuth).i(1)));
    m.push_back(std::move(Writer(np::cNotifyKuafuInfo)
                              .z("127.0.0.1").z("7000").z("跨服").z("t").z("s").z("a").i(1).z("b").z("c").z("d").z("e").z("f")));
    m.push_back(std::move(Writer(np::cNotifyKuafuEnterMainServer).z("127.0.0.1").z("7001")));

    // The team.
    m.push_back(std::move(Writer(np::cNotifyGroupInfo).i(1).i(1).z("队伍").z("路人").i(1).i(1).i(1).i(1)));
    {
        Writer w(np::cNotifyGroupState);
        w.i(1).i(2);
        for (const char* map : {"novice", "town"}) w.i(1).i(90).i(50).i(100).i(20).i(1000).z(map).i(200);
        m.push_back(std::move(w));
    }
    m.push_back(std::move(Writer(np::cNotifyInviteGroupToMember).z("路人").i(1)));
    m.push_back(std::move(Writer(np::cNotifyJoinGroupToLeader).z("路人")));

    // Guilds.
    gu::Guild guild;
    guild.name = "天下";
    guild.leader = "路人";
    guild.notice = "团结";
    guild.members = {{"路人"}, {"会员"}};
    guild.applicants = {{"新人"}};
    guild.depot = {{0, 1}, {1, 2}};
    m.push_back(gu::listBegin());
    m.push_back(gu::listItem(guild, 1));
    m.push_back(gu::listEnd());
    m.push_back(gu::guildInfo(guild));
    m.push_back(gu::memberList(guild, 101));
    m.push_back(gu::memberList(guild, 100));
    m.push_back(gu::notices(1, {"一", "二"}));
    m.push_back(gu::notice(1, "团结"));
    m.push_back(gu::depotList(guild.depot));
    m.push_back(gu::ownGuild("天下", 1000));
    m.push_back(std::move(Writer(np::cResListGuild).i(2).z("天下").i(2).z("第一").i(60).z("路人").z("地上").i(1).z("").i(30).z("某人")));
    m.push_back(std::move(Writer(np::cResGuildPt).z("天下").i(500)));
    m.push_back(std::move(Writer(np::cNotifyGuildCondition).z("条件")));

    // Trade, shops, ranking, the other player, marriage, mail.
    m.push_back(std::move(Writer(np::cNotifyTradeInvite).z("路人")));
    m.push_back(testserver::shop::listReply(0));
    m.push_back(testserver::shop::goods(0, {1}));
    m.push_back(tm::chartInfo(1, {{"路人", 100, "天下"}, {"会员", 90, ""}}));
    so::Summary summary;
    summary.id = int32_t(kOther);
    summary.name = "路人";
    summary.guild = "天下";
    m.push_back(so::infoPlayer(summary));
    m.push_back(so::infoItem(kOther, -1, 1));
    m.push_back(std::move(Writer(np::cNotifyItemPanelFresh).i(1)));
    {
        Writer w(np::cNotifyListChargeDart);
        w.i(2);
        for (const char* name : {"路人", "会员"}) w.z(name).i(1).i(60).i(600).i(1000).i(0).i(5).i(5).i(1).z("");
        m.push_back(std::move(w));
    }
    m.push_back(std::move(Writer(np::cNotifyMarryInvite).z("路人").z("嫁给我")));
    m.push_back(std::move(Writer(np::cNotifyDivorceInvite).z("路人")));
    m.push_back(tm::marrySuc("novice"));
    m.push_back(std::move(Writer(np::cNotifyCoupleName).i(int32_t(kOther)).i(int32_t(self)).i(0).i(0).z("爱").z("也爱")));
    m.push_back(std::move(Writer(np::cNotifyMailNum).i(2)));
    m.push_back(std::move(Writer(np::cNotifyMailReceiveSuccess).i(1)));
    m.emplace_back(np::cResFriendFresh);

    // Talk and the server's scripts.
    m.push_back(std::move(Writer(np::cResNPCTalk).u(7).i(1).i(0).z("村长").z("<a href='event:talk_1'>接任务</a>")));
    m.push_back(std::move(Writer(np::cNotifyItemTalk).i(1).i(2).z("物").z("说明")));
    m.push_back(so::chatNotify(np::cNotifyNoramlChat, kOther, "路人", "大家好"));
    m.push_back(std::move(Writer(np::cNotifyPlayerTalk).i(int32_t(kOther)).z("你好")));
    m.push_back(std::move(Writer(np::cNotifyMonsterChat).i(7).z("吼")));
    m.push_back(std::move(Writer(np::cNotifyGotoEndNotify).z("novice")));
    m.push_back(std::move(Writer(np::cNotifyNpcShowFlags).i(7).i(1)));
    m.push_back(std::move(Writer(np::cNotifyFreeDirectFly).i(3)));
    m.push_back(std::move(Writer(np::cNotifyFindRoadGotoNotify).z("novice").i(25).i(25).z("村长").i(0).i(1)));
    {
        Writer w(np::cNotifyURL);
        for (const char* f : {"http://127.0.0.1/", "pay", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) w.z(f);
        m.push_back(std::move(w));
    }

    // The map: connections of the small map, a forced move, the leaving.
    m.push_back(std::move(Writer(np::cNotifyMiniMapConn).i(2).z("novice").z("town").z("town").z("field")));
    m.push_back(std::move(Writer(np::cNotifyForceMove).u(self).s(21).s(21).b(3)));
    // The native game client's own messages: others' moves, turns, attacks, casts, the step answers.
    namespace nm = native::msg;
    m.push_back(std::move(Writer(nm::cNotifyRun).u(kOther).s(24).s(22).b(2)));
    m.push_back(std::move(Writer(nm::cNotifyTurn).u(kOther).b(4)));
    m.push_back(std::move(Writer(nm::cNotifyAttack).u(kOther).b(4).u(self)));
    m.push_back(std::move(Writer(nm::cNotifyUseSkill).u(kOther).i(101).u(self).s(20).s(20).i(1).i(1)));
    m.push_back(std::move(Writer(nm::cResWalk).i(1).s(21).s(20)));
    m.push_back(std::move(Writer(nm::cResRun).i(0).s(20).s(20)));
    m.push_back(std::move(Writer(nm::cResAttack).i(1)));
    m.emplace_back(np::cNotifyMapLeave);
    // Last, as it ends the session: the server closes it.
    m.push_back(std::move(Writer(np::cNotifySessionClosed).z("维护")));

    std::vector<std::vector<uint8_t>> out;
    out.reserve(m.size());
    for (const Writer& w : m) out.push_back(w.bytes());
    return out;
}

std::string playedRoad(const std::vector<std::vector<uint8_t>>& signIn, const std::vector<uint8_t>& meetDeer,
                       uint32_t self) {
    std::string in;
    for (const auto& body : signIn) in += aimed(body);
    namespace st = testserver::state;
    in += aimed(meetDeer);
    in += step({0, 8, 7});                   // frames
    in += step({1, 0, 26, 0, 24, 0});        // walk to (26, 24)
    in += step({0, 30, 7});
    in += aimed(Writer(native::msg::cResWalk).i(1).s(21).s(21).bytes());
    in += step({0, 30, 7});
    in += aimed(Writer(native::msg::cResRun).i(0).s(21).s(21).bytes());
    in += step({3, 0, 100, 0, 100, 0});       // a touch
    in += step({4, 2, 0, 20, 0, 20, 10}, "鹿");  // the actors in view
    in += step({2, 1});                      // a fight
    in += step({0, 60, 15});
    in += aimed(st::injury(7, 10, -40, self).bytes());
    in += aimed(st::die(7).bytes());
    in += step({2, 2});
    in += step({2, 0, 0, 30, 0, 30, 0}, "town");  // a walk across maps
    in += step({0, 60, 15});
    in += step({2, 3, 0, 7});
    return in;
}

std::string sceneRoad(const std::vector<std::vector<uint8_t>>& signIn) {
    std::string in;
    for (const auto& body : signIn) in += aimed(body);
    namespace st = testserver::state;
    namespace nm = native::msg;
    // Actors dressed in looks the generated animations have: a player with a foot effect, a boss
    // and an NPC beside the own figure.
    constexpr uint32_t kPlayer = 0x30001, kBoss = 0x30002, kNpc = 0x30003;
    st::Meet player, boss, npc;
    player.id = int32_t(kPlayer), player.type = 501, player.name = "剑客", player.cloth = 2000, player.x = 22;
    player.y = 20, player.footEffect = 1000, player.guild = "青云", player.spouse = "月";
    boss.id = int32_t(kBoss), boss.type = 502, boss.name = "熊王", boss.cloth = 3000, boss.x = 23, boss.y = 21;
    boss.boss = true, boss.hp = 500, boss.maxHp = 500;
    npc.id = int32_t(kNpc), npc.type = 500, npc.name = "村长", npc.cloth = 1, npc.x = 19, npc.y = 19;
    for (const st::Meet& a : {player, boss, npc}) in += aimed(st::mapMeet(a).bytes());
    // The other kinds of actor, each in a look of its own: an item on the ground, a pet, a robot,
    // an escort cart, a mineral, a monster NPC.
    int32_t next = 0x30010;
    for (const auto& [type, cloth] : {std::pair{503, 1}, std::pair{504, 3001}, std::pair{507, 2001},
                                      std::pair{508, 7001}, std::pair{509, 4}, std::pair{510, 3010}}) {
        st::Meet other;
        other.id = next++, other.type = type, other.cloth = cloth, other.name = "旁物";
        other.x = 18 + (next & 7), other.y = 22;
        in += aimed(st::mapMeet(other).bytes());
    }
    // The player's weapon and wing, then a look without a clip (placeholder art).
    in += aimed(Writer(nm::cNotifyAvatarChange).u(kPlayer).i(2000).i(1000).i(0).i(1).i(0).bytes());
    in += aimed(Writer(nm::cNotifyAvatarChange).u(0x30012).i(2001).i(1001).i(1).i(2).i(1).bytes());
    in += step({0, 20, 14});  // frames: the figures animate
    in += aimed(st::walk(kPlayer, 23, 20, 2).bytes());
    in += aimed(Writer(nm::cNotifyRun).u(kBoss).s(21).s(21).b(6).bytes());
    in += aimed(Writer(nm::cNotifyTurn).u(kNpc).b(3).bytes());
    in += step({0, 20, 14});
    in += aimed(Writer(nm::cNotifyAttack).u(kPlayer).b(2).u(kBoss).bytes());
    in += aimed(Writer(nm::cNotifyUseSkill).u(kPlayer).i(101).u(kBoss).s(21).s(21).i(11031).i(0).bytes());
    in += aimed(Writer(nm::cNotifyUseSkill).u(kBoss).i(102).u(0).s(20).s(20).i(24021).i(0).bytes());
    in += aimed(st::injury(kBoss, 400, -100, kPlayer).bytes());
    // Talk bubbles typing over the boss and the NPC.
    in += aimed(Writer(np::cNotifyMonsterChat).u(kBoss).z("吼！谁敢来犯").bytes());
    in += aimed(Writer(np::cNotifyMonsterChat).u(kNpc).z("少侠，请留步。村外的林子里近来不太平").bytes());
    in += step({0, 60, 7});
    in += step({3, 0, 0, 0, 0, 0});  // a touch
    in += step({4, 2, 0, 22, 0, 20, 6}, "剑客");
    // The own figure's actions: a turn, an attack on the boss, a cast, a steer by touch, a step.
    const auto action = [](std::initializer_list<int> bytes) {
        std::string body;
        for (int b : bytes) body.push_back(static_cast<char>(b));
        return std::string{'\xFB', 0, 0, static_cast<char>(body.size())} + body;
    };
    in += action({0, 3});
    in += action({1, 2, 0, 3, 0, 2});
    in += step({0, 20, 14});
    in += action({2, 2});
    in += step({0, 20, 14});
    in += action({5, 1});
    in += action({3, 1, 0x40, 0, 0xC0, 0});
    in += step({0, 10, 14});
    in += action({3, 1, 0x60, 0, 0xC0, 1});
    in += action({4, 0, 21, 0, 20});
    in += action({6});
    in += step({0, 20, 14});
    in += action({7});
    in += aimed(Writer(nm::cNotifyAvatarChange).u(kBoss).i(12345).i(0).i(0).i(0).i(0).bytes());
    in += step({0, 30, 14});
    in += aimed(st::die(kBoss).bytes());
    in += step({0, 60, 14});
    for (uint32_t id : {kBoss, kPlayer, kNpc}) in += aimed(st::mapBye(int32_t(id)).bytes());
    for (int32_t id = 0x30010; id < next; ++id) in += aimed(st::mapBye(id).bytes());
    in += step({0, 10, 14});
    return in;
}

std::string socketRoad(const std::vector<std::vector<uint8_t>>& signIn) {
    // A step of the socket layer's own: selector 0xFC, a 3-byte length, the step's bytes.
    const auto socketStep = [](std::initializer_list<int> bytes) {
        std::string body;
        for (int b : bytes) body.push_back(static_cast<char>(b));
        return std::string{'\xFC', 0, 0, static_cast<char>(body.size())} + body;
    };
    std::string in;
    for (const auto& body : signIn) in += aimed(body);
    in += socketStep({2, 12, 0x70, 0x30});           // a burst of 12 walks
    in += socketStep({1, 0, 0x03, 0xE8, 0x70, 0x01}); // a send of 1000 bytes
    in += socketStep({1, 0x10, 0x00, 0x01, 0x70, 0x01});  // one over the frame limit
    in += socketStep({0});                           // a stop with the queue written out
    in += socketStep({3});                           // refused
    in += socketStep({4, 1});                        // port 0
    in += socketStep({4, 0});                        // port 70000
    in += socketStep({5});                           // switched off
    in += socketStep({7});                           // a connect by name, the new session taken
    in += socketStep({2, 4, 0x70, 0x30});
    in += socketStep({9, 0x70, 0x01, 3});            // sends that wait for room
    in += socketStep({7});
    in += socketStep({6});                           // the server closes its side
    in += socketStep({8});                           // a connect with no answer in time
    return in;
}

std::string requestsRoad(const std::vector<std::vector<uint8_t>>& signIn) {
    std::string in;
    for (const auto& body : signIn) in += aimed(body);
    // Numbers the requests act on (a bag place, an item type, the actor met) and texts of the
    // road's names; a text that looks like JSON for the script channel's requests.
    static const int32_t kNumbers[] = {1, 7, 2, 20, 3};
    static const char* const kTexts[] = {"路人", "{\"actionid\":\"a\",\"path\":\"p\",\"param\":1}", "你好", "m1"};
    for (size_t r = 0; r < fuzznet::requests().second; ++r) {
        in += requestStep(requestBody(r, kNumbers, kTexts));
        in += step({0, 2, 24});  // frames between, so timers a request set run
    }
    return in;
}

namespace {


PlayValues valuesOf(const std::vector<std::vector<uint8_t>>& heard, uint32_t self) {
    PlayValues v;
    for (const auto& body : heard) {
        native::ByteArray in(body.data(), body.size());
        const uint16_t id = in.readUShort();
        if (id == NetProtocol::cNotifyMapMeet) {
            const int32_t actor = in.readInt();
            const int type = in.readShort();
            const std::string name = in.readString();
            if (type == native::GHOST_NPC && !v.npc) v.npc = actor, v.npcName = name;
            if (type == native::GHOST_MONSTER && !v.monster) v.monster = actor, v.monsterName = name;
            if (type == native::GHOST_PLAYER && uint32_t(actor) != self && v.player.empty()) {
                v.player = name;
                v.playerId = uint32_t(actor);
            }
        } else if (id == NetProtocol::cNotifyItemChange && !v.itemType) {
            v.itemPos = in.readInt();
            v.itemType = in.readInt();
        }
    }
    if (v.player.empty()) v.player = "龙城少主";
    return v;
}

// The arguments of a request in the play world: the numbers and texts a request acts on where it
// has its own (an NPC, a monster, the bag's first item, the script's entry screen), else the
// bag's first item, its type and 1, and the other player's name, a line of chat and "".
std::string playArguments(const fuzznet::Request& r, const PlayValues& v) {
    const std::string name = r.name;
    std::vector<int32_t> ints = {v.itemPos, v.itemType, 1};
    std::vector<std::string> texts = {v.player, "你好", ""};
    if (name == "NpcTalk" || name == "NpcShop") ints = {v.npc, 0}, texts = {""};
    if (name == "UseSkill") ints = {101, 20, 12, v.monster};
    if (name == "Turn" || name == "ChangeAttackMode") ints = {2};
    if (name == "PickUp") ints = {20, 12, 0};
    if (name == "GetItemDesp") ints = {v.itemType}, texts = {""};
    if (name == "NpcBuy2" || name == "NpcBuyGood") ints = {0, 0, v.itemType, 1, 10, v.npc, 0};
    if (name == "GetChartInfo" || name == "VcoinShopList" || name == "VcoinShopBuy") ints = {1, 0};
    if (name == "GetGuildInfo" || name == "JoinGuild" || name == "ListGuildMember" || name == "RequestGuildNotices")
        texts = {"龙门"};
    if (name == "CreateGuild") texts = {"新会"};
    if (name == "PushLuaTable")
        texts = {"player.onPanelData", R"({"cmd":"afterEnterGame","platform":"android"})"};
    if (name == "ServerScript") texts = {R"({"cmd":"afterEnterGame"})"};
    return requestBody(size_t(&r - fuzznet::requests().first), ints, texts);
}

}  // namespace

namespace {

// After the play world's entry, states built by the server's messages in turn and changed again:
// a friend and its request, a trade with both sides' items, a team led and left, guild red
// packets taken, changed and run out, mail read and taken, the own role hurt, dying and rising
// with its level, experience and tasks moving on.
std::vector<std::pair<std::string, std::string>> stateRoads(uint32_t self, const std::string& other) {
    namespace st = testserver::state;
    namespace so = testserver::social;
    const std::string me = "侠客";
    const auto road = [](std::initializer_list<Writer> messages) {
        std::string in{'\xFA', 0, 0, 0};
        for (const Writer& w : messages) in += aimed(w.bytes());
        return in + step({0, 20, 24});
    };
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("state-friend", road({so::friendChange(other, 100, 1), st::alert(11, 0, other + "加你为好友"),
                                           so::friendChange("新友", 0, 1), st::alert(11, 0, "新友加你为好友"),
                                           so::friendChange(other, 101, 0), so::friendChange(other, 0, 0)}));
    out.emplace_back("state-trade",
                     road({std::move(Writer(np::cNotifyTradeInvite).z(other)), so::tradeInfo(10, other, 5, 0),
                           so::tradeItem(100, 1, 1, 1), so::tradeItem(101, 2, 1, 3), so::tradeItem(101, 4001, 1, 1),
                           so::tradeItem(100, 4002, 1, 1), so::tradeItem(100, 1, 0, 0), so::tradeInfo(20, other, 5, 1),
                           so::tradeInfo(0, "", 0, 2)}));
    so::Member lead{me, 20, 100, 200, 900}, mate{other, 30, 101, 201, 1200};
    out.emplace_back("state-team", road({so::groupInfoChange(7, "侠客的队伍", me, {lead, mate}),
                                         so::groupInfoChange(7, "侠客的队伍", other, {mate, lead}, 1),
                                         so::groupInfoChange(7, "侠客的队伍", other, {mate}),
                                         so::groupInfoChange(0, "", "", {})}));
    so::Gift open, taken, late;
    open.giver = other, open.date = 100, open.now = 200, open.takers = {me};
    taken = open, taken.left = 0, taken.sharesLeft = 0, taken.picked = 1;
    late = open, late.giver = "会长", late.date = 300, late.now = 100000, late.lifetime = 60;
    out.emplace_back("state-gifts", road({so::giftGuildInfo(open), so::giftGuildInfo(open), so::giftGuildInfo(late),
                                          so::giftGuildInfo(taken), so::giftGuildInfo(late)}));
    so::Mail unread, read, done;
    unread.seed = "m1", unread.title = "来信", unread.items = {{1, 2}, {19008, 100}};
    read = unread, read.seed = "m2", read.isOpen = 1;
    done = read, done.seed = "m3", done.isReceive = 1, done.items = {};
    out.emplace_back("state-mail", road({so::mails({unread, read, done}), std::move(Writer(np::cNotifyMailNum).i(3)),
                                         std::move(Writer(np::cNotifyMailReceiveSuccess).i(1)), so::mails({done}),
                                         so::mails({})}));
    out.emplace_back("state-role",
                     road({st::hpmpChange(self, 50, 20, 120, 60, -70), st::injury(self, 10, -40, 7),
                           st::expChange(50, 60, 10), st::expChange(70, 150, 20, 1), st::levelChange(2, 0),
                           st::levelChange(2, 1, 1700000000), st::taskChange(1, 1, "初出茅庐", "找村长"),
                           st::taskChange(1, 2, "初出茅庐", "完成"), st::taskChange(2, 0, "第二步", ""),
                           st::die(self), st::hpmpChange(self, 120, 60, 120, 60, 120),
                           st::attributeChange(std::vector<int32_t>(40, 7))}));
    // The player's settings the handlers read (the harness's step 0xF9, [key][value]), each
    // before the message it decides: a friend request not agreed by itself, team invitations and
    // requests agreed and refused, a trade and a marriage refused.
    const auto setting = [](int key, int value) { return std::string{'\xF9', 0, 0, 2, char(key), char(value)}; };
    std::string settings{'\xFA', 0, 0, 0};
    settings += setting(0, 0) + aimed(st::alert(11, 0, other + "加你为好友").bytes());
    for (int key : {1, 2}) {
        settings += setting(key, 1);
        settings += aimed(Writer(np::cNotifyInviteGroupToMember).z(other).i(1).bytes());
        settings += aimed(Writer(np::cNotifyJoinGroupToLeader).z(other).bytes());
        settings += setting(key, 0);
    }
    settings += setting(3, 1) + aimed(Writer(np::cNotifyTradeInvite).z(other).bytes());
    settings += setting(4, 1) + aimed(Writer(np::cNotifyMarryInvite).z(other).z("嫁给我").bytes());
    out.emplace_back("state-settings", settings + step({0, 20, 24}));
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> playScriptRoads(const std::string& resDir) {
    namespace st = testserver::state;
    uint32_t self = 0;
    PlayValues values;
    const auto bodies = [&](const std::vector<std::vector<uint8_t>>& entry) {
        for (const auto& body : entry) {
            native::ByteArray in(body.data(), body.size());
            if (in.readUShort() == native::msg::cNotifyCharacterLoad) self = in.readUInt();
        }
        values = valuesOf(entry, self);
        std::vector<std::string> out;
        const auto [list, count] = fuzznet::requests();
        for (size_t r = 0; r < count; ++r) out.push_back(playArguments(list[r], values));
        return out;
    };
    const fuzznet::PlayRecord play = fuzznet::recordPlay(resDir, bodies);
    std::vector<std::pair<std::string, std::string>> out;
    if (play.entry.empty()) return out;
    std::vector<uint8_t> stream;
    for (const auto& body : play.entry) native::appendFrame(stream, body.data(), body.size());
    const auto [list, count] = fuzznet::requests();
    for (size_t r = 0; r < play.answers.size(); ++r) {
        // The entry as the harness's own step (it records the same world once per process), then
        // the request and what it heard.
        std::string in = std::string{'\xFA', 0, 0, 0} + requestStep(play.requests[r]);
        for (const auto& body : play.answers[r]) {
            in += aimed(body);
            native::appendFrame(stream, body.data(), body.size());
        }
        in += step({0, 4, 24});
        out.emplace_back(std::string("play-") + list[r].name, std::move(in));
    }
    // The entry, then walks on the map's path tables built afresh (to the monster met, far off,
    // onto a blocked tile), casts on the monster and the NPC and an attack with frames between;
    // then open ground of a map without a file, its tables built in the background and awaited,
    // and a walk.
    std::string walks = std::string{'\xFA', 0, 0, 0};
    for (const auto& [x, y] : {std::pair{26, 3}, std::pair{60, 40}, std::pair{0, 0}}) {
        walks += step({5, 1, 0, x, 0, y, 0});
        walks += step({0, 40, 14});
    }
    for (const int32_t m : {values.monster, values.npc}) {
        walks += step({2, 4, (m >> 24) & 0xFF, (m >> 16) & 0xFF, (m >> 8) & 0xFF, m & 0xFF});
        walks += step({0, 60, 14});
    }
    walks += step({2, 1});
    walks += step({0, 60, 14});
    walks += aimed(Writer(np::cNotifyMapEnter).z("wild").i(20).i(20).i(4).i(1).z("wild").z("0").z("旷野").i(100).i(80).i(0).bytes());
    walks += step({5, 0, 0, 90, 0, 70, 1});
    walks += step({0, 60, 14});
    out.emplace_back("play-walks", std::move(walks));
    // Every map of the client's own (res/map) entered after the entry: each file read, drawn in
    // frames, its tables built afresh and walked on.
    std::string maps = std::string{'\xFA', 0, 0, 0};
    for (const char* id : {"field", "fuben", "fbzyt1", "tiny", "novice"}) {
        maps += aimed(st::mapEnter(id, 10, 10, id).bytes());
        maps += step({0, 20, 14});
        maps += step({5, 1, 0, 30, 0, 20, 0});
        maps += step({0, 40, 14});
    }
    out.emplace_back("play-maps", std::move(maps));
    for (auto& [name, road] : stateRoads(self, values.player)) out.emplace_back(std::move(name), std::move(road));
    for (auto& [name, road] : storyRoads(self, values)) out.emplace_back(std::move(name), std::move(road));
    out.emplace_back("play-road", std::string(stream.begin(), stream.end()));
    return out;
}

}  // namespace seeds
