/*
 * Builds one session for each test and takes it down again, with time and network under the test's
 * control. SetUp() puts the recording socket in place before the session is made, so the client's
 * messages end up in `socket->sent`. Tests place actors with put(), move time with step() and read
 * the recorded messages, events and sounds. The actor managers, the director and the socket are
 * shared by the whole process, so TearDown() has to clear or restore them for the next test.
 */
#pragma once

// A live session (the real network client on a recording socket, panel framework and main role)
// over the process's native game client and actor manager, with helpers to put actors in view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../net/FakeSocket.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/scenes/UISceneGame.h"
#include "app/services/Scenes.h"
#include "engine/Scene.h"
#include "app/world/NativeHandlers.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/EventRegistry.h"
#include "platform/Clock.h"

namespace worldtest {

struct Fixture : ::testing::Test {
    // The first member, so it is in force before SetUp() and until the other members are gone. It
    // counts milliseconds and moves only when told to.
    platform::ScopedManualClock clock{1000000};
    // Not owned: the socket manager holds the object, and the pointer is good until TearDown()
    // puts the old socket back.
    FakeSocket* socket = nullptr;
    std::unique_ptr<native::SocketManager> oldSocket;
    std::unique_ptr<Session> session;
    std::vector<std::string> sounds;
    // The native handlers' sounds, recorded.
    struct SoundRecorder : world::HandlerSounds {
        std::vector<std::string>& out;
        explicit SoundRecorder(std::vector<std::string>& o) : out(o) {}
        void play(const std::string& a) override { out.push_back(a); }
        // Idle sounds go into the same list with a mark, such as "idle:3", so their order among
        // the other sounds is kept.
        void playIdle(int c) override { out.push_back("idle:" + std::to_string(c)); }
    };
    SoundRecorder soundRecorder{sounds};
    services::Provided::Token soundsToken;
    std::vector<std::pair<std::string, platform::Json>> events;

    void SetUp() override {
        auto fake = std::make_unique<FakeSocket>();
        // Taken before the move below, which leaves `fake` empty.
        socket = fake.get();
        oldSocket = native::SocketManager::setInstance(std::move(fake));
        session = std::make_unique<Session>(Session::Options{});
        session->requireAll();
        soundsToken = session->provided().provide<world::HandlerSounds>(&soundRecorder);
    }
    // The order matters. The sounds' token is released while its session still exists, views go
    // before the records they show, and the director drops its scenes before the session goes. The
    // old socket returns after the session that was using the fake one. The configuration is
    // loaded last, since tests change values such as the frame rate.
    void TearDown() override {
        soundsToken.reset();
        native::CCGhostManager::getInstance().remAllPixesGhost();
        native::NetCC::getInstance().remAllNetGhost();
        engine::director().reset();
        session.reset();
        native::SocketManager::setInstance(std::move(oldSocket));
        config::load();
    }

    // These helpers look the module up at each call, because a reload replaces it. A kept
    // reference would point at the old one. The module has to exist, as nothing is checked here.
    NetClient& net() { return *session->netClient(); }
    MainRole& role() { return *MainRole::current(); }
    UISceneGame& scene() { return *UISceneGame::current(); }
    native::NetCC& cc() { return native::NetCC::getInstance(); }
    native::CCGhostManager& ghosts() { return native::CCGhostManager::getInstance(); }
    native::EventRegistry& registry() { return native::EventRegistry::instance(); }

    // An actor record with its view, at a tile.
    native::NetGhost& put(uint32_t id, int type, int x = 5, int y = 5, std::string name = {}) {
        native::NetGhost& g = cc().putGhost(id, type);
        g.setNetValue(native::net_id, int64_t(id));
        g.setNetValue(native::net_x, int64_t(x));
        g.setNetValue(native::net_y, int64_t(y));
        g.setNetValue(native::net_hp, int64_t(100));
        g.setNetValue(native::net_maxhp, int64_t(100));
        if (!name.empty()) g.setNetValue(native::net_name, name);
        // Comes last, so the view is made from a record that already has its tile and health.
        // Values set later by a test go into the record after the view exists.
        ghosts().onGhostAdded(g);
        return g;
    }
    // A running scene holding a bare map layer, so the views' actions and timers run.
    engine::NodePtr runMapLayer() {
        auto scene = engine::Scene::create();
        auto layer = engine::Node::create();
        scene->addChild(layer);
        engine::director().runWithScene(scene);
        step(1.0 / 60);
        // The manager gets a plain pointer, so the layer has to stay alive: as a child of the
        // running scene or through the returned pointer.
        ghosts().setMapLayer(layer.get());
        return layer;
    }
    // The game scene itself, entered ("MainScene" of the scene registry).
    std::shared_ptr<services::SceneView> enterGameScene() {
        const services::SceneFactory* f = services::scenes().find("MainScene");
        // Null tells the caller that no scene is registered under that name.
        if (!f) return nullptr;
        auto view = (*f)(*session, "MainScene");
        auto scene = engine::Scene::create();
        scene->addChild(view);
        engine::director().runWithScene(scene);
        return view;
    }
    void listen(std::initializer_list<std::string_view> names) {
        // The listeners join the client that is live now. They copy name and data, as the event
        // itself belongs to the sender.
        for (auto n : names)
            net().addEventListener(n, [this](Event& e) { events.emplace_back(e.name, e.data); });
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> out;
        for (auto& [n, d] : events) out.push_back(n);
        return out;
    }
    // Script requests sent so far: entry and payload of each cReqPushLuaTable.
    std::vector<std::pair<std::string, std::string>> scriptRequests() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& bytes : socket->sent) {
            native::ByteArray m(bytes);
            if (m.readUShort() != 0x7520) continue;
            // Read in a statement of its own: two reads inside one call's arguments could run in
            // either order and swap entry and payload.
            std::string entry = m.readString();
            out.emplace_back(entry, m.readString());
        }
        return out;
    }
    void step(double seconds, double frame = 1.0 / 60) {
        // The small slack stops a rounding error in the sum from adding a frame, so step(0.1) runs
        // 6. The clock moves in whole milliseconds, 16 for a frame of 1/60: after 60 frames the
        // director has had one second and the clock 960 ms.
        for (double t = 0; t < seconds - 1e-9; t += frame) {
            clock->advance(int64_t(frame * 1000));
            engine::director().step(frame);
        }
    }
};

}  // namespace worldtest
