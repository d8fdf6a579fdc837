/*
 * Builds oversized and malformed server messages and sends them to a client to see how it copes.
 * texts makes the long strings, all appends the pushed tables to them, and send goes through the
 * result in order. The lists are built anew on each call, and onEntry holds one switch for the
 * whole process.
 */
#include "testserver/Hostile.h"

#include "app/net/NetProtocol.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/SocialState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/battle.h"

namespace testserver::hostile {

namespace {

// The table travels as text: first the type, then the JSON dumped to a string.
Writer push(std::string_view type, const platform::Json& data) {
    return Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data.dump());
}

}  // namespace

std::vector<Attack> texts() {
    namespace np = NetProtocol;
    // Grows by whole characters, so the text is never cut inside one. At three UTF-8 bytes each,
    // 100,000 of them reach the limit exactly.
    std::string huge;
    while (huge.size() < 300000) huge += "名";
    state::Meet meet;
    // The chat line below uses the same id, and the meet message goes first, so the line comes
    // from a player the client has already been told about.
    meet.id = 0x20008;
    meet.type = 501;  // a player
    meet.name = meet.spouse = meet.guild = huge;
    meet.x = meet.y = 5;
    std::string pairs;
    // Two bytes a round, 100,000 bytes in all.
    for (int i = 0; i < 50000; ++i) pairs += "1 ";
    return {
        {"meet-huge-names", {state::mapMeet(meet), social::chatNotify(np::cNotifyMapChat, 0x20008, huge, "你好")}},
        {"alert-million-a", {state::alert(11111, 0, std::string(1000000, 'A'))}},
        {"alert-100k-a", {state::alert(11111, 0, std::string(100000, 'A'))}},
        {"alert-50k-digit-pairs", {state::alert(11111, 0, pairs)}},
        {"chat-300k-sender", {social::chatNotify(np::cNotifyWorldChat, 9, std::string(300000, 'N'), "你好")}},
    };
}

std::vector<Attack> all() {
    std::vector<Attack> out = texts();
    out.push_back({"picture-200k-name",
                   {push("openPanel", {{"name", "Panel_fun_open"},
                                       {"event", {{"name", "强化功能"}, {"flyTo", "btn_qh"},
                                                  {"icon", std::string(200000, 'p') + ".png"}}}})}});
    // Starts from an ordinary result board and replaces only its awards, so the number of rewards
    // is what sets it apart.
    platform::Json board = script::resultBoard(1);
    platform::Json awards = platform::Json::array();
    for (int i = 0; i < 9259; ++i) awards.push_back({{"name", i % 2 ? "金创药" : "魔法药"}, {"num", i + 1}});
    board["awards"] = std::move(awards);
    out.push_back({"result-9259-rewards", {push("openPanel", {{"name", "Panel_fuben_result"}, {"event", board}})}});
    // The 20,000 pushes form one attack, which send logs as a single line.
    Attack flood{"pushes-null-name", {}};
    for (int i = 0; i < 20000; ++i) flood.messages.push_back(push("openPanel", {{"name", nullptr}, {"event", nullptr}}));
    out.push_back(std::move(flood));
    return out;
}

// Returns a reference, so the same call both reads the switch and sets it. It starts as off.
bool& onEntry() {
    static bool on = false;
    return on;
}

// Does nothing when the request has no way to reply. Each attack is logged before its messages go
// out, so the last line on the console names the one being sent.
void send(const script::Request& r) {
    if (!r.reply) return;
    for (const Attack& a : all()) {
        platform::log("testserver: session {}: hostile {} ({} messages)", r.session, a.name, a.messages.size());
        for (const Writer& w : a.messages) r.reply(w);
    }
}

}  // namespace testserver::hostile
