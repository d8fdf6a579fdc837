// Writes the fuzzer's seed corpus from the test server's own messages: a client signs in on
// loopback (authenticate, role list, enter game) and plays a little in the world (walks, item
// definitions), and everything the server sends is recorded, with the game-state, social and
// server-script messages of the test server's builders. Each message becomes one seed in the
// fuzzer's aimed form, and the whole road one seed as the raw framed stream.
//
//   seed_corpus TARGET OUT_DIR   (net, layout, map, update, settings; the net, map and layout seeds
//                                read res/ of the working folder)
//   seed_corpus screens PANEL_DIR MARKUP_DIR [DICT]   (the panel and the markup seeds, the panel
//                                                      target's dictionary)
//   seed_corpus hostile OUT_DIR   (the network target's kept inputs of hostile texts, written once
//                                  into fuzz/regressions/net)
#include "NetRequests.h"
#include "SeedWriters.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "native/NetIds.h"
#include "native/net/EventRegistry.h"
#include "native/net/Frame.h"
#include "native/net/SocketManager.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/Hostile.h"
#include "testserver/SignIn.h"
#include "testserver/SignInRoad.h"
#include "testserver/SocialState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/world/World.h"

namespace {

std::string hex(size_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%05zu", n);
    return buf;
}

}  // namespace

// The hostile server's texts (testserver::hostile::texts()), each attack one input of the
// target's aimed messages.
int seeds::writeHostile(const std::string& dir) {
    std::string out = dir;
    if (out.back() != '/') out += '/';
    platform::createDirectory(out);
    const std::vector<testserver::hostile::Attack> attacks = testserver::hostile::texts();
    for (const testserver::hostile::Attack& a : attacks) {
        std::string input;
        for (const testserver::Writer& w : a.messages) {
            const std::vector<uint8_t>& body = w.bytes();
            input += {'\xFF', static_cast<char>(body.size() >> 16), static_cast<char>(body.size() >> 8),
                      static_cast<char>(body.size())};
            input.append(body.begin(), body.end());
        }
        platform::writeFile(out + a.name, input);
    }
    std::printf("seed_corpus: %zu hostile inputs into %s\n", attacks.size(), out.c_str());
    return 0;
}

