/*
 * Enters three start-up scenes one after another, each in a window of its own, and measures how
 * much their texts and button titles stand out in the saved picture. Ink is the share of pixels
 * that differ from the rectangle's most common colour, so no background colour has to be known.
 * The picture is read back before the window closes, while the scene's nodes are still used
 * afterwards to find the rectangles.
 */
#include <gtest/gtest.h>
#include "Display.h"

#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/boot/MyApp.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"

using namespace engine;
using namespace engine::ui;

using desktoptest::Shot;
using desktoptest::worldRect;

namespace {

// Covers the title alone, centred on the button, so the rest of the button's face stays out of the
// ink share. A title of 80 by 24 on a button centred at (200, 100) starts at (160, 88).
Rect titleRect(Button& b) {
    Size ts = b.getTitleBlock().boxSize();
    Vec2 c = b.convertToWorldSpace({b.getContentSize().width / 2, b.getContentSize().height / 2});
    return Rect(c.x - ts.width / 2, c.y - ts.height / 2, ts.width, ts.height);
}

// Draws one start-up scene in a real window and reads the saved frame back.
struct SceneShot {
    // Stays null when drawing fails before the picture is read, which the test checks after each
    // call.
    std::unique_ptr<Shot> shot;
    // Not owned: it points at a child of the running scene and is used after drawScene has
    // returned, so that scene must live on until the checks are done.
    scenes::SceneBase* view = nullptr;
};

// A failed ASSERT leaves only this function, so the result goes out through a parameter and the
// caller has to check it.
void drawScene(MyApp& app, const std::string& name, SceneShot& out) {
    auto file = std::filesystem::temp_directory_path() / ("startup_" + name + "_" + std::to_string(::getpid()) + ".png");
    DesktopOptions opt;
    opt.frames = 3;
    opt.screenshot = file.string();
    opt.title = name;
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    app.enterScene(name);
    Scene* s = director().getRunningScene();
    ASSERT_NE(s, nullptr);
    // The view is expected as the scene's first child; at() throws if there is none.
    out.view = dynamic_cast<scenes::SceneBase*>(s->getChildren().at(0).get());
    ASSERT_NE(out.view, nullptr);
    ASSERT_NE(out.view->root(), nullptr) << name << " layout";
    EXPECT_EQ(loop.run(), 0);
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    ASSERT_NE(raw, nullptr) << "screenshot written";
    out.shot = std::make_unique<Shot>();
    // The Shot takes over the converted surface and frees it in its destructor; only the raw one
    // is freed here.
    out.shot->png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(out.shot->png, nullptr);
    // The pixels are in memory by now, so the file is no longer needed.
    std::filesystem::remove(file);
}

}  // namespace

// The login, server-selection and role-creation scenes drawn from their layouts: their texts and
// button titles carry ink.
TEST(DesktopStartup, LoginServerAndRoleCreationScenesDrawTheirTexts) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    platform::fileUtils().addSearchPath("res/", true);
    auto app = std::make_unique<MyApp>(MyApp::Options{});
    app->session().requireAll();
    scenes::registerAll(true);

    {
        SceneShot s;
        drawScene(*app, "SceneLogin", s);
        ASSERT_TRUE(s.shot);
        auto* title = s.view->findAs<Text>("txt_title");
        ASSERT_NE(title, nullptr);
        // If 9000 of 10000 pixels share the most common colour, the ink is 0.1 and passes.
        EXPECT_GT(s.shot->ink(worldRect(*title)), 0.08) << "login title";
        auto* button = s.view->findAs<Button>("btn_login");
        ASSERT_NE(button, nullptr);
        EXPECT_GT(s.shot->ink(titleRect(*button)), 0.08) << "login button";
    }
    {
        SceneShot s;
        drawScene(*app, "SceneSelectServer", s);
        ASSERT_TRUE(s.shot);
        auto* name = s.view->findAs<Text>("txt_sername");
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->getString().empty());
        EXPECT_GT(s.shot->ink(worldRect(*name)), 0.08) << "server name " << name->getString();
        auto* button = s.view->findAs<Button>("btn_Enter");
        ASSERT_NE(button, nullptr);
        EXPECT_GT(s.shot->ink(titleRect(*button)), 0.08) << "enter button";
    }
    {
        SceneShot s;
        drawScene(*app, "SceneCreateRole", s);
        ASSERT_TRUE(s.shot);
        auto* desp = s.view->findAs<Text>("txt_jobdesp");
        ASSERT_NE(desp, nullptr);
        EXPECT_FALSE(desp->getString().empty());
        EXPECT_GT(s.shot->ink(worldRect(*desp)), 0.05) << "job description";
        auto* button = s.view->findAs<Button>("btn_create");
        ASSERT_NE(button, nullptr);
        EXPECT_GT(s.shot->ink(titleRect(*button)), 0.08) << "create button";
    }
    app.reset();
    director().reset();
}
