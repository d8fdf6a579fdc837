#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "native/NetCC.h"
#include "native/ghost/PixesGhost.h"

namespace native {

class EventRegistry;
class SocketManager;
class ByteArray;

// The native actor manager: one view per actor record of NetCC on the map layer, the own figure,
// selection, hit tests and effects. It hears every change of NetCC before the game client's
// handler of the same message runs.
class CCGhostManager : public NetCCObserver {
public:
    CCGhostManager(NetCC& client, EventRegistry& events);
    ~CCGhostManager() override;
    CCGhostManager(const CCGhostManager&) = delete;
    CCGhostManager& operator=(const CCGhostManager&) = delete;

    // The instance of the process, observing NetCC::getInstance().
    static CCGhostManager& getInstance();

    NetCC& client() { return client_; }
    EventRegistry& events() { return events_; }
    // Requests go through this socket layer (default: the installed one).
    void setSocket(SocketManager* socket) { socket_ = socket; }
    // Starts a request in the shared send buffer; send() sends it.
    ByteArray& request(uint16_t id);
    void send();

    // The map layer the views live on (the game scene's "map_dest"); views made before it exists
    // join it when it is set.
    void setMapLayer(engine::Node* layer);
    engine::Node* mapLayer() const { return layer_.lock().get(); }

    PixesGhost* getPixesGhostByID(uint32_t id) const;
    PixesAvatar* getPixesAvatarByID(uint32_t id) const;
    PixesMainAvatar* getMainAvatar() const;
    size_t viewCount() const { return views_.size(); }

    // Selects the actor (0: none); callback 15 reports the loss (0, old view) and then the gain
    // (1, new view).
    void selectSomeOne(uint32_t id);
    uint32_t selectedId() const { return selected_; }
    // Hit tests with a point in screen (world) space: the front-most actor of the type (0: any)
    // under the point, 0 when none; and every actor under it, front-most first.
    uint32_t isTouchGhost(engine::Vec2 point, int type = 0) const;
    std::vector<uint32_t> isTouchGhosts(engine::Vec2 point, int type = 0) const;

    void updatePlayerName();
    void remAllEffect();
    void remAllSkill();
    void remAllPixesGhost();
    // Whether players' name plates are shown (the frame bench switches them on and off).
    void setShowNames(bool show) { showNames_ = show; }
    bool showNames() const { return showNames_; }

    // Steps movement, actions and effects of every view.
    void update(double dt);

    // NetCCObserver
    void onMapEntered(const LogicMap& map) override;
    void onGhostAdded(NetGhost& ghost) override;
    void onGhostMet(NetGhost& ghost) override;
    void onGhostRemoved(uint32_t id) override;
    void onGhostMoved(NetGhost& ghost, int kind) override;
    void onGhostTurned(NetGhost& ghost) override;
    void onGhostAttack(NetGhost& ghost, uint32_t target) override;
    void onGhostLookChanged(NetGhost& ghost) override;
    void onGhostCast(NetGhost& ghost, int skill, uint32_t target, TilePos tile, int effectId, int soundId) override;
    void onGhostRevived(NetGhost& ghost) override;
    void onGhostHpChanged(NetGhost& ghost) override;
    void onGhostDied(NetGhost& ghost) override;
    void onGhostInjured(NetGhost& ghost, int change, uint32_t attacker) override;
    void onMainStepAnswer(bool accepted, int x, int y) override;
    void onAllGhostsRemoved() override;

    // Map geometry for the views.
    const LogicMap* map() const { return client_.getMap(); }

private:
    std::vector<PixesGhost*> hits(engine::Vec2 point, int type) const;

    NetCC& client_;
    EventRegistry& events_;
    SocketManager* socket_ = nullptr;
    engine::NodeRef layer_;
    std::unordered_map<uint32_t, std::shared_ptr<PixesGhost>> views_;
    uint32_t mainId_ = 0;
    uint32_t selected_ = 0;
    bool showNames_ = true;
    uint32_t skillSerial_ = 0;
    std::vector<std::shared_ptr<EffectNode>> skills_;  // skill effects on the map layer
};

}  // namespace native
