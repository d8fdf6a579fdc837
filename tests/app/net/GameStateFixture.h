/*
 * Messages enter through deliver, time moves through step, and the outcome is read from got,
 * role.calls, panels.calls, hooksCalled, scenes and the socket's sent packets. The constructor
 * registers the fake services before it builds the client, then attaches the session. Tests about
 * actors or the player call enterWorld first; it loads the role, enters a map and empties most
 * recorders. Member order matters, since later members are built from earlier ones and destroyed
 * before them.
 */
#pragma once

// A network client with a native game client and actor manager of its own, a recording socket,
// a main role and panel framework that record what they are asked, and a recorder of events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeSocket.h"
#include "NetServices.h"
#include "app/services/Events.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/services/PanelFramework.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "native/anim/AnimationManager.h"
#include "native/ghost/GhostManager.h"
#include "native/net/EventRegistry.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameState.h"
#include "SourceDir.h"

namespace gs {

using Bytes = std::vector<uint8_t>;

// Expected bytes, big-endian, spelled by hand.
struct B {
    Bytes b;
    // Keeps the low 16 bits, high byte first: s(258) appends 01 02.
    B& s(int v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    // Writes four bytes although it takes 64 bits, so unsigned ids above the int32 range can be
    // passed as they are; the upper half is dropped.
    B& i(int64_t v) {
        for (int sh = 24; sh >= 0; sh -= 8) b.push_back(uint8_t(v >> sh));
        return *this;
    }
    // A four-byte length, then the raw bytes with no terminator: z("ab") gives 00 00 00 02 61 62.
    B& z(std::string_view t) {
        i(int64_t(t.size()));
        b.insert(b.end(), t.begin(), t.end());
        return *this;
    }
};

class Avatar final : public services::Avatar {
public:
    double numAttr(int) const override { return 0; }
    std::string textAttr(int) const override { return {}; }
};

// Commands are logged in calls as text with their arguments, while questions are answered from the
// public fields, which a test sets beforehand.
class Role final : public services::MainRole {
public:
    void initVar() override {}
    // Clearing hasAvatar makes this null, the case of a role without a figure.
    services::Avatar* getMainRole() override { return hasAvatar ? &avatar : nullptr; }
    uint32_t id() override { return roleId; }
    void setDir(int d) override { calls.push_back("setDir:" + std::to_string(d)); }
    bool isSkillCDOk(int) override { return cdOk; }
    // The living state counts only when the caller asks for it. With collectTarget 80 and
    // collectAlive false, (80, true) is refused but (80, false) is accepted.
    bool isAimGhostCanCollect(uint32_t id, bool alive) override {
        return id == collectTarget && (!alive || collectAlive);
    }
    bool checkCollect(uint32_t) override { return nextToTarget; }
    void setMoveToNearAttack(int v) override { calls.push_back("moveToNearAttack:" + std::to_string(v)); }
    void setLastSkill(int s) override { calls.push_back("lastSkill:" + std::to_string(s)); }
    void checkMonKilled(uint32_t id) override { calls.push_back("checkMonKilled:" + std::to_string(id)); }
    void updateAttr() override { calls.push_back("updateAttr"); }
    void refreshMainAvatar(bool only) override { calls.push_back(only ? "refreshAvatarIfMissing" : "refreshAvatar"); }
    bool autoFight() override { return fighting; }
    void startAutoFight() override { calls.push_back("startAutoFight"); }
    void stopAutoFight() override { calls.push_back("stopAutoFight"); }
    // Reading does not use up the wait: it is returned again until the matching clear call empties
    // it. The monster wait below works alike.
    std::optional<NpcWait> targetNpcDelayed() override { return npcWait; }
    void clearTargetNpcDelayed() override { npcWait.reset(); }
    std::optional<std::string> targetMonDelayed() override { return monWait; }
    void clearTargetMonDelayed() override { monWait.reset(); }
    void setTargetNPCName(const std::string& n) override { calls.push_back("targetNPC:" + n); }
    void addNeedPickItem(uint32_t id) override { calls.push_back("pick+" + std::to_string(id)); }
    void remNeedPickItemById(uint32_t id) override { calls.push_back("pick-" + std::to_string(id)); }
    uint32_t autoFightBack() override { return fightBack; }
    void clearAutoFightBack() override { fightBack = 0; }
    uint32_t aimGhostID() override { return aim; }
    void checkAutoMove() override { calls.push_back("checkAutoMove"); }
    bool startAutoMoveToMap(const std::string& m, int x, int y, int k) override {
        calls.push_back(fmt::format("autoMove:{},{},{},{}", m, x, y, k));
        return true;
    }
    void handleAttacked(uint32_t id) override { calls.push_back("attackedBy:" + std::to_string(id)); }

