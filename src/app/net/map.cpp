/*
 * Applies the server's map notices to the client's own records and turns them into events or
 * orders for the main role. A map entry replaces the current map record and empties its exit and
 * NPC lists; later notices refill those lists, but only when they name the current map. Map-leave
 * moves the current id to the previous one, so nothing is collected between leaving and the next
 * entry. The notices about single actors keep the near-player list and wake whatever the main role
 * was waiting for. What is read from a message is stored only after bad() has been checked, so a
 * short message leaves no half-written record.
 */
#include "app/session/UserConfig.h"
#include "app/services/Native.h"
#include "app/services/MainTask.h"
#include "app/session/Session.h"
#include "platform/Log.h"
#include "app/services/Events.h"
#include "app/core/Const.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/LoginState.h"
#include "app/net/state/MapState.h"
#include "app/services/GameWorld.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"

// The map and the actors in view, beside the native game client, which has applied the same
// message already: the map record and its exits, the map link graph, minimap NPCs, nearby players
// and the main role's reactions. The first map entry of a login enters the game scene.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

void onMapEnter(NetClientCore& net, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(net);
    auto& mapState = stateOf<MapState>(net);
    // Positions in the result count from 1 and follow the format letters: 1 is the first z, 5 the
    // last i of the first group, and 6 to 8 the three texts after it.
    auto v = m.getValues("ziiiizzziii");
    if (m.bad()) return;
    // The new record is built aside because the old one must still supply the previous map id.
    // Moving it in whole also resets the fields this notice does not set.
    NetMap map;
    // The previous map's id: set by the map-leave notice, or the current one when no leave came.
    map.mLastMapID = mapState.mNetMap.mMapID ? mapState.mNetMap.mMapID : mapState.mNetMap.mLastMapID;
    map.mMapID = v.text(1);
    map.mMiniMapID = v.integer(5);
    map.mMapFile = v.text(6);
    map.mMapRes = v.text(7);
    map.mName = v.text(8);
    mapState.mNetMap = std::move(map);
    // Both lists describe the old map and are refilled by onMapMiniNpc and onMapConn. The link
    // graph mMiniMapConn stays, since it is keyed by source map and remains valid across maps.
    mapState.mMiniNpc.clear();
    mapState.mMapConn.clear();
    if (auto* role = net.mainRole()) {
        role->updateAttr();
        role->stopAutoFight();
    }
    net.alertLocalMsg(mapState.mNetMap.mName, "map");
    Session* session = net.session();
    const bool inGame = session && session->mainIsInGame;
    if (!inGame) {
        // The first entry of the login: report it and enter the game scene.
        net.enterGameView();
    } else {
        // Effects and skills of the old map are removed only on a change of map during play; the
        // first entry goes through enterGameView instead.
        if (auto* gm = net.ghosts()) {
            gm->remAllEffect();
            gm->remAllSkill();
        }
        if (services::Native* n = services::liveNative()) n->releaseUnused(false);
    }
    // PkEnable is false, or the map's position in PKMapIds counted from 1: a match at index 2
    // gives 3. The loop runs to the end, so the last of several equal ids decides.
    platform::Json pk = false;
    for (size_t i = 0; i < lasting.PKMapIds.size(); ++i)
        if (lasting.PKMapIds[i] == *mapState.mNetMap.mMapID) pk = int(i + 1);
    net.DispatchEvent(Notify::EVENT_MAP_ENTER, {{"PkEnable", pk}});
}

void onMapLeave(NetClientCore& net, ByteArray&) {
    auto& map = stateOf<MapState>(net);
    // The id must be copied before the reset. With mMapID empty, exit and NPC notices are dropped
    // until the next entry, which takes its previous id from mLastMapID.
    map.mNetMap.mLastMapID = map.mNetMap.mMapID;
    map.mNetMap.mMapID.reset();
    net.DispatchEvent(Notify::EVENT_MAP_LEAVE);
}

void onMapOption(NetClientCore& net, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(net);
    auto& login = stateOf<LoginState>(net);
    // Set before the payload is read, so the login counts as ended even when the message turns out
    // bad and the rest is skipped.
    login.loginEnded = true;
    std::string mapId = m.readString();
    uint8_t f[11];
    // The flag bytes can only be reached in sequence, so all eleven are read although just the
    // last two are kept.
    for (auto& b : f) b = m.readByte();
    if (m.bad()) return;
    lasting._mapHideFlag = f[9];
    lasting._mapnohero = f[10];
    net.DispatchEvent(Notify::EVENT_MAP_OPTION, {{"mapId", mapId}, {"mFlag", int(f[9])}});
    auto* role = net.mainRole();
    if (role && role->getMainRole()) role->checkAutoMove();
    if (native::NetCC* cc = net.netCC()) UserConfig::applyShieldWing(cc->getMap());
}

