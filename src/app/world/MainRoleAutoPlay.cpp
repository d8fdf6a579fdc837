// The main role's automatic play composed into MainRole: the operations delegate to one
// AutoPlay instance over the role's own control state.
#include "app/world/MainRole.h"

#include "app/session/Session.h"
#include "app/autoplay/AutoPlay.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/net/NetClient.h"
#include "app/services/SceneTarget.h"
#include "native/GameDefs.h"
#include "native/net/EventRegistry.h"
#include "platform/Log.h"

namespace {
// The main role's surroundings: its session's network client, its native views (the process's
// own before the client has any) and framework, and the game clock.
class RoleEnv final : public autoplay::Env {
public:
    // Holds the session by reference, so the session must outlive this environment and the
    // AutoPlay instance that shares it.
    explicit RoleEnv(Session& session) : session_(session) {}
    NetClient* net() override { return session_.netClient(); }
    native::CCGhostManager* ghosts() override {
        if (NetClient* n = net(); n && n->ghosts()) return n->ghosts();
        return &native::CCGhostManager::getInstance();
    }
    bool isPanelVisible(const std::string& name) override {
        LayerManager* lm = LayerManager::current();
        return lm && lm->isPanelVisible(name);
    }
    // The result is true on both paths, so it does not tell the caller whether a prompt appeared.
    // Without a prompt manager the text goes to the log and ok never runs.
    bool showPrompt(const std::string& text, std::function<void()> ok) override {
        PromptManager* pm = PromptManager::current();
        if (!pm) {
            platform::log("MainRole: no prompt manager for \"{}\"", text);
            return true;
        }
        // The prompt's number is dropped. ok may be empty, and calling an empty std::function
        // throws, hence the test.
        pm->showPrompt(text, [ok](double) {
            if (ok) ok();
        });
        return true;
    }
    void closePanel(const std::string& name) override {
        if (services::PanelFramework* fw = session_.layerManager()) fw->close(name, false);
    }
    void setCurObject(uint32_t id) override {
        if (services::SceneTarget* g = services::sceneTarget()) g->setCurObject(id);
    }

private:
    Session& session_;
};
}  // namespace

autoplay::AutoPlay<MainRole>& MainRole::autoPlay() {
    // Built on first use and kept from then on, so whichever delegating method runs first creates
    // the instance.
    if (!autoPlay_) autoPlay_ = std::make_unique<autoplay::AutoPlay<MainRole>>(*this, std::make_shared<RoleEnv>(session_));
    return *autoPlay_;
}

void MainRole::loadAutoPlay(native::EventRegistry& events) {
    // The registry outlives a session: the handlers reach the live main role at each call.
    autoPlay().bindCallbacks(events, []() -> autoplay::AutoPlay<MainRole>* {
        MainRole* r = MainRole::current();
        return r ? &r->autoPlay() : nullptr;
    });
    // This event enters the role's own auto_move_end rather than AutoPlay's, because the role's
    // version adds the attack on arrival.
    events.defineCallback("auto_move_end", [](native::NativeArgs a) {
        if (MainRole* r = MainRole::current())
            r->auto_move_end(int(native::argInt(a, 0)), int(native::argInt(a, 1)), int(native::argInt(a, 2)));
    });
}

void MainRole::startAutoFight() { autoPlay().startAutoFight(); }
void MainRole::stopAutoFight() { autoPlay().stopAutoFight(); }
void MainRole::doAutoFight() { autoPlay().doAutoFight(); }
void MainRole::useSkill(int skillid) { autoPlay().useSkill(skillid); }
void MainRole::pickUpItem() { autoPlay().pickUpItem(); }
void MainRole::checkAutoMove() { autoPlay().checkAutoMove(); }
void MainRole::handleAttacked(uint32_t attacker) { autoPlay().handleAttacked(attacker); }
void MainRole::addNeedPickItem(uint32_t id) { autoPlay().addNeedPickItem(id); }
void MainRole::remNeedPickItemById(uint32_t id) { autoPlay().remNeedPickItemById(id); }
void MainRole::checkMonKilled(uint32_t targetId) { autoPlay().checkMonKilled(targetId); }
// Static in AutoPlay, so asking does not create an instance.
bool MainRole::isSpecialSkill(int skill) { return autoplay::AutoPlay<MainRole>::isSpecialSkill(skill); }

// Needs a main avatar and returns false without one. An empty map name means the current map, or
// stays empty when that is unknown. True says the request was handed over, not that the role has
// arrived.
bool MainRole::startAutoMoveToMap(const std::string& mapname, int tx, int ty, std::optional<int> flag, bool noFeiXie) {
    if (!mainAvatar()) return false;
    autoPlay().startAutoMoveToMap(mapname.empty() ? currentMapId().value_or(std::string()) : mapname, tx, ty, flag, noFeiXie);
    return true;
}

// The destination lives in the role's fields and is read at each step, so a change to them counts
// from the next call.
void MainRole::doAutoMove() { autoPlay().doAutoMove(_autoMoveMapName, _autoMoveX, _autoMoveY, _autoMoveFlag, _autoMoveFly); }

void MainRole::auto_move_end(int x, int y, int flag) {
    // A tap on the aimed target walked up to it outside automatic fighting: attack on arrival.
    const bool approach = !_autoFight && flag == native::move_to_fight && _aimGhostID != 0;
    // Taken, like approach, before the AutoPlay step, which works on the role's control state and
    // may change it. Read afterwards, the aimed target could already be another one or none.
    const uint32_t target = _aimGhostID;
    autoPlay().auto_move_end(x, y, flag);
    if (approach) {
        stopSkillAutoMove();
        startAutoCastSkill(target);
    }
}

// Only records the name in both fields; no walk starts here.
void MainRole::setWalkTarget(const std::string& target) {
    _targetNPCName = target;
    _taskTarget = target;
}

// An absent noFeiXie counts as false. The result of the start is dropped, so without a main avatar
// the call does nothing.
void MainRole::walkTo(const std::string& mapId, int x, int y, int walkFlag, std::optional<bool> noFeiXie) {
    startAutoMoveToMap(mapId, x, y, walkFlag, noFeiXie.value_or(false));
}
