#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/GlobalDef.h"
#include "app/manager/LayerManager.h"
#include "app/manager/SoundManager.h"
#include "app/session/Session.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "ServiceRecorders.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace fwtest {

// What the test screens did, in order ("open X", "update X {json}", ...), shared by all of them.
std::vector<std::string>& journal();

// A screen that records its life and builds a small tree with a close button.
class RecordingPanel : public Panel {
public:
    engine::NodePtr init(const PanelEvent& e) override;
    void onOpen(const PanelEvent& e) override;
    void onUpdate(const PanelEvent& e) override;
    void handlePanelData(const platform::Json& d) override;
    void preClose() override;
    void onClose() override;
};

// A fresh director with a running scene, a stepped clock, a recording audio backend, an event
// bus recording the panel life events, and a manager started with a small registry.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Advances the clock and the director together, in frames of at most 1/60 s.
    void step(double seconds);
    // The default test registry plus extra rows.
    static PanelRegistry registry(const platform::Json& extraRows = platform::Json::object());
    void start(const platform::Json& extraRows = platform::Json::object());
    std::vector<std::string> events() const { return *events_; }
    int played(const std::string& file) const;
    // The live session (only a network client), whose state the managers read at call time.
    NetClient& net() { return *session->netClient(); }

    std::unique_ptr<platform::ScopedManualClock> clock;
    engine::ScenePtr scene;
    std::filesystem::path soundDir;
    std::unique_ptr<platform::FileUtils> files;
    std::shared_ptr<platform::NullAudio> audio;
    std::shared_ptr<platform::Audio> previousAudio;
    std::unique_ptr<EventBus> bus;
    std::unique_ptr<SoundManager> sound;
    std::unique_ptr<Session> session;
    std::unique_ptr<LayerManager> lm;
    std::shared_ptr<std::vector<std::string>> events_ = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<ListenerGroup> recorder;
    // The main role the sheet release asks whether the avatar stands idle.
    RoleRecorder mainRole;
    services::Provided::Token roleToken;
    double stepped_ = 0;
};

}  // namespace fwtest
