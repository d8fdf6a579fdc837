#pragma once

// Local play headless: the client as it runs against the test server's play world and login web
// stand-in on loopback, under the stepped clock, with the generated art and sound off.
#include <gtest/gtest.h>

#include "CreateRoleAs.h"
#include "RoadFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "engine/display/AssetPaths.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Audio.h"
#include "platform/Files.h"

namespace localplay {

struct LocalPlay : roadtest::RoadFixture {
    std::shared_ptr<platform::NullAudio> audio = std::make_shared<platform::NullAudio>();
    std::shared_ptr<platform::Audio> previousAudio;
    // The job (and gender) a new role is created with.
    testenv::CreateRoleAs creation;

    std::string folder() const override { return "local_play"; }
    void beforeApp() override {
        previousAudio = platform::setAudio(audio);
        // The music of the login and of the role scenes.
        platform::createDirectory(dir + "res/sound");
        for (const char* f : {"entergame.mp3", "role.mp3"}) ASSERT_TRUE(platform::writeFile(dir + "res/sound/" + f, "ID3"));
        // Assets as the engine finds them, and the sounds of this folder.
        engine::setAssetResolver([sounds = dir + "res"](std::string_view name) -> std::string {
            namespace fs = std::filesystem;
            std::error_code ec;
            for (const fs::path& p : {fs::path(std::string(name)), fs::path(sounds) / std::string(name),
                                      fs::path(roadtest::resDir()) / std::string(name),
                                      fs::path(platform::generatedResPath()) / std::string(name)})
                if (fs::is_regular_file(p, ec)) return p.string();
            return {};
        });
        scenes::unattended() = true;
    }
    void TearDown() override {
        engine::setAssetResolver({});
        scenes::unattended() = false;
        RoadFixture::TearDown();
        platform::setAudio(previousAudio);
    }
    // Frames of 50 ms of client time until done or the time is up; each frame also serves the
    // network for a moment of real time (the login's web request runs on a thread of its own),
    // then until the messages between client and server have settled.
    bool play_until(const std::function<bool()>& done, int64_t gameMs) {
        for (int64_t t = 0; t < gameMs; t += 50) {
            creation.frame();
            if (done()) return true;
            clock->advance(50);
            server.pumpUntil(done, 2);
            settle(done);
        }
        return done();
    }
    NetClient& net() { return *app->session().netClient(); }
    native::NetCC& cc() { return *net().netCC(); }
    native::PixesMainAvatar* avatar() { return net().ghosts()->getMainAvatar(); }
    native::NetGhost* me() { return cc().getMainGhost(); }
    int hp(uint32_t id) {
        native::NetGhost* g = cc().getGhostByID(id);
        return g ? int(g->attr(native::net_hp)) : -1;
    }
};

}  // namespace localplay
