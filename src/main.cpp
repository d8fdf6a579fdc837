/*
 * Turns the command line into settings, opens the desktop loop, starts the app and runs until the
 * loop ends. The server, audio, web and unattended settings are made before the loop opens and
 * MyApp::entry runs; the account name is stored after it. The exit code is 2 for a malformed
 * --server, 1 when the loop cannot open, and otherwise the loop's own result.
 */
#include <CLI/CLI.hpp>

#include "app/boot/MyApp.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/display/Label.h"
#include "engine/display/LayerColor.h"
#include "engine/render/DesktopLoop.h"
#include "platform/Audio.h"
#include "platform/Log.h"

namespace {

// The client's title under the first scene, seen while the start-up scenes draw nothing yet.
void addTitle(engine::Node& scene) {
    // The labels sit 30 above and 40 below the middle: at a visible height of 640 they are placed
    // at 350 and 280.
    engine::Size visible = engine::director().getVisibleSize();
    scene.addChild(engine::LayerColor::create({24, 28, 40, 255}, visible.width, visible.height), -2);
    auto title = engine::Label::createWithTTF("游戏客户端", "", 56);
    title->enableOutline({0, 0, 0, 255}, 2);
    title->setPosition(visible.width / 2, visible.height / 2 + 30);
    scene.addChild(title, -1);
    auto hint = engine::Label::createWithTTF("正在启动…", "", 26);
    hint->setTextColor({200, 200, 200, 255});
    hint->setPosition(visible.width / 2, visible.height / 2 - 40);
    scene.addChild(hint, -1);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Game client"};
    engine::DesktopOptions desktop;
    cli.add_flag("--headless", desktop.headless, "run without a window");
    cli.add_option("--frames", desktop.frames, "quit after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", desktop.screenshot, "save the last frame as PNG before quitting");
    std::string server, web, account;
    cli.add_option("--server", server, "game server HOST:PORT (replaces the desktop test servers)");
    cli.add_option("--web", web, "centre-server base URL");
    cli.add_option("--account", account, "account name for the desktop login");
    // The macro returns from main on a parse error and also on --help, so nothing below runs then.
    CLI11_PARSE(cli, argc, argv);
    platform::log("client: start (headless {}, frames {})", desktop.headless, desktop.frames);

    if (!server.empty()) {
        if (auto why = config::hostPortError(server)) {
            platform::log("client: --server {}; give the game server as HOST:PORT", *why);
            return 2;
        }
        config::overrideTestServer(server);
    }
    // Unattended runs without a window play no sound: the audio device is not opened.
    if (desktop.headless) {
        platform::setAudio(std::make_shared<platform::NullAudio>());
        platform::log("audio: sound is off (headless)");
    }
    if (!web.empty()) LoginManager::setWebOverride(web);
    // With an account the start-up scenes run by themselves: an unattended login.
    if (!account.empty()) scenes::unattended() = true;

    engine::DesktopLoop loop(desktop);
    if (!loop.open()) return 1;
    auto app = MyApp::entry({});
    if (!account.empty()) game::vars().mAccount = account;
    // The dereference below needs a running scene, so an empty one is started when entry left
    // none.
    if (!engine::director().getRunningScene()) engine::director().runWithScene(engine::Scene::create());
    // The title is shown only while the first scene's views are still empty.
    engine::Scene& first = *engine::director().getRunningScene();
    bool empty = true;
    // One child with children of its own is enough to drop the title; a scene without children
    // counts as empty.
    for (const auto& child : first.getChildren()) empty = empty && child->getChildrenCount() == 0;
    if (empty) addTitle(first);
    int rc = loop.run();
    // The app is released before the director is reset. The loop, a local declared earlier,
    // outlives both.
    app.reset();
    engine::director().reset();
    platform::log("client: stop after {} frames", loop.framesRun());
    return rc;
}
