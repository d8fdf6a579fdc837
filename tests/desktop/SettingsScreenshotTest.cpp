/*
 * Runs the settings panel for three frames in a real window, has the loop save a picture, and
 * counts the pixels in it that are not background. Preferences and picture go to a temporary
 * folder, chosen before UserConfig and the loop are created. The node tree gives the rectangles in
 * design space and Shot turns them into picture rows, so the panel must stay alive until the pixel
 * checks are over.
 */
#include <gtest/gtest.h>
#include "Display.h"

#include "Screenshot.h"
#include "SettingsPanel.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/session/UserConfig.h"
#include "app/panels/set/Panel_set.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"

using namespace engine;
using namespace engine::ui;

using desktoptest::Shot;
using desktoptest::worldRect;

namespace {

// The settings screen drawn in a real window: each Chinese label of the assist page, the step
// values and the tab and exit captions carry ink; the page's empty backdrop stays clean.
TEST(DesktopSettings, SettingsScreenDrawsItsChineseLabels) {
    DESKTOP_NEEDS_DISPLAY();
    // The process id keeps runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("settings_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::setUserDefaultPath((dir / "preferences.db").string());
    director().reset();
    auto saved = platform::fileUtils().searchPaths();
    platform::fileUtils().addSearchPath("res/", true);
    auto file = dir / "settings.png";
    DesktopOptions opt;
    opt.frames = 3;
    opt.screenshot = file.string();
    opt.title = "settings";
    {
        auto cfg = std::make_unique<UserConfig>();
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        std::shared_ptr<Scene> scene;
        auto panel = desktoptest::openSettings(scene);
        ASSERT_TRUE(panel);
        EXPECT_EQ(loop.run(), 0);

        Shot shot;
        ASSERT_TRUE(shot.load(file.string())) << "screenshot written";

        const uint32_t pageBg = 0x1A140E;
        for (const char* name : {"lbl_cbox_hpadd", "lbl_cbox_fly", "lbl_pick", "lbl_cbox_pick_yao", "lbl_cbox_pick_equip",
                                 "lbl_voice", "lbl_cbox_yyworld", "lbl_cbox_fanji", "txt_drug", "txt_fly", "txt_item",
                                 "txt_pick"}) {
            auto* t = dynamic_cast<Text*>(panel->control(name));
            ASSERT_NE(t, nullptr) << name;
            Rect r = worldRect(*t);
            // More than 5 percent of the area must differ: a 100 by 20 label needs over 100 such
            // pixels.
            EXPECT_GT(shot.inked(r, pageBg), int(r.size.width * r.size.height * 0.05)) << name << " " << t->getString();
        }
        EXPECT_EQ(dynamic_cast<Text*>(panel->control("txt_item"))->getString(), "回城石");
        for (const char* name : {"tab_1", "tab_2", "btn_fhdl", "btn_xzjs"}) {
            auto* b = dynamic_cast<Button*>(panel->control(name));
            ASSERT_NE(b, nullptr) << name;
            // The title's rectangle is its block size laid around the button's centre: 60 by 20 at
            // (200, 100) starts at (170, 90).
            Size ts = b->getTitleBlock().boxSize();
            Vec2 c = b->convertToWorldSpace({b->getContentSize().width / 2, b->getContentSize().height / 2});
            Rect title(c.x - ts.width / 2, c.y - ts.height / 2, ts.width, ts.height);
            EXPECT_GT(shot.inked(title, 0), int(ts.width * ts.height * 0.05)) << name;
        }
        // The lower right of the assist page holds no control.
        Rect page = worldRect(*panel->control("scroll_fuzhu"));
        // The strip starts 150 left of the page's right edge and is 120 wide, so the last 30
        // points stay out. A single differing pixel fails.
        EXPECT_EQ(shot.inked(Rect(page.maxX() - 150, page.minY() + 10, 120, 40), pageBg), 0);
        panel.reset();
        director().reset();
    }
    platform::fileUtils().setSearchPaths(saved);
    std::error_code ec;
    // Setting the variable to anything, even an empty value, keeps the folder.
    if (!std::getenv("CLIENT_KEEP_SHOT")) std::filesystem::remove_all(dir, ec);
}

}  // namespace
