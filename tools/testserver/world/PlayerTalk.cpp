#include "testserver/world/PlayerTalk.h"

#include <map>
#include <string>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace testserver {

namespace np = NetProtocol;

namespace {

// The demo player of that name: his data and his actor id in the world.
struct Demo {
    const LiveWorldData::Player* data = nullptr;
    uint32_t id = 0;
};

Demo findDemo(World& world, const LiveWorldData& d, const std::string& name) {
    for (const auto& p : d.players) {
        if (p.name != name) continue;
        for (const auto& [id, a] : world.actors())
            if (a.session == 0 && a.type == native::GHOST_PLAYER && a.name == name) return {&p, id};
    }
    return {};
}

// A demo player's turn to talk: when, the how-manieth, and the line it comes to next.
struct Turn {
    int64_t at = 0;
    int count = 0;
    size_t next = 0;
};

// A line said on the world channel is not said again for a minute, by anyone.
constexpr int64_t kQuietMs = 60000;

// The wait before a turn: three quarters of the pace, the pace or a quarter more, in turn.
int64_t paced(int chatMs, int count) { return int64_t(chatMs) * (3 + count % 3) / 4; }

// The chat text prefix: head digit, two VIP digits, "||".
std::string prefixed(int vip, const std::string& text) {
    vip = vip < 0 ? 0 : vip > 99 ? 99 : vip;
    return "1" + std::to_string(vip / 10) + std::to_string(vip % 10) + "||" + text;
}

}  // namespace

void installPlayerTalk(GameServer& server, World& world, const LiveWorldData& data, social::Talk& talk) {
    World* w = &world;
    const LiveWorldData* d = &data;
    talk.privateLine = [w, d](Session& from, const std::string& target, const std::string&) {
        Demo demo = findDemo(*w, *d, target);
        if (!demo.data || demo.data->reply.empty()) return;
        from.send(social::chatNotify(np::cNotifyPrivateChat, demo.id, demo.data->name,
                                     prefixed(demo.data->vip, demo.data->reply)));
    };
    server.on(np::cReqInfoPlayer, [w, d](Session& s, Message& m) {
        const std::string name = m.body.readString();
        if (m.body.bad()) return;
        Demo demo = findDemo(*w, *d, name);
        if (!demo.data) {
            platform::log("testserver: session {}: no player '{}' to show", s.number(), name);
            return;
        }
        const auto& p = *demo.data;
        s.send(social::infoPlayer({.id = int32_t(demo.id), .name = p.name, .guild = p.guild, .gender = p.gender,
                                   .power = p.power, .level = p.level, .vip = p.vip, .wing = p.wing, .job = p.job}));
        for (auto [pos, type] : p.worn) s.send(social::infoItem(demo.id, pos, type));
    });
    auto turns = std::make_shared<std::map<uint32_t, Turn>>();
    auto said = std::make_shared<std::map<std::string, int64_t>>();
    server.onTick([w, d, turns, said] {
        const int64_t now = platform::nowMs();
        for (const auto& p : d->players) {
            if (p.chat.empty()) continue;
            Demo demo = findDemo(*w, *d, p.name);
            const World::Actor* a = demo.id ? w->actor(demo.id) : nullptr;
            if (!a) continue;
            Turn& turn = (*turns)[demo.id];
            if (turn.at == 0) turn.at = now + paced(p.chatMs, turn.count);
            if (now < turn.at) continue;
            turn.at = now + paced(p.chatMs, ++turn.count);
            // The next line in turn that nobody said within the minute; none: quiet this time.
            for (size_t k = 0; k < p.chat.size(); ++k) {
                const std::string& line = p.chat[(turn.next + k) % p.chat.size()];
                auto last = said->find(line);
                if (last != said->end() && now - last->second < kQuietMs) continue;
                (*said)[line] = now;
                turn.next = (turn.next + k + 1) % p.chat.size();
                const std::string text = prefixed(p.vip, line);
                w->tellViewers(*a, [&](Session& to) { to.send(social::chatNotify(np::cNotifyWorldChat, demo.id, p.name, text)); });
                break;
            }
        }
    });
}

}  // namespace testserver
