/*
 * Runs the SDL desktop loop headless and checks both of its sides. Hand-made SDL events passed to
 * handleEvent must come out as touches, keys or typed text, and run must produce the asked number
 * of frames, a screenshot, an exit code and an even pace. The loop works on the same director and
 * scene as the fixture, so tests add nodes and listeners there and read the results back after
 * open has succeeded.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/EngineFixture.h"
#include "engine/display/LayerColor.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/TextField.h"
#include "platform/Log.h"

using namespace engine;

namespace {

class DesktopLoopTest : public EngineTest {};

// SDL_Event is a union, so the coordinates must go into the member that belongs to the type:
// motion for moves, button for presses and releases.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST_F(DesktopLoopTest, MouseIsTouchZeroInDesignPointsAndEscapeIsBack) {
    DesktopOptions opt;
    opt.headless = true;
    opt.width = 2668;  // twice the design size: two pixels per point
    opt.height = 1500;
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    EXPECT_FLOAT_EQ(director().getContentScale(), 2);
    // Window y runs down and design y runs up: x is 200 / 2 = 100, y is (1500 - 100) / 2 = 700.
    EXPECT_EQ(loop.windowToDesign(200, 100), Vec2(100, 700));

    std::vector<std::string> seen;
    auto l = TouchListener::create();
    auto fmtTouch = [&](const char* what, const Touch& t) {
        seen.push_back(fmt::format("{} {} {},{}", what, t.id, t.getLocation().x, t.getLocation().y));
    };
    l->onTouchBegan = [&](const Touch& t) { fmtTouch("began", t); return true; };
    l->onTouchMoved = [&](const Touch& t) { fmtTouch("moved", t); };
    l->onTouchEnded = [&](const Touch& t) { fmtTouch("ended", t); };
    director().eventDispatcher().addTouchListenerWithFixedPriority(l, 1);
    auto k = KeyListener::create();
    k->onKeyPressed = [&](KeyCode c) { seen.push_back(c == KeyCode::BACK ? "press back" : "press other"); };
    k->onKeyReleased = [&](KeyCode c) { seen.push_back(c == KeyCode::BACK ? "release back" : "release other"); };
    director().eventDispatcher().addKeyListener(k);

    loop.handleEvent(mouse(SDL_MOUSEMOTION, 0, 0));  // no button held: nothing
    loop.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 200, 100));
    loop.handleEvent(mouse(SDL_MOUSEMOTION, 400, 100));
    loop.handleEvent(mouse(SDL_MOUSEBUTTONUP, 400, 300));
    loop.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
    loop.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // auto-repeat ignored
    loop.handleEvent(key(SDL_KEYUP, SDLK_ESCAPE));
    // The release at pixel (400,300) becomes (400 / 2, (1500 - 300) / 2) = (200,600). The first
    // move and the repeated key press leave no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0 100,700", "moved 0 200,700", "ended 0 200,600",
                                              "press back", "release back"}));
}

TEST_F(DesktopLoopTest, TypingReachesTheAttachedTextField) {
    DesktopOptions opt;
    opt.headless = true;
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    auto field = ui::TextField::create();
    scene->addChild(field);
    field->attachWithIME();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by that array's size.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "账号a");
    loop.handleEvent(text);
    // One backspace takes one character. The text is seven bytes of UTF-8, three for each Chinese
    // character and one for the letter, and only the letter goes.
    loop.handleEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    EXPECT_EQ(field->getString(), "账号");
    field->detachWithIME();
}

TEST_F(DesktopLoopTest, HeadlessRunsFramesAndSavesTheLastOne) {
    auto file = std::filesystem::temp_directory_path() / ("loop_test_" + std::to_string(::getpid()) + ".png");
    DesktopOptions opt;
    opt.headless = true;
    opt.frames = 1;
    opt.screenshot = file.string();
    opt.width = 400;
    opt.height = 300;
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    scene->addChild(LayerColor::create({255, 0, 0, 255}, 100, 100));
    // The director's count may already be above zero, so the test compares the difference.
    uint64_t before = director().getTotalFrames();
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(loop.framesRun(), 1);
    EXPECT_EQ(director().getTotalFrames(), before + 1);
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 400);
    EXPECT_EQ(png->h, 300);
    // The file may load in another pixel layout. After this the bytes of a pixel are red, green,
    // blue, alpha in that order, which the checks by index rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    // FIXED_WIDTH at 400 x 300: 0.3 pixels per point, the red square covers 30 x 30 pixels.
    auto px = [&](int x, int y) { return static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4; };
    // Image rows count from the top, so y = 290 is 10 pixels above the bottom edge and inside the
    // square; (100,100) is outside it.
    EXPECT_EQ(px(10, 290)[0], 255);
    EXPECT_EQ(px(10, 290)[1], 0);
    EXPECT_EQ(px(100, 100)[0], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    std::filesystem::remove(file);

    // An unwritable screenshot is a console line and a failing exit code.
    platform::LogCapture log;
    // The folder does not exist, so the file can't be created. opt still asks for one frame, so
    // this second loop also ends by itself.
    opt.screenshot = (std::filesystem::temp_directory_path() / "no_such_dir" / "x.png").string();
    DesktopLoop bad(opt);
    ASSERT_TRUE(bad.open());
    EXPECT_EQ(bad.run(), 1);
    EXPECT_TRUE(log.contains("screenshot: cannot write"));
}

TEST_F(DesktopLoopTest, FramesComeNoFasterThanTheRateSoTheMeasuredRateStaysAtOrBelowIt) {
    DesktopOptions opt;
    opt.headless = true;
    opt.frames = 31;
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    // 1/43 s is about 23.26 ms. A loop that waited whole milliseconds would give 23, which is too
    // short, or 24, which the last check would catch.
    director().setAnimationInterval(1.0 / 43);
    // The frame lengths the director hands over, on the system clock.
    std::vector<double> lengths;
    scene->schedule([&](double dt) { lengths.push_back(dt); }, 0);
    ASSERT_EQ(loop.run(), 0);
    // Also makes sure that the indexing below has entries to read.
    ASSERT_GE(lengths.size(), 29u);
    double total = 0;
    // The first length is left out of the sum, and so one is taken off the frame count when the
    // rate is worked out.
    for (size_t k = 1; k < lengths.size(); ++k) {
        // No frame is shorter than the interval, and lengths are not whole milliseconds.
        EXPECT_GE(lengths[k], 1.0 / 43 - 1e-9) << k;
        total += lengths[k];
    }
    EXPECT_LE(double(lengths.size() - 1) / total, 43.0);
    EXPECT_NE(lengths[1] * 1000, std::floor(lengths[1] * 1000));
}

}  // namespace
