// Local play in a real window with the main screen: the bottom bar, the right-centre bar, the
// skill wheel and the joystick over the map; a globe tap unfolds the bar and its settings button
// opens the settings screen; the joystick walks the role. Both frames are saved for a look.
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayServer.h"
#include "LocalPlayWindow.h"
#include "Screenshot.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "app/world/MainRole.h"
#include "app/boot/MyApp.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/panels/main/Layer_miniskill.h"
#include "app/scenes/SceneBase.h"
#include "app/services/MainScreen.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Widget.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

using namespace engine;

namespace {

// The variable's value is taken as the whole file path, not as a folder. Without it the name
// carries the process id, so two runs at the same time don't write over each other's frame.
std::filesystem::path shotFile(const char* env, const char* stem) {
    if (const char* keep = std::getenv(env)) return keep;
    return std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(::getpid()) + ".png");
}

// The mean colour of a design rectangle.
std::array<long, 3> mean(const desktoptest::Shot& shot, const Rect& r) {
    long sum[3] = {0, 0, 0}, n = 0;
    int x0 = std::max(0, int(r.minX())), x1 = std::min(shot.png->w, int(r.maxX()));
    // Design y grows upwards while image rows count down from the top, so the rectangle's upper
    // edge gives the first row. In an image 640 high, y 100 to 150 becomes rows 490 to 540. Both
    // axes are clamped to the image, so a control partly off screen is averaged over its visible
    // part.
    int y0 = std::max(0, shot.png->h - int(r.maxY())), y1 = std::min(shot.png->h, shot.png->h - int(r.minY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            uint32_t c = shot.rgb(x, y);
            // Red sits from bit 16 up, green in bits 8 to 15 and blue in the low byte: 0x804020
            // adds 128, 64 and 32.
            sum[0] += c >> 16, sum[1] += (c >> 8) & 255, sum[2] += c & 255;
        }
    // A rectangle wholly outside the image leaves n at 0; dividing by 1 instead then yields black.
    n = std::max(1L, n);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

// Looks the control up afresh on each call and gives null while the layer manager, the panel or
// the control is absent, so a step can try again on a later frame.
ui::Widget* control(const std::string& panel, const std::string& name) {
    LayerManager* lm = LayerManager::current();
    auto* root = lm ? dynamic_cast<ui::Widget*>(lm->getWidgetByName(panel)) : nullptr;
    return root ? ui::Widget::seekWidgetByName(root, name) : nullptr;
}

// The middle is taken in the widget's own coordinates, (50, 20) for a size of 100 by 40, then
// converted to world coordinates for the touch calls.
Vec2 centreOf(ui::Widget* w) {
    const Size s = w->getContentSize();
    return w->convertToWorldSpace({s.width / 2, s.height / 2});
}

TEST(DesktopMainScreen, TheLayersStandOverTheMapAndWorkTheGame) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayServer local;
    ASSERT_TRUE(local.pointed);
    testserver::GameServer& server = local.server;

    const auto first = shotFile("MAIN_SCREENSHOT", "main_"), second = shotFile("MAIN_SCREENSHOT2", "main_set_");
    DesktopOptions opt;
    opt.frames = 4000;  // a bound over the three runs; each ends by itself
    opt.stepClock = &*local.clock;
    opt.screenshot = first.string();
    opt.title = "main screen";
    director().reset();
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    scenes::unattended() = true;
    auto app = MyApp::entry({});
    game::vars().mAccount = "painter";

    // The steps of the run, one a frame: wait for the main screen, look, unfold and open the
    // settings, look, close them and walk with the joystick.
    enum class Phase { Wait, Unfold, Settings, Look, Walk, Done };
    // The frame function registered below stays scheduled through all three runs and captures
    // these locals by reference, so they have to outlive the last run.
    desktoptest::PlaySteps<Phase> play(server, *app, loop, Phase::Wait);
    int wheelFrames = 0;
    std::optional<std::pair<double, double>> start;
    double walked = 0;
    auto& touches = director().eventDispatcher();
    const Vec2 home{160, 220};
    auto wheelOf = [] {
        return dynamic_cast<Layer_miniskill*>(LayerManager::current() ? LayerManager::current()->getPanelByName("miniskill") : nullptr);
    };
    play.every(
        [&] {
            // The session, ghost and wheel are used unchecked because the readiness condition
            // passed to every() has tested them in the same frame.
            native::NetGhost* me = app->session().netClient()->netCC()->getMainGhost();
            Layer_miniskill* wheel = wheelOf();
            switch (play.step) {
                case Phase::Wait:
                    // Counts only frames on which slot 1 has a value. Equality ends the run once,
                    // since a further frame moves the count to 91; the step stays Wait until the
                    // test body changes it.
                    if (wheel->slotValue(1) && ++wheelFrames == 90) loop.finishWithNextFrame();
                    break;
                case Phase::Unfold:
                    if (ui::Widget* globe = control("minibottom", "img_bloodbg")) {
                        // Press and release in one frame make a tap. The step changes only once
                        // the globe was found, so the tap is sent once.
                        touches.touchBegan(0, centreOf(globe));
                        touches.touchEnded(0, centreOf(globe));
                        play.go(Phase::Settings);
                    }
                    break;
                case Phase::Settings:
                    // The count restarted at the globe tap, which leaves 30 frames for the bar to
                    // unfold before the button is pressed, and 50 more for the settings screen
                    // before the frame is saved.
                    if (play.wait == 30) {
                        ui::Widget* set = control("minibottom", "btn_set");
                        touches.touchBegan(0, centreOf(set));
                        touches.touchEnded(0, centreOf(set));
                    }
                    if (play.wait == 80) loop.finishWithNextFrame();
                    break;
                case Phase::Look:
                    LayerManager::current()->close("Panel_set", true);
                    play.go(Phase::Walk);
                    break;
                case Phase::Walk:
                    if (play.wait == 40) {
                        // The position is recorded before the finger goes down, so the distance
                        // covers the whole drag.
                        start = std::make_pair(me->attr(native::net_x), me->attr(native::net_y));
                        touches.touchBegan(1, home);
                        touches.touchMoved(1, home + Vec2{60, 0});
                    }
                    // The offset alternates between 61 on odd frames and 60 on even ones, so every
                    // frame sends a move that differs from the last while the stick stays pushed
                    // right.
                    if (play.wait > 40 && play.wait < 200) touches.touchMoved(1, home + Vec2{60.f + float(play.wait % 2), 0});
                    if (play.wait == 200) {
                        touches.touchEnded(1, home + Vec2{60, 0});
                        // Net displacement summed over both axes: from (100, 100) to (103, 96)
                        // gives 7.
                        walked = std::abs(me->attr(native::net_x) - start->first) + std::abs(me->attr(native::net_y) - start->second);
                        play.finish(Phase::Done);
                    }
                    break;
                case Phase::Done: break;
            }
        },
        [&] {
            // Tested left to right so each pointer is checked before use. Frames that fail this
            // are not counted in the step's wait.
            NetClient* net = app->session().netClient();
            return net && net->netCC() && net->netCC()->getMainGhost() && wheelOf();
        });

    // First look: the four layers over the map.
    ASSERT_EQ(play.run(), 0);
    // Tells a run that ended by itself from one that used up its frame bound.
    ASSERT_GE(wheelFrames, 90) << "the main screen never came up in " << loop.framesRun() << " frames";
    {
        desktoptest::Shot shot;
        ASSERT_TRUE(shot.load(first.string()));
        auto* globe = control("minibottom", "img_bloodbg");
        auto* attack = control("miniskill", "btn_ptgj");
        auto* knob = control("minirocker", "img_rockerBg");
        auto* guaji = control("rightcenter", "btn_guaji");
        ASSERT_TRUE(globe && attack && knob && guaji);
        // The left half of the globe frame holds the HP globe.
        const Rect frame = desktoptest::worldRect(*globe);
        // Samples x from 15% to 45% and y from 30% to 70% of the frame, keeping clear of its
        // border.
        const auto hp = mean(shot, Rect(frame.minX() + frame.size.width * 0.15f, frame.minY() + frame.size.height * 0.3f,
                                        frame.size.width * 0.3f, frame.size.height * 0.4f));
        EXPECT_GT(hp[0], hp[1] + 20) << "the red HP globe";
        for (ui::Widget* w : {attack, knob, guaji}) {
            const auto c = mean(shot, desktoptest::worldRect(*w));
            // Red may fall at most 4 below green: 100 against 104 passes, 100 against 105 does
            // not.
            EXPECT_GE(c[0] + 4, c[1]) << w->getName() << ": a control in the house colours, not the green ground";
        }
        EXPECT_TRUE(services::bottomBar() && services::bottomBar()->getPKState());
    }

    // Second look: the bar unfolded and the settings screen open.
    play.go(Phase::Unfold);
    // Set before the next run, so the same loop saves to the second file and leaves the first as
    // it was.
    loop.setScreenshot(second.string());
    ASSERT_EQ(play.run(), 0);
    EXPECT_FALSE(services::bottomBar()->getPKState());
    EXPECT_TRUE(LayerManager::current()->isPanelOpened("Panel_set"));
    {
        desktoptest::Shot shot;
        ASSERT_TRUE(shot.load(second.string()));
        auto* panel = LayerManager::current()->getWidgetByName("Panel_set");
        ASSERT_NE(panel, nullptr);
        const auto c = mean(shot, desktoptest::worldRect(*panel));
        EXPECT_GE(c[0] + 4, c[1]) << "the settings screen is drawn";
    }

    // The joystick walks the role.
    play.go(Phase::Look);
    loop.setScreenshot("");
    // A failed expectation here still lets the cleanup below run.
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Phase::Done));
    EXPECT_GT(walked, 0) << "the joystick did not move the role";

    if (!std::getenv("MAIN_SCREENSHOT")) std::filesystem::remove(first);
    if (!std::getenv("MAIN_SCREENSHOT2")) std::filesystem::remove(second);
    scenes::unattended() = false;
    // The client goes before the director is reset, and both before the local server is destroyed
    // at the end of the scope. The step runner still refers to the client, so no frame may run
    // after this.
    app.reset();
    director().reset();
}

}  // namespace
