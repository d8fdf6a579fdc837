#include <CLI/CLI.hpp>

#include "engine/Director.h"
#include "engine/display/Label.h"
#include "engine/display/LayerColor.h"
#include "engine/render/DesktopLoop.h"
#include "platform/Log.h"

namespace {

// The scene shown until the start-up scenes take over: a backdrop and the title.
engine::ScenePtr startScene() {
    auto scene = engine::Scene::create();
    engine::Size visible = engine::director().getVisibleSize();
    scene->addChild(engine::LayerColor::create({24, 28, 40, 255}, visible.width, visible.height));
    auto title = engine::Label::createWithTTF("游戏客户端", "", 56);
    title->enableOutline({0, 0, 0, 255}, 2);
    title->setPosition(visible.width / 2, visible.height / 2 + 30);
    scene->addChild(title);
    auto hint = engine::Label::createWithTTF("正在启动…", "", 26);
    hint->setTextColor({200, 200, 200, 255});
    hint->setPosition(visible.width / 2, visible.height / 2 - 40);
    scene->addChild(hint);
    return scene;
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
    CLI11_PARSE(cli, argc, argv);
    platform::log("client: start (headless {}, frames {})", desktop.headless, desktop.frames);

    engine::director().setAnimationInterval(1.0 / 43);
    engine::DesktopLoop loop(desktop);
    if (!loop.open()) return 1;
    engine::director().runWithScene(startScene());
    int rc = loop.run();
    engine::director().reset();
    platform::log("client: stop after {} frames", loop.framesRun());
    return rc;
}
