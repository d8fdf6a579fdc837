// The update scene during a pass and the resource download screen drawn with the generated art
// in a real window (Xvfb in CI). CLIENT_KEEP_SHOTS=folder keeps the frames there.
#include <gtest/gtest.h>

#include "Display.h"
#include "Screenshot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/boot/MyApp.h"
#include "app/manager/AssetsManager.h"
#include "app/manager/LayerManager.h"
#include "app/manager/UpdateManager.h"
#include "app/panels/download/Panel_download.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"

using namespace engine;
using desktoptest::Shot;
using desktoptest::worldRect;

namespace {

// The scene_update and panel_download frames get their paths here. With CLIENT_KEEP_SHOTS set the
// name is fixed, so a later run writes to the same path; otherwise the process id goes into a
// temporary name, so test processes running at once don't overwrite each other's frames.
std::string shotFile(const std::string& name) {
    if (const char* keep = std::getenv("CLIENT_KEEP_SHOTS")) return std::string(keep) + "/" + name + ".png";
    return (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".png")).string();
}

// Tests the same variable as shotFile, so a frame is deleted only when it went to the temporary
// folder. A failed ASSERT returns from the test before this call and leaves the frame on disk.
void done(const std::string& file) {
    if (!std::getenv("CLIENT_KEEP_SHOTS")) std::filesystem::remove(file);
}

}  // namespace

TEST(DesktopUpdate, TheUpdateSceneDuringAPassAndTheDownloadScreen) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    platform::fileUtils().addSearchPath("res/", true);
    platform::fileUtils().addSearchPath(platform::generatedResPath());
    auto app = std::make_unique<MyApp>(MyApp::Options{});
    app->session().requireAll();
    scenes::registerAll(true);
    {
        // The loop lives in this block, so it is destroyed before the second block opens its own.
        const std::string file = shotFile("scene_update");
        DesktopOptions opt;
        // Nothing here asks the loop to finish, so this frame count is what ends the run. Whatever
        // the frame should show must be set before run().
        opt.frames = 3;
        opt.screenshot = file;
        opt.title = "SceneUpdate";
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        auto scene = Scene::create();
        auto view = std::make_shared<scenes::SceneUpdate>(app->session());
        scene->addChild(view);
        director().runWithScene(scene);
        ASSERT_NE(view->root(), nullptr);
        view->unscheduleAll();  // the desktop build would move on to the notice board at once
        // 3 << 19 is 1572864 bytes, which is 1.5 times 1048576 and gives the 1.50M expected below.
        // With 8 versions and 5 still to go, the text reads 3/8.
        view->progressCallBack(45, UpdateManager::progressText(3 << 19, 8, 5));
        EXPECT_EQ(loop.run(), 0);
        Shot shot;
        ASSERT_TRUE(shot.load(file));
        auto* text = view->findAs<ui::Text>("txt_loading");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), "[ 正在更新，文件大小:1.50M 版本数:3/8 ]");
        // The string check above would pass even if nothing were drawn, so the saved pixels under
        // the widget are checked too. worldRect needs the live widget, so this comes before the
        // block ends.
        EXPECT_GT(shot.ink(worldRect(*text)), 0.05) << "progress text";
        auto* bar = view->findAs<ui::LoadingBar>("pro_loading");
        ASSERT_NE(bar, nullptr);
        EXPECT_GT(shot.ink(worldRect(*bar)), 0.05) << "progress bar";
        done(file);
    }
    {
        const std::string file = shotFile("panel_download");
        DesktopOptions opt;
        opt.frames = 40;
        opt.screenshot = file;
        opt.title = "Panel_download";
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        auto scene = Scene::create();
        director().runWithScene(scene);
        LayerManager* panels = LayerManager::current();
        ASSERT_NE(panels, nullptr);
        if (NodePtr root = panels->init()) scene->addChild(root, 10);
        panels->open("Panel_download");
        director().step(0);
        auto* screen = dynamic_cast<Panel_download*>(panels->getPanelByName("Panel_download"));
        ASSERT_NE(screen, nullptr);
        screen->handlePanelData({{"actionid", "resDownloadInfo"},
                                 {"result", {{"awards", platform::Json::array({{{"item", 10101}, {"num", 5}}, {{"item", 10102}, {"num", 1}}})},
                                             {"isGot", false}}}});
        // The value goes to the shared AssetsManager and not to the panel, so the 40% expected
        // below also shows that the open panel follows the manager's progress.
        AssetsManager::instance().onProgress(40);
        EXPECT_EQ(loop.run(), 0);
        Shot shot;
        ASSERT_TRUE(shot.load(file));
        auto* text = ui::Widget::seekWidgetByName(dynamic_cast<ui::Widget*>(screen->getWidget()), "txt_downLoad");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(dynamic_cast<ui::Text*>(text)->getString(), "正在下载:40%(1/3)");
        EXPECT_GT(shot.ink(worldRect(*text)), 0.05) << "progress text";
        done(file);
    }
    app.reset();
    director().reset();
}