// Reads one actor's full description, then acts by actor type. Unused fields are still read, in
// wire order, because skipping one would shift each field after it.
void onMapMeet(NetClientCore& net, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(net);
    const int32_t id = m.readInt();
    const int type = m.readShort();
    std::string name = m.readString();
    std::string spouse = m.readString();
    std::string guild = m.readString();
    const int32_t level = m.readInt();
    const int32_t job = m.readInt();
    for (int i = 0; i < 5; ++i) m.readInt();  // clothes, scale, weapon, hair, mount
    const int x = m.readShort();
    const int y = m.readShort();
    m.readByte();  // direction
    m.readInt();   // HP
    m.readInt();   // maximum HP
    m.readByte();  // VIP level
    m.readByte();  // flags
    m.readInt();   // instance art id
    m.readInt();   // fashion
    m.readByte();  // rebirth level
    for (int i = 0; i < 4; ++i) m.readInt();  // maximum power, team id, monster form, owner id
    const int32_t footEffect = m.readInt();
    m.readInt();     // gender
    m.readString();  // name image
    if (m.bad()) return;
    const uint32_t uid = static_cast<uint32_t>(id);
    auto* gm = net.ghosts();
    auto* role = net.mainRole();

    switch (type) {
        case Const::GHOST_PLAYER: {
            if (gm && gm->getPixesAvatarByID(uid) && net.netCC())
                if (native::NetGhost* g = net.netCC()->getGhostByID(uid)) g->setNetValue(native::net_love_name, spouse);
            // The index operator creates the record or finds the old one, so meeting the same
            // player again refreshes the entry instead of adding a second.
            NearPlayer& p = lasting.nearPlayers[uid];
            p.pid = uid;
            p.pname = name;
            p.plevel = level;
            p.pjob = job;
            p.pguild = guild;
            break;
        }
        case Const::GHOST_NPC: {
            if (role) {
                // Name and cell must both match, since a name alone could fit an NPC standing
                // elsewhere. The wait is cleared after talking, so a later sighting of the same
                // NPC does not open the talk again.
                if (auto wait = role->targetNpcDelayed(); wait && wait->name == name && wait->x == x && wait->y == y) {
                    net.NpcTalk(uid, "100");
                    role->clearTargetNpcDelayed();
                }
            }
            net.DispatchEvent(Notify::EVENT_FRESH_NPC_FLAG, {{"srcid", uid}});
            break;
        }
        case Const::GHOST_MONSTER: {
            if (role) {
                // A monster is matched by name alone, so the first one of that name to come into
                // view starts the fight and ends the wait.
                if (auto wait = role->targetMonDelayed(); wait && *wait == name) {
                    role->startAutoFight();
                    role->setTargetNPCName("");
                    role->clearTargetMonDelayed();
                }
            }
            break;
        }
        case Const::GHOST_ITEM:
            if (role && role->autoFight()) role->addNeedPickItem(uid);
            break;
        case Const::GHOST_DART:
            net.DispatchEvent(services::events::EVENT_PROTECT_BODY, {{"srcid", uid}});
            break;
        default:
            break;
    }

    if (footEffect > 0 && gm && gm->getPixesAvatarByID(uid)) {
        // The task holds a raw pointer to the client, which may be gone a second later. The weak
        // token tells whether it still lives and must be tested before the pointer is used.
        std::weak_ptr<void> alive = net.lifeToken();
        NetClientCore* self = &net;
        engine::director().scheduler().scheduleOnce(
            [alive, self, uid, footEffect] {
                if (alive.expired()) return;
                auto* g = self->ghosts();
                // The avatar is looked up again by id because the actor may have left view during
                // the delay.
                native::PixesAvatar* avatar = g ? g->getPixesAvatarByID(uid) : nullptr;
                if (!avatar) return;
                // Removing the effect before adding it keeps a single copy when several meet
                // notices for one actor each schedule this task.
                avatar->remEffect("bossFootEffect");
                avatar->addEffect("bossFootEffect", footEffect, -10, engine::Vec2{30, -23}, 0, true);
            },
            1.0);
    }
}

void onMapBye(NetClientCore& net, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(net);
    const int32_t id = m.readInt();
    if (m.bad()) return;
    const uint32_t uid = static_cast<uint32_t>(id);
    if (id > 0) lasting.nearPlayers.erase(uid);
    if (auto* role = net.mainRole()) {
        // The zero test keeps a notice with id 0 from matching a fight-back target that is itself
        // 0.
        if (role->autoFightBack() == uid && uid != 0) role->clearAutoFightBack();
        if (role->autoFight()) role->remNeedPickItemById(uid);
    }
    net.clearNetAttr(uid);
}

