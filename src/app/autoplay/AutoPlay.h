#pragma once

// The main role's automatic play: skills and casting, automatic fighting and target choice,
// ground-item pick-up, walks across maps and the native action callbacks that drive them.
//
// It is written over the main role's control state (the role type `R` carries the fields by
// their game names and the snapshot, cool-down and lock accessors), so the main role composes
// one instance and tests compose one over a small stand-in. The definitions live in the .inl
// files beside this header.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "native/AstarPath.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/net/EventRegistry.h"

class NetClient;

namespace autoplay {

// One filed drop, kept under the drop's actor id.
struct PickRecord {
    int typeId = 0;
    int x = 0, y = 0;
    std::string name;
};

// Pick-list numbers of the choice order.
enum PickClass : int { PICK_EQUIP = 1, PICK_MATERIAL = 2, PICK_MEDICINE = 3, PICK_GOLD = 4 };

// The target snapshot: the actor's view and six attributes read at the moment of the call.
struct AimGhost {
    native::PixesGhost* view = nullptr;
    int mX = 0, mY = 0, mType = 0;
    uint32_t mID = 0;
    int mCollectTime = 0;
    int64_t mHp = 0;
};

// What the automatic play reaches around the main role, given by its owner. What the owner does
// not give is "not loaded": its step is skipped (a prompt or an alert is logged instead).
class Env {
public:
    virtual ~Env() = default;
    virtual NetClient* net() { return nullptr; }
    virtual native::CCGhostManager* ghosts() { return nullptr; }
    // The client clock in ms; nothing: game::getTime.
    virtual std::optional<int64_t> clock() { return std::nullopt; }
    // Panel framework: visibility of a layer, the message box with an OK action (false when none
    // can be shown), closing.
    virtual bool isPanelVisible(const std::string&) { return false; }
    virtual bool showPrompt(const std::string& /*text*/, std::function<void()> /*onOk*/) { return false; }
    virtual void closePanel(const std::string&) {}
    // The fly-item rule: 0 none in the bag, -1 used less than a second ago, 1 used; nothing
    // without the rule.
    virtual std::optional<int> useFlyItem(std::string_view /*item*/) { return std::nullopt; }
    // The game scene's current object (setCurObject of the scene).
    virtual void setCurObject(uint32_t) {}
};

// The main role's automatic play over the role state `R`.
template <class R>
class AutoPlay {
public:
    AutoPlay(R& role, std::shared_ptr<Env> env) : r(role), env_(env ? std::move(env) : std::make_shared<Env>()) {}

    // Binds callbacks 22, 27, 28, 31 and 43 by name in the registry; the handlers act on the
    // instance that `live` gives at each call (none: nothing happens), this one by default.
    void bindCallbacks(native::EventRegistry& events, std::function<AutoPlay*()> live = {});

    // --- skills and casting ---
    void useSkill(int skillid);
    void startAutoCastSkill();
    int getAutoFightSkill_ZS();
    int getAutoFightSkill_FS();
    int getAutoFightSkill_DS();
    int getSkillDistance(int skillId);
    static bool isSpecialSkill(int skillId);
    static bool isAuxiliarySkill(int skillId);
    static bool checkZSAttackPos(int x1, int y1, int x2, int y2);
    void stopSkillAutoMove();
    void checkMonKilled(uint32_t paramID);

    // --- automatic fighting ---
    void startAutoFight();
    void stopAutoFight();
    void stopMoveAndFight();
    void doAutoFight();
    native::NetGhost* getNearBossOrNormal();
    std::optional<AimGhost> getAimGhost(uint32_t ghostID = 0);
    bool isAimGhostMineral();
    std::optional<native::TilePos> findAttackPos(uint32_t ghostID = 0);
    void handleAttacked(uint32_t attacker);

    // --- pick-up ---
    void addNeedPickItem(uint32_t id, bool pickupAll = false);
    void getNearestItem(bool pickupAll = false);
    void remNeedPickItemById(uint32_t id);
    bool haveNeedPickItem() const { return !_items.empty(); }
    void cleanNeedPickItems();
    // Empties the five lists only (the role's initVar).
    void clearPickLists();
    void remNeedPickItemsButGold();
    uint32_t getNeedPickItemId(bool pickupAll = false);
    bool autoPickUpItem(bool pickupAll = false);
    void pickUpItem(bool pickupAll = false);
    const std::map<uint32_t, PickRecord>& pickList(int cls) const;
    const std::map<uint32_t, PickRecord>& items() const { return _items; }

    // --- walks across maps ---
    void startAutoMoveToMap(const std::string& mapname, int tx, int ty, std::optional<int> flag = std::nullopt,
                            bool noFeiXie = false);
    void stopAutoMove();
    void doAutoMove(const std::string& mapname, int tx, int ty, std::optional<int> flag, bool noFeiXie = false);
    bool searchCrossMapPath();
    void checkAutoMove();
    void auto_move_end(int targetX, int targetY, int flag);
    bool checkCollect();
    bool isAimGhostCanCollect(uint32_t ghostID = 0, bool needAlive = false);

    // --- native callbacks ---
    void mainrole_precheck_useskill();
    void mainrole_action_start();
    void mainrole_action_end();
    void handle_ghost_die(uint32_t id, native::PixesGhost* view);
    void quickDoNextAction();

    // State of this module that the role table does not hold.
    bool _moving2pick = false;
    bool alertIfNoPath = true;
    native::TilePos start_point{};
    std::vector<native::TilePos> step_list;

private:
    NetClient* net() const { return env_->net(); }
    native::CCGhostManager* ghosts() const { return env_->ghosts(); }
    native::NetCC* cc() const {
        native::CCGhostManager* g = ghosts();
        return g ? &g->client() : nullptr;
    }
    int64_t now() const;
    int viewState();
    bool learned(int skill) const;
    bool statusAbsent(uint32_t id, int status) const;
    int countMonstersAround(int x, int y) const;
    void turnToward(int x, int y);
    void request(int skill, int x, int y, uint32_t target);
    bool publicCdRunning() const;
    std::string currentMap() const;
    void raiseGuaji(std::string_view mType, platform::Json extra = platform::Json::object(),
                    std::optional<bool> noFeiXie = std::nullopt);
    void startNativeWalk(int x, int y, int kind);
    bool walkToGateToward(const std::string& nextMap, int kind);
    std::optional<uint32_t> nearestIn(const std::map<uint32_t, PickRecord>& list);
    void sendPickUp(uint32_t id);

    R& r;
    std::shared_ptr<Env> env_;
    std::map<uint32_t, PickRecord> _items, _euqips, _materials, _medicines, _golds;
};

}  // namespace autoplay

#include "app/autoplay/Skills.inl"
#include "app/autoplay/AutoFight.inl"
#include "app/autoplay/PickUp.inl"
#include "app/autoplay/AutoMove.inl"
#include "app/autoplay/ActionCallbacks.inl"
