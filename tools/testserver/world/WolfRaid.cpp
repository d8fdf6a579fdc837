/*
 * Checks the raid entry of the world file and drives the raid from the server tick. The router's
 * callback gives a session a deadline; the tick moves a session whose deadline has passed to the
 * told list, sending out a pack first if none is out. Once none of the pack is alive, the told
 * sessions get a new deadline and the cycle begins again. Callback and tick handler share one
 * RaidState, kept alive by the shared pointer both capture.
 */
#include "testserver/world/WolfRaid.h"

#include <map>
#include <memory>
#include <vector>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/script/maintask.h"
#include "testserver/world/DataReader.h"
#include "testserver/SessionRecords.h"

namespace testserver {

// The monster kinds must already be in d.monsters, as the raid's monster is looked up there by
// name. d.raid is set only after the last check, so a refused entry leaves it as it was.
bool parseRaid(Reader r, LiveWorldData& d) {
    LiveWorldData::Raid raid;
    if (!(r.text("monster", raid.monster, true) && r.text("map", raid.map, true) && r.text("alert", raid.alert, true) &&
          r.text("cleared", raid.cleared) && r.integer("countdownS", raid.countdownS) && r.tiles("at", raid.at)))
        return false;
    if (raid.countdownS <= 0) return r.fail("\"countdownS\" is below 1");
    bool known = false;
    for (const auto& m : d.monsters) known = known || m.name == raid.monster;
    if (!known) return r.fail("no monster kind \"" + raid.monster + "\"");
    d.raid = std::move(raid);
    return true;
}

namespace {

// The alert level of the top-middle notice list.
constexpr int kTopNotice = 1000;

// A session moves from due to told when it hears the alert, and back to due, if still open, when
// the pack is down.
struct RaidState {
    SessionRecords<int64_t> due;  // count-down ends, by session; gone once told of the pack
    std::vector<int> told;       // sessions told of the pack that is out
    std::vector<uint32_t> pack;  // the pack's monsters (empty: none is out)
    int raids = 0;               // packs sent so far
};

Writer taskCount(int seconds) {
    const platform::Json push = {{"cmd", "addTasks"}, {"tasks", platform::Json::array({script::activityTask(seconds)})}};
    return std::move(Writer(NetProtocol::cNotifyPushLuaTable).z("minitask").z(push.dump()));
}

// The open session of a role of the world by its number (nullptr when it has none).
Session* sessionOf(World& world, int number) {
    for (const auto& [id, a] : world.actors())
        if (a.session == number && a.type == native::GHOST_PLAYER) return world.sessionOfRole(id);
    return nullptr;
}

}  // namespace

void installRaid(GameServer& server, script::Router& router, World& world, LiveWorld& live) {
    if (!live.data().raid) return;
    const LiveWorldData::Raid* raid = &*live.data().raid;
    auto state = std::make_shared<RaidState>();
    router.raidCountdown = [state, raid](int session) {
        const int64_t now = platform::nowMs();
        // A told session gets 0 and no deadline: a new one could run out while the pack is still
        // there and alert it twice.
        if (std::find(state->told.begin(), state->told.end(), session) != state->told.end()) return 0;
        // try_emplace keeps a running deadline, so asking again does not restart the count.
        auto [it, fresh] = state->due.try_emplace(session, now + int64_t(raid->countdownS) * 1000);
        // Rounded up to whole seconds: 1500 ms left gives 2, 1 ms gives 1, a passed deadline gives
        // 0.
        return int(std::max<int64_t>(0, (it->second - now + 999) / 1000));
    };
    World* w = &world;
    LiveWorld* l = &live;
    server.onTick([state, raid, w, l] {
        const int64_t now = platform::nowMs();
        for (auto it = state->due.begin(); it != state->due.end();) {
            Session* s = sessionOf(*w, it->first);
            if (!s) {
                it = state->due.erase(it);
                continue;
            }
            if (now < it->second) {
                ++it;
                continue;
            }
            // The first session due brings the pack; one due while it is out skips this and only
            // hears the alert.
            if (state->pack.empty()) {
                state->pack = l->spawnOnce(raid->monster, raid->map, raid->at);
                platform::log("testserver: raid {} of {} came to {} ({} of them)", ++state->raids, raid->monster,
                              raid->map, state->pack.size());
            }
            s->send(state::alert(kTopNotice, 0, raid->alert));
            s->send(taskCount(0));
            state->told.push_back(it->first);
            it = state->due.erase(it);
        }
        if (state->pack.empty() || std::any_of(state->pack.begin(), state->pack.end(), [l](uint32_t id) { return l->alive(id); }))
            return;
        state->pack.clear();
        for (int number : state->told)
            if (Session* s = sessionOf(*w, number)) {
                if (!raid->cleared.empty()) s->send(state::alert(kTopNotice, 0, raid->cleared));
                s->send(taskCount(raid->countdownS));
                // Counted from this tick, so the sessions told of one pack fall due together
                // again.
                state->due[number] = now + int64_t(raid->countdownS) * 1000;
            }
        state->told.clear();
    });
}

}  // namespace testserver
