/*
 * Builds the surroundings in which panel framework tests run: a scene, a session with just a
 * network client, a recording audio backend and a layer manager. Test panels and bus listeners
 * write into one journal, so their relative order can be checked. SetUp creates the manager, but a
 * test must call start() to initialise it with a registry and attach its root to the scene.
 */
#include "FrameworkFixture.h"

#include "../SteppedFrames.h"
#include "app/manager/LayerManager.h"
#include "engine/display/AssetPaths.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fwtest {

// Created on first use and kept for the whole process, so each test has to begin by clearing it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

engine::NodePtr RecordingPanel::init(const PanelEvent& e) {
    journal().push_back("init " + panelName());
    // The event data steers two special cases: "failInit" makes the build fail after it was
    // journalled, and "reopenInInit" opens the same panel while it is still being built and notes
    // whether the manager agreed.
    if (e.data.value("failInit", false)) return nullptr;
    if (e.data.value("reopenInInit", false))
        journal().push_back(std::string("reopen ") + (manager()->open(panelName(), PanelEvent{}) ? "accepted" : "refused"));
    auto w = engine::ui::Widget::create();
    w->setContentSize({200, 100});
    auto close = engine::ui::Button::create();
    close->setName("btn_close");
    w->addChild(close);
    auto label = engine::ui::Widget::create();
    label->setName("lbl");
    w->addChild(label);
    // Stores a raw pointer, which stays valid because the label is a child of the returned tree.
    setVar("varLabel", label.get());
    return w;
}
void RecordingPanel::onOpen(const PanelEvent&) { journal().push_back("open " + panelName()); }
void RecordingPanel::onUpdate(const PanelEvent& e) {
    // A dash marks an update without an event, so "update Panel_test -" differs from one that
    // carried an empty object.
    journal().push_back("update " + panelName() + (e.given ? " " + e.data.dump() : " -"));
}
void RecordingPanel::handlePanelData(const platform::Json& d) { journal().push_back("data " + panelName() + " " + d.dump()); }
void RecordingPanel::preClose() { journal().push_back("preClose " + panelName()); }
void RecordingPanel::onClose() { journal().push_back("close " + panelName()); }

void FrameworkTest::SetUp() {
    journal().clear();
    clock = std::make_unique<platform::ScopedManualClock>(1000000);
    engine::director().reset();
    scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    Session::Options o;
    // Empties the factory set, then puts back just the network client, so the session builds no
    // panel framework of its own.
    o.factories = {};
    o.factories.netClient = Session::defaultFactories().netClient;
    o.native = nullptr;
    session = std::make_unique<Session>(std::move(o));
    session->requireAll();
    mainRole.idle = true;
    roleToken = session->provided().provide<services::MainRole>(&mainRole);
    // Every sound of the table exists, as an empty file in a scratch folder.
    soundDir = std::filesystem::temp_directory_path() / ("fwsound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(soundDir / "sound" / "monster");
    for (auto& [alias, row] : SoundManager::SOUND_RESOURCE()) std::ofstream(soundDir / "sound" / row.filename).put('\0');
    for (const char* m : {"77-1.mp3", "77-2.mp3", "77-5.mp3"}) std::ofstream(soundDir / "sound" / "monster" / m).put('\0');
    files = std::make_unique<platform::FileUtils>();
    files->addSearchPath(soundDir.string());
    audio = std::make_shared<platform::NullAudio>(files.get());
    // Audio is a process-wide setting, so the previous backend is kept for TearDown to restore.
    previousAudio = platform::setAudio(audio);
    G().loadDefaults();
    LayoutManager::clear();
    bus = std::make_unique<EventBus>();
    recorder = std::make_unique<ListenerGroup>(*bus);
    for (const char* n : {"EVENT_PANEL_OPENED", "EVENT_CHECK_REDPOINT", "EVENT_PANEL_CLOSED", "EVENT_NEXT_GUIDE"}) {
        // The listener holds its own share of the list and needs no pointer to the fixture. An
        // entry reads "EVENT_PANEL_OPENED Panel_test", or just the event name if there is no panel
        // name.
        auto ev = events_;
        recorder->addEventListener(n, [ev](Event& e) {
            ev->push_back(e.name + (e.data.contains("pName") ? " " + e.data["pName"].get<std::string>() : ""));
            journal().push_back(ev->back());
        });
    }
    // The sound manager finds the scratch sounds along the asset paths.
    engine::setAssetResolver([dir = soundDir](std::string_view name) {
        // Scratch files win, and other names fall through to the default lookup, so real assets
        // still resolve.
        const auto p = dir / std::string(name);
        return std::filesystem::is_regular_file(p) ? p.string() : engine::defaultResolveAsset(name);
    });
    sound = std::make_unique<SoundManager>(bus.get());
    lm = std::make_unique<LayerManager>(*bus, session.get());
    lm->setSoundManager(sound.get());
}

void FrameworkTest::TearDown() {
    // Users go before what they use: the manager before the sound manager, session and bus, and
    // the listener group before its bus.
    lm.reset();
    sound.reset();
    roleToken.reset();
    session.reset();
    recorder.reset();
    bus.reset();
    platform::setAudio(previousAudio);
    engine::setAssetResolver({});
    engine::director().reset();
    LayoutManager::clear();
    clock.reset();
    std::error_code ec;
    std::filesystem::remove_all(soundDir, ec);
}

// The start value must match the one SetUp gives the clock, so change both together.
void FrameworkTest::step(double seconds) { testframes::step(*clock, 1000000, stepped_, seconds); }

PanelRegistry FrameworkTest::registry(const platform::Json& extraRows) {
    platform::Json doc = {
        {"aliases", {{"panel_test", "Panel_test"}}},
        {"rows",
         {{"Panel_test", {{"class", "RecordingPanel"}, {"plist", "ui_test"}, {"layerLv", 2}}},
          {"Panel_other", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}}},
          {"Panel_board", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 1}}},
          {"Panel_tips", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 4}}},
          {"Panel_top", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 3}}},
          {"bar", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}}}}}};
    // An extra row with an existing name replaces the default row.
    for (auto& [k, v] : extraRows.items()) doc["rows"][k] = v;
    return PanelRegistry::fromJson(doc);
}

void FrameworkTest::start(const platform::Json& extraRows) {
    auto root = lm->init(registry(extraRows));
    scene->addChild(root, 10);
    // Drops whatever initialising recorded, so a test sees just what it causes itself.
    journal().clear();
    events_->clear();
    audio->clear();
}

int FrameworkTest::played(const std::string& file) const {
    int n = 0;
    for (auto& f : audio->playedEffects())
        if (f == file) ++n;
    return n;
}

}  // namespace fwtest

using fwtest::RecordingPanel;
// The registered name must equal the "class" text in the registry rows.
CLIENT_REGISTER_PANEL(RecordingPanel)
