#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "native/AstarPath.h"
#include "native/NetGhost.h"
#include "native/map/LogicMap.h"

namespace native {

class ByteArray;
class EventRegistry;
class SocketManager;

// What the actor views hear from the game client's data: NetCC applies a message first, then
// tells its observer (the actor manager), all before the game client's handler of that message.
class NetCCObserver {
public:
    virtual ~NetCCObserver() = default;
    virtual void onMapEntered(const LogicMap&) {}
    virtual void onGhostAdded(NetGhost&) {}
    // After callback 29 of a meet: the view is drawn.
    virtual void onGhostMet(NetGhost&) {}
    virtual void onGhostRemoved(uint32_t) {}
    // kind: 0 placed (forced move), 1 walk, 2 run.
    virtual void onGhostMoved(NetGhost&, int /*kind*/) {}
    virtual void onGhostTurned(NetGhost&) {}
    virtual void onGhostAttack(NetGhost&, uint32_t /*targetId*/) {}
    // A cast: the caster's record, the target's id (0: a tile), the target tile, the skill's
    // effect id (0: none) and sound resource id.
    virtual void onGhostCast(NetGhost&, int /*skill*/, uint32_t /*target*/, TilePos, int /*effectId*/, int /*soundId*/) {}
    virtual void onGhostRevived(NetGhost&) {}
    virtual void onGhostHpChanged(NetGhost&) {}
    virtual void onGhostLookChanged(NetGhost&) {}
    virtual void onGhostDied(NetGhost&) {}
    virtual void onGhostInjured(NetGhost&, int /*change*/, uint32_t /*attackerId*/) {}
    // The server's answer to the main avatar's walk, run or attack; refused steps put it back.
    virtual void onMainStepAnswer(bool /*accepted*/, int /*x*/, int /*y*/) {}
    virtual void onAllGhostsRemoved() {}
};

// The native game client: the actor records and the current map, kept from the server's
// messages, and the lookups over them.
class NetCC {
public:
    explicit NetCC(EventRegistry& events);
    ~NetCC();
    NetCC(const NetCC&) = delete;
    NetCC& operator=(const NetCC&) = delete;

    // The instance of the process (built on first use with the process's event registry).
    static NetCC& getInstance();

    // Makes the socket layer hand every message to this client before it raises it to the game
    // client (native event 4).
    void attach(SocketManager& socket);
    void setObserver(NetCCObserver* observer) { observer_ = observer; }
    // Folder of the logic maps (default: the shipped maps).
    void setMapDir(std::string dir) { mapDir_ = std::move(dir); }

    // Marks a notify that this client applies before the game client's handler runs. The
    // messages only this layer reads (walks, runs, turns, attacks of others, the answers to the
    // main avatar's requests) are always applied.
    void setNetMsgListen(int id, bool listen);
    bool isListened(int id) const { return listened_.count(id) > 0; }
    // Applies one message; the buffer is positioned at the id and left where it was.
    void handleMessage(ByteArray& message);

    // Drops all actors and the map (disconnect, lost platform session).
    void initClient();
    // Drops all actors, the own role's record included (scene exit).
    void remAllNetGhost();

    NetGhost* getGhostByID(uint32_t id);
    NetGhost* getMainGhost();
    uint32_t mainId() const { return mainId_; }
    NetGhost* findGhostByName(const std::string& name);
    // Ids of the actors in view of that type (0: every type), the own role left out, in the
    // order they came into view.
    std::vector<uint32_t> getNearGhost(int type, bool alive = true) const;
    // The living actor of that type nearest the own role (tiles, the longer axis), or nothing.
    NetGhost* getNearestGhost(int type, bool alive = true);
    // Ids of the actors of that type (0: every type) within `range` tiles (the longer axis).
    std::vector<uint32_t> getGhostsAroundPos(int x, int y, int type, int range) const;
    std::vector<uint32_t> getGhostAtPos(int x, int y, int type) const;
    std::optional<StatusInfo> getStatusInfo(uint32_t id, int status) const;
    TilePos pixesPosToLogicPos(float x, float y) const;
    LogicMap* getMap() { return map_.get(); }
    size_t ghostCount() const { return order_.size(); }

    // Adds or replaces a record directly (the own role's record, tests, tools).
    NetGhost& putGhost(uint32_t id, int type);
    void removeGhost(uint32_t id);
    // Replaces the map (tests, tools); the observer hears of it as of a map entry.
    void setMap(std::unique_ptr<LogicMap> map);

private:
    void applyCharacterLoad(ByteArray& m);
    void applyMapEnter(ByteArray& m);
    void applyMapMeet(ByteArray& m);
    void applyMapBye(ByteArray& m);
    void applyMapOption(ByteArray& m);
    void applyMapConn(ByteArray& m);
    void applyMove(ByteArray& m, int kind);
    void applyForceMove(ByteArray& m);
    void applyTurn(ByteArray& m);
    void applyAttack(ByteArray& m);
    void applyUseSkill(ByteArray& m);
    void applyAvatarChange(ByteArray& m);
    void applyHPMP(ByteArray& m);
    void applyInjury(ByteArray& m);
    void applyDie(ByteArray& m);
    void applyVip(ByteArray& m);
    void applyGuildInfo(ByteArray& m);
    void applyStepAnswer(ByteArray& m);

    EventRegistry& events_;
    NetCCObserver* observer_ = nullptr;
    std::unordered_set<int> listened_;
    std::unordered_map<uint32_t, std::unique_ptr<NetGhost>> ghosts_;
    std::vector<uint32_t> order_;
    uint32_t mainId_ = 0;
    std::unique_ptr<LogicMap> map_;
    std::string mapDir_;
};

}  // namespace native