    Avatar avatar;
    bool hasAvatar = true;
    // characterLoad sends this same id, so the role and the native client agree on who the player
    // is. Change it before loading the character.
    uint32_t roleId = 1;
    bool cdOk = true;
    uint32_t collectTarget = 0;
    bool collectAlive = true;
    bool nextToTarget = true;
    bool fighting = false;
    std::optional<NpcWait> npcWait;
    std::optional<std::string> monWait;
    uint32_t fightBack = 0;
    uint32_t aim = 0;
    std::vector<std::string> calls;
};

// Sounds, prompts and closings share one list, so a test can check their order relative to each
// other.
class Panels final : public services::PanelFramework {
public:
    void dispose() override {}
    void playSound(const std::string& n) override { calls.push_back("sound:" + n); }
    void playInjury(int c) override { calls.push_back("injury:" + std::to_string(c)); }
    void playDie(int c) override { calls.push_back("die:" + std::to_string(c)); }
    void showPrompt(const std::string& t) override { calls.push_back("prompt:" + t); }
    void close(const std::string& n, bool) override { calls.push_back("close:" + n); }
    std::vector<std::string> calls;
};

// A copy, because the Event lasts only for its dispatch. An event raised without fields is stored
// as an empty object.
struct Recorded {
    std::string name;
    platform::Json data;
};

struct Fixture {
    // First, so that it is in place while the other members are built and outlives them all.
    platform::ScopedManualClock clock{1000000};
    nettest::Services live;
    FakeSocket socket;
    native::EventRegistry events;
    native::NetCC cc{events};
    native::CCGhostManager ghosts{cc, events};
    Role role;
    Panels panels;
    // An alias into the session: setting it changes what the session itself reports.
    bool& inGame = live.session.mainIsInGame;
    std::vector<std::string> scenes;
    // Declared ahead of native and channel, whose constructors receive it.
    std::vector<std::string> hooksCalled;
    nettest::Native native{&cc, &ghosts, hooksCalled};
    nettest::Scenes sceneSwitch{scenes};
    nettest::Channel channel{hooksCalled};
    // Withdrawn by a test that unloads the main role.
    services::Provided::Token roleToken = live.session.provided().provide<services::MainRole>(&role);
    std::vector<Recorded> got;
    // A pointer so that construction can wait until the services are registered; declared last so
    // that the client goes before the socket and fakes it works with.
    std::unique_ptr<NetClient> net;

    Fixture() {
        cc.setMapDir(testenv::sourceDir() + "/res/map");
        NetClient::markNativeListenList([this](uint16_t id, bool on) { cc.setNetMsgListen(id, on); });
        live.provide<services::PanelFramework>(&panels);
        live.provide<services::Native>(&native);
        live.provide<services::SceneSwitch>(&sceneSwitch);
        live.provide<services::ChannelReports>(&channel);
        net = std::make_unique<NetClient>(socket);
        net->attachSession(live.session);
        // Logged beside the platform hooks, so that one list shows the box in order with them.
        net->addEventListener(services::events::EVENT_SHOW_ACTIVITY_BOX, [this](Event&) { hooksCalled.push_back("showBox"); });
        // This flag lives outside the fixture and would otherwise carry over from an earlier test.
        game::vars().bagFullFlag = false;
        loadEffects();
    }
    // The animation manager is a singleton, so clips left in it would reach the next test.
    ~Fixture() { native::AnimationManager::getInstance().dropAll(); }

    // Effects of two frames for the ids the handlers and tests play.
    static void loadEffects() {
        std::vector<native::AnimClip> clips;
        for (uint32_t id : {900001u, 900052u, 900077u}) {
            native::AnimClip c;
            // Clip keys are the effect id times 100: 900001 becomes 90000100. Each clip has a
            // single direction.
            c.key = id * 100u;
            c.dirs = {{{"fx_0", 0, 0, 0}, {"fx_1", 0, 0, 0}}};
            clips.push_back(c);
        }
        // A fatal assertion returns from the function around it and needs that to be void, so it
        // cannot stand in the constructor itself.
        ASSERT_TRUE(native::AnimationManager::getInstance().loadGroupData(
            native::BIZ_GROUP_EFFECT, native::AnimationManager::encodeGroup(clips)));
    }

    // Records every event of these names, in order.
    void listen(std::initializer_list<std::string_view> names) {
        // Listening twice for one name would record its events twice.
        for (auto n : names)
            net->addEventListener(n, [this](Event& e) { got.push_back({e.name, e.data}); });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : got) out.push_back(r.name);
        return out;
    }
    // A server message: the native game client applies it first, then the network client.
    void deliver(const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        cc.handleMessage(b);
        // Both clients read the same buffer; without the rewind the second would start where the
        // first stopped.
        b.setPosition(0);
        net->ParseMsg(b);
    }
    // Advances the clock and the scheduler together, in steps of dt seconds.
    void step(double seconds, double dt = 0.01) {
        // Adding a half rounds to the nearest count, so a quotient just under 69 still gives 69
        // steps instead of 68.
        const int n = int(seconds / dt + 0.5);
        for (int k = 0; k < n; ++k) {
            // The clock counts milliseconds, 10 for the default dt. It moves before the scheduler
            // so that a timer that fires sees the new time.
            clock->advance(int64_t(dt * 1000 + 0.5));
            engine::director().scheduler().update(dt);
        }
    }
    // Hands over the packets and leaves the list empty, so the next call returns only later ones.
    std::vector<Bytes> takeSent() { return std::exchange(socket.sent, {}); }
    // Own role in the world: character record in the native game client, a map entered.
    void enterWorld(const std::string& map = "v001") {
        // The character goes first, so the player exists when the map message arrives. The
        // clearing comes last to discard what both messages caused; scenes is kept, and so are
        // listeners already added.
        characterLoad();
        inGame = true;
        deliver(testserver::state::mapEnter(map, 5, 5, "比奇城"));
        got.clear();
        takeSent();
        hooksCalled.clear();
        role.calls.clear();
        panels.calls.clear();
    }
    // The own role's record, which also gives the actor manager its own figure.
    void characterLoad() {
        deliver(testserver::Writer(NetProtocol::cNotifyCharacterLoad)
                    .u(role.roleId).z("我").i(100).i(200).i(10).i(0).i(1001).i(2001).i(0).i(0)
                    .i(100).i(100).i(50).i(50).i(0).z("").i(0));
    }
};

}  // namespace gs
