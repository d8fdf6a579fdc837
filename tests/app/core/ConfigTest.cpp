/*
 * Tests the configuration: the frame rate and its limits, the screen fit rule, the default values,
 * and the list of test servers with its HOST:PORT override. The values are shared by the whole
 * process, and config::load() puts the defaults back. The override is kept apart from them and
 * outlives a load, so it needs its own clearing call.
 */
#include <gtest/gtest.h>

#include "app/core/config.h"
#include "engine/Director.h"
#include "engine/display/Font.h"
#include "engine/display/Label.h"
#include "platform/Log.h"

namespace {

// Loads on entry and again when the scope ends, which also happens when a failed ASSERT returns
// early, so changed values do not reach the next test.
struct Fresh {
    Fresh() { config::load(); }
    ~Fresh() { config::load(); }
};

TEST(Config, SetFpsClampsTo30To60) {
    Fresh f;
    struct Case {
        double in;
        int out;
    };
    // 25 is raised to 30 and 75 is cut to 60, while the limits themselves pass unchanged. The
    // returned rate, the stored rate and the interval must agree: 43 gives 1/43 of a second.
    for (Case c : {Case{25, 30}, {75, 60}, {43, 43}, {30, 30}, {60, 60}, {44, 44}}) {
        EXPECT_EQ(config::set_fps(c.in), c.out) << c.in;
        EXPECT_EQ(config::vars().CONFIG_FPS, c.out);
        EXPECT_DOUBLE_EQ(config::frameInterval(), 1.0 / c.out);
    }
}

TEST(Config, LoadSetsFortyThreeAndHandsTheIntervalOver) {
    double seen = 0;
    // The sink holds a reference to the local variable, so it has to be removed before the test
    // returns.
    config::setFrameIntervalSink([&](double s) { seen = s; });
    config::load();
    config::setFrameIntervalSink(nullptr);
    EXPECT_EQ(config::vars().CONFIG_FPS, 43);
    EXPECT_DOUBLE_EQ(seen, 1.0 / 43);
    // Without a watcher the interval goes to the engine's director.
    config::set_fps(75);
    EXPECT_DOUBLE_EQ(engine::director().getAnimationInterval(), 1.0 / 60);
    engine::director().reset();
}

TEST(Config, FitRule) {
    struct Case {
        double w, h;
        config::FitMode mode;
    };
    // The rule compares width / height with 1.34: up to and including it the width is fixed, above
    // it the height. 2048 / 1536 is about 1.33 and fixes the width; 1334 / 750 is about 1.78 and
    // fixes the height.
    for (Case c : {Case{2048, 1536, config::FitMode::FIXED_WIDTH},
                   {1334, 750, config::FitMode::FIXED_HEIGHT},
                   {2000, 1000, config::FitMode::FIXED_HEIGHT},
                   {1340, 1000, config::FitMode::FIXED_WIDTH},  // exactly 1.34
                   {1341, 1000, config::FitMode::FIXED_HEIGHT},
                   {1024, 768, config::FitMode::FIXED_WIDTH}})
        EXPECT_EQ(config::fitModeFor(c.w, c.h), c.mode) << c.w << "x" << c.h;
}

TEST(Config, ValuesAndDirectorDefaults) {
    Fresh f;
    const auto& v = config::vars();
    EXPECT_EQ(v.DEBUG_PORT, "7863");
    EXPECT_EQ(v.CONFIG_SCREEN_WIDTH, 1334);
    EXPECT_EQ(v.CONFIG_SCREEN_HEIGHT, 750);
    EXPECT_EQ(v.CONFIG_SCREEN_AUTOSCALE, "FIXED_HEIGHT");
    EXPECT_EQ(v.IS_DEBUG_PLATFORM, 0);
    // Only the path is checked, so the host can change without breaking this test.
    EXPECT_NE(v.CONFIG_CENTER_URL.find("/Api.php/Api/"), std::string::npos);
    EXPECT_NE(v.CONFIG_APPLE_PAY_URL.find("/dist/apple/payment"), std::string::npos);
    EXPECT_EQ(v.CONFIG_TEST_PORT, "7882");
    EXPECT_NE(v.CONFIG_TEST_URL.find("/sjlogin.php?sign="), std::string::npos);
    const auto& g = config::globalConfig();
    EXPECT_EQ(g["DEFAULT_FONT_NAME"], "DFYuan.ttf");
    EXPECT_EQ(g["DEFAULT_OUTLINE_COLOR"], 0);
    EXPECT_EQ(g["DEFAULT_OUTLINE_OPACITY"], 150);
    EXPECT_EQ(engine::Font::defaultFontName(), "DFYuan.ttf");
    // The label's default agrees with the two globals above: colour 0 is black, and opacity 150 is
    // the alpha.
    EXPECT_EQ(engine::Label::defaultOutlineColor(), engine::Color4B(0, 0, 0, 150));
}

TEST(Config, DesktopTestServersPointAtTheLocalServer) {
    Fresh f;
    auto list = config::GAME_TEST_SERVERS();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& e : list) {
        EXPECT_EQ(e["socket"], config::vars().DEBUG_IP + ":7863");
        EXPECT_EQ(e["loginCallback"], "http://" + config::vars().DEBUG_IP + "/sjlogin.php");
        EXPECT_EQ(e["status"], 1);
        EXPECT_EQ(e["openDateTime"], "2016-01-26 11:00:00");
    }
    EXPECT_EQ(list[0]["id"], 1);
    EXPECT_EQ(list[0]["name"], "本地");
    EXPECT_EQ(list[1]["id"], 2);
}

// A missing host, port or colon is reported with the whole text, a bad number with the port alone.
// 65536 is one past the largest port, and 80x is refused whole instead of being read as 80.
TEST(Config, HostPortErrorsNameWhatIsWrong) {
    const struct {
        const char* text;
        const char* error;  // "" when the text is fine
    } cases[] = {
        {"127.0.0.1:7863", ""},
        {"game.example:1", ""},
        {"nohost", "'nohost' is not HOST:PORT"},
        {":7000", "':7000' is not HOST:PORT"},
        {"host:", "'host:' is not HOST:PORT"},
        {"host:0", "port '0' is not a port number (1 to 65535)"},
        {"host:65536", "port '65536' is not a port number (1 to 65535)"},
        {"host:80x", "port '80x' is not a port number (1 to 65535)"},
    };
    for (const auto& c : cases) {
        const auto why = config::hostPortError(c.text);
        // A good text gives nullopt, which becomes the empty string of the table, so one
        // comparison covers both outcomes.
        EXPECT_EQ(why.value_or(""), c.error) << c.text;
    }
}

TEST(Config, TestServerOverride) {
    Fresh f;
    platform::LogCapture log;
    EXPECT_FALSE(config::overrideTestServer("nohost"));
    EXPECT_FALSE(config::overrideTestServer("host:99999"));
    EXPECT_FALSE(config::overrideTestServer(":7000"));
    // Three refusals leave three log lines, and the port in use stays as it was.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(config::vars().DEBUG_PORT, "7863");
    ASSERT_TRUE(config::overrideTestServer("10.0.0.5:7001"));
    config::load();  // survives a load
    EXPECT_EQ(config::GAME_TEST_SERVERS()[1]["socket"], "10.0.0.5:7001");
    // Without this the override would outlast the closing load of Fresh and reach later tests.
    config::clearTestServerOverride();
    config::load();
    EXPECT_EQ(config::vars().DEBUG_PORT, "7863");
}

}  // namespace