int seeds::writeNet(const std::string& dir, const std::string& mapDir) {
    std::string out = dir;
    if (out.back() != '/') out += '/';
    platform::LogCapture quiet;

    testserver::GameServer server;
    testserver::World world{server, mapDir};
    testserver::SignIn signIn{server};
    testserver::SignInRoad::install(signIn, world);
    testserver::state::install(server);
    testserver::social::install(server);

    fuzznet::LoopbackClient client;
    if (!client.connect(server)) {
        std::fprintf(stderr, "seed_corpus: cannot reach the test server\n");
        return 1;
    }
    native::AsioManager& socket = client.socket;
    std::vector<std::vector<uint8_t>>& heard = client.heard;
    NetClient& net = client.net;
    auto settle = [&](size_t atLeast) { server.pumpUntil([&] { return heard.size() >= atLeast; }, 500); };
    net.Authenticate(101, testserver::SignInRoad::kTicket, 0, 11);
    settle(heard.size() + 1);
    net.ListCharacter();
    settle(heard.size() + 1);
    net.EnterGame(testserver::SignInRoad::kRole, "seed1");
    settle(heard.size() + 10);
    for (int step = 0; step < 4; ++step) {
        native::ByteArray& walk = socket.getSendByteArray();
        walk.writeShort(native::msg::cReqWalk);
        walk.writeShort(20 + step);
        walk.writeShort(20);
        walk.writeByte(2);
        socket.sendPacket();
        settle(heard.size() + 1);
    }
    for (int typeId : {1, 2, 3}) net.GetItemDesp(typeId, std::nullopt);
    settle(heard.size() + 3);
    socket.stopSocket();
    const std::vector<std::vector<uint8_t>> signInHeard = heard;
    uint32_t self = 0;  // the own role's id, first in its character load
    for (const auto& body : signInHeard)
        if (body.size() >= 6 && (body[0] << 8 | body[1]) == native::msg::cNotifyCharacterLoad)
            self = uint32_t(body[2]) << 24 | uint32_t(body[3]) << 16 | uint32_t(body[4]) << 8 | body[5];

    // The game-state road: the messages the server's state module writes while a role plays.
    namespace st = testserver::state;
    st::Meet deer;
    deer.id = 7;
    deer.name = "鹿";
    deer.x = 21;
    deer.y = 20;
    st::Item sword;
    sword.pos = 1;
    sword.type = 1;
    st::Def def;
    def.type = 1;
    def.name = "剑";
    const testserver::Writer road[] = {
        st::mapEnter("novice", 20, 20, "新手村"),
        st::mapOption("novice", 0),
        st::mapMeet(deer),
        st::walk(7, 22, 20, 2),
        st::hpmpChange(0x10000, 90, 50, 100, 50, -10),
        st::injury(7, 50, -50, 0x10000),
        st::die(7),
        st::mapBye(7),
        st::itemChange(sword),
        st::itemDesp(def),
        st::attributeChange(std::vector<int32_t>(40, 5)),
        st::expChange(100, 1000, 10),
        st::levelChange(13, 0),
        st::moneyChange(100, 0, 5, 0, 10, 5, 0, 0),
        st::loadShortcut({{1, 1}}),
        st::mapConn("novice", "town", 30, 30),
        st::miniNpc("novice", "村长", 25, 25),
        st::skillChange(101, 2),
        st::taskChange(1, 1, "初出茅庐", "找村长"),
        st::alert(1, 0, "<font color='#FF0000'>欢迎</font>"),
    };
    for (const auto& w : road) heard.push_back(w.bytes());

    // The social road: relations, every chat channel (others' lines and the own echoes, one with
    // markup), the team, a guild red packet, a trade, the mailbox.
    namespace so = testserver::social;
    namespace np = NetProtocol;
    const std::string markup = "<font color='#00FF00' size='20'>你好</font><img src='img_rednode.png' width='20'/>";
    for (uint16_t id : {np::cNotifyMapChat, np::cNotifyPrivateChat, np::cNotifyGroupChat, np::cNotifyGuildChat,
                        np::cNotifyHornChat, np::cNotifyWorldChat})
        heard.push_back(so::chatNotify(id, 0x20000, "路人", id == np::cNotifyWorldChat ? markup : "你好").bytes());
    for (uint16_t id : {np::cResMapChat, np::cResPrivateChat, np::cResGroupChat, np::cResGuildChat, np::cResHornChat,
                        np::cResWorldChat, np::cResNormalChat})
        heard.push_back(so::chatEcho(id, "收到", id == np::cResPrivateChat ? "路人" : "").bytes());
    so::Gift gift;
    gift.giver = "会长";
    gift.takers = {"路人"};
    so::Mail mail;
    mail.seed = "m1";
    mail.title = "来信";
    mail.items = {{1, 2}};
    const testserver::Writer social[] = {
        so::friendChange("路人", 1),
        so::groupInfoChange(1, "队伍", testserver::SignInRoad::kRole, {{"路人", 10, 1, 1, 100}}),
        so::giftGuildInfo(gift),
        so::tradeInfo(10, "路人", 5, 0),
        so::tradeItem(0, 1, 1, 1),
        so::mails({mail}),
        st::itemPlusGroup({std::vector<int32_t>(37, 2)}),
        st::positionAttrs(0x10000, {{1, 2}}),
        st::slotAdd(0, 10, 60),
    };
    for (const auto& w : social) heard.push_back(w.bytes());

    // Server-script pushes of the kinds the client acts on.
    auto push = testserver::script::Request::of(0, "player.onPanelData", "{}");
    push.reply = [&](const testserver::Writer& w) { heard.push_back(w.bytes()); };
    push.push("npc_echo", {{"id", 7}, {"talk_str", "你好"}});
    push.push("guide", {{"guideName", "first"}, {"params", platform::Json::array({1})}});
    push.push("alert", {{"title", "确认"}, {"text", "继续？"}});
    push.push("open", {{"name", "main_bag"}, {"extend", 1}});
    push.push("openPanel", {{"name", "main_bag"}, {"event", {{"tab", 1}}}});
    push.push("setPanelData", {{"name", "main_bag"}, {"actions", {{"tab", 2}}}});
    push.push("closePanel", {{"name", "main_bag"}});
    push.push("continueTask", {{"task", 1}});
    // The camp and free-for-all marks on the own name plate, set and cleared; a palace candidate;
    // the trade record cleared; a screen closed by name.
    push.push("smBattle", {{"team_id", 2}, {"team_label", "[蓝]"}});
    push.push("smBattle", {{"clearFlag", 1}});
    push.push("wwdzAct", {{"namepre", "[王]"}});
    push.push("wwdzAct", {{"nameflag", "[战]"}});
    push.push("wwdzAct", {{"clearFlag", 1}});
    push.push("KHcandidate", {{"KHcandidate", "路人"}});
    push.push("clearTradeRecord", {{"seedName", "seed1"}});
    push.push("close", {{"name", "main_bag"}});
    // Alerts of the other levels: a friend request, numbers in a line, a link.
    heard.push_back(st::alert(11, 0, "路人加你为好友").bytes());
    heard.push_back(st::alert(21, 1, "第 12 次获得 345 金").bytes());
    heard.push_back(st::alert(100, 0, "<a href='event:go'>前往</a>").bytes());
    for (auto& body : seeds::handlerMessages(self)) heard.push_back(std::move(body));

    platform::createDirectory(out);
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < heard.size(); ++i) {
        const std::vector<uint8_t>& body = heard[i];
        native::appendFrame(stream, body.data(), body.size());
        // The aimed form: 0xFF (the id is in the body), a 3-byte length, the body.
        std::string seed{'\xFF', static_cast<char>(body.size() >> 16), static_cast<char>(body.size() >> 8),
                         static_cast<char>(body.size())};
        seed.append(body.begin(), body.end());
        platform::writeFile(out + "msg-" + hex(i), seed);
    }
    platform::writeFile(out + "road", std::string(stream.begin(), stream.end()));
    platform::writeFile(out + "play", seeds::playedRoad(signInHeard, st::mapMeet(deer).bytes(), self));
    platform::writeFile(out + "requests", seeds::requestsRoad(signInHeard));
    platform::writeFile(out + "scene", seeds::sceneRoad(signInHeard));
    platform::writeFile(out + "socket", seeds::socketRoad(signInHeard));
    for (const auto& [name, input] : seeds::nativeRoads(signInHeard)) platform::writeFile(out + name, input);
    const auto played = seeds::playScriptRoads("res");
    for (const auto& [name, input] : played) platform::writeFile(out + name, input);
    if (played.empty()) std::fprintf(stderr, "seed_corpus: the play script's world answered nothing\n");
    std::printf("seed_corpus: %zu messages and %zu inputs in the play world into %s\n", heard.size(), played.size(), out.c_str());
    return heard.empty() || played.empty() ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: seed_corpus TARGET OUT_DIR\n");
        return 2;
    }
    const std::string target = argv[1], out = argv[2];
    if (target == "net") return seeds::writeNet(out, "res/map");
    if (target == "hostile") return seeds::writeHostile(out);
    if (target == "screens")
        return argc > 3 ? seeds::writeScreens(out, argv[3], argc > 4 ? argv[4] : "") | seeds::writeMarkupElements(argv[3]) : 2;
    if (target == "layout") return seeds::writeLayout(out, "res/uilayout");
    if (target == "map") return seeds::writeMap(out, "res/map");
    if (target == "update") return seeds::writeUpdate(out);
    if (target == "settings") return seeds::writeSettings(out);
    std::fprintf(stderr, "seed_corpus: no target %s\n", target.c_str());
    return 2;
}