void onMapConn(NetClientCore& net, ByteArray& m) {
    auto& map = stateOf<MapState>(net);
    MapConn c;
    c.mMapID = m.readString();
    c.mDesMapID = m.readString();
    c.mDesMapName = m.readString();
    c.mFromX = m.readInt();
    c.mFromY = m.readInt();
    c.mDesX = m.readInt();
    c.mDesY = m.readInt();
    c.mSize = m.readInt();
    if (m.bad()) return;
    // Each notice carries one exit, appended without a check for repeats; the list starts afresh
    // only in onMapEnter.
    if (map.mNetMap.mMapID && c.mMapID == *map.mNetMap.mMapID) map.mMapConn.push_back(std::move(c));
}

void onMiniMapConn(NetClientCore& net, ByteArray& m) {
    auto& map = stateOf<MapState>(net);
    const int32_t count = m.readCount(8);
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The source is read in a statement of its own because C++ does not fix the order in which
        // call arguments are evaluated; two reads inside one call could swap the ends of the link.
        std::string from = m.readString();
        pairs.emplace_back(std::move(from), m.readString());
    }
    if (m.bad()) return;
    // Reached only when the whole list was read. Pairs A-B and A-C add B and C, in that order, to
    // the list of A.
    for (auto& [from, to] : pairs) map.mMiniMapConn[from].push_back(std::move(to));
}

void onMapMiniNpc(NetClientCore& net, ByteArray& m) {
    auto& map = stateOf<MapState>(net);
    MiniNpc n;
    n.mMapID = m.readString();
    n.mNpcName = m.readString();
    n.mNpcShortName = m.readString();
    n.mX = m.readInt();
    n.mY = m.readInt();
    n.mDirectFlyID = m.readInt();
    n.mShowNpcFlag = m.readInt();
    n.mNum = m.readInt();
    if (m.bad()) return;
    if (!map.mNetMap.mMapID || n.mMapID != *map.mNetMap.mMapID) return;
    bool replaced = false;
    for (auto& e : map.mMiniNpc) {
        if (e.mNpcName == n.mNpcName) {
            // Copied, not moved, because the loop goes on comparing with n after a match. An NPC
            // name thus stands for one entry, updated in place.
            e = n;
            replaced = true;
        }
    }
    if (!replaced) map.mMiniNpc.push_back(std::move(n));
}

void onForceMove(NetClientCore& net, ByteArray& m) {
    const uint32_t id = m.readUInt();
    m.readShort();
    m.readShort();
    m.readByte();
    if (m.bad()) return;
    // The id 0 is refused first, so it cannot match a main role id that is still 0.
    if (id != 0 && id == net.mainRoleId()) net.DispatchEvent(Notify::EVENT_FORCE_MOVE);
}

void onFindRoadGoto(NetClientCore& net, ByteArray& m) {
    std::string mapId = m.readString();
    const int32_t x = m.readInt();
    const int32_t y = m.readInt();
    std::string target = m.readString();
    const int32_t kind = m.readInt();
    m.readInt();  // delay, not used
    if (m.bad()) return;
    auto* role = net.mainRole();
    if (!role) return;
    role->refreshMainAvatar(true);
    // Set before the pause test, so the target name is kept even when the paused main task
    // prevents the walk. An empty name leaves the earlier target alone.
    if (!target.empty()) role->setTargetNPCName(target);
    if (services::mainTaskPaused()) return;
    role->stopAutoFight();
    role->startAutoMoveToMap(mapId, x, y, kind);
}

}  // namespace

void registerNetArea_map(NetClientCore& net) {
    net.setHandler(np::cNotifyMapEnter, onMapEnter);
    net.setHandler(np::cNotifyMapLeave, onMapLeave);
    net.setHandler(np::cNotifyMapOption, onMapOption);
    net.setHandler(np::cNotifyMapMeet, onMapMeet);
    net.setHandler(np::cNotifyMapBye, onMapBye);
    net.setHandler(np::cNotifyMapConn, onMapConn);
    net.setHandler(np::cNotifyMiniMapConn, onMiniMapConn);
    net.setHandler(np::cNotifyMapMiniNpc, onMapMiniNpc);
    net.setHandler(np::cNotifyForceMove, onForceMove);
    net.setHandler(np::cNotifyFindRoadGotoNotify, onFindRoadGoto);
    // The last three notices are read in their expected format and change no state.
    net.setHandler(np::cNotifyNpcShowFlags, [](NetClientCore&, ByteArray& m) { m.getValues("ii"); });
    net.setHandler(np::cNotifyFreeDirectFly, [](NetClientCore&, ByteArray& m) { m.getValues("i"); });
    net.setHandler(np::cNotifyURL, [](NetClientCore&, ByteArray& m) { m.getValues("zzzzzzzzzzzz"); });
}
