#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

// The configuration: loaded once per process, before anything else of the client. Its values
// are read by the display set-up, the start-up flow and the network client.
namespace config {

enum class FitMode { FIXED_HEIGHT, FIXED_WIDTH };

struct Values {
    // 1 on the desktop build, 0 on phones once start-up is done; only 2 and above add output.
    int DEBUG = 1;
    // Address and port of the desktop build's test game servers (the local test server).
    std::string DEBUG_IP = "127.0.0.1";
    std::string DEBUG_PORT = "7863";
    bool DEBUG_FPS = false;
    bool DEBUG_MEM = false;
    // Test-channel number; above 0 is a test channel. The phone bridge replaces it.
    int IS_DEBUG_PLATFORM = 0;

    int CONFIG_SCREEN_WIDTH = 1334;
    int CONFIG_SCREEN_HEIGHT = 750;
    std::string CONFIG_SCREEN_AUTOSCALE = "FIXED_HEIGHT";

    std::string DEFAULT_FONT_NAME = "DFYuan.ttf";
    int DEFAULT_OUTLINE_COLOR = 0x000000;
    int DEFAULT_OUTLINE_OPACITY = 150;

    // Operator web services (deployment settings; only their paths are fixed).
    std::string CONFIG_CENTER_URL = "https://127.0.0.1/Api.php/Api/";
    // The desktop build's test centre server (the sub-package list): the play command's stand-in.
    std::string CONFIG_DESK_CENTER_URL = "http://127.0.0.1:7865";
    std::string CONFIG_APPLE_PAY_URL = "http://127.0.0.1/dist/apple/payment";
    std::string CONFIG_TEST_IP = "localhost";
    std::string CONFIG_TEST_PORT = "7882";
    std::string CONFIG_TEST_URL = "http://localhost/sjlogin.php?sign=";

    bool PLATFORM_BANSHU = false;
    // Build flags read by the network client; the configuration leaves them off.
    bool PLATFORM_TEST = false;
    bool PLATFORM_APPLE_QWRN = false;

    // The current frame-rate target; only set_fps changes it.
    int CONFIG_FPS = 43;
};

// The process-wide configuration.
Values& vars();

// Sets every value to its default, then set_fps(43) and setGlobalConfig(). The test server
// override (below) survives a load.
void load();

// Clamps to 30..60, stores CONFIG_FPS and sets the engine's frame interval to 1 / CONFIG_FPS.
int set_fps(double fps);
// The frame interval handed to the engine by the last set_fps, in seconds.
double frameInterval();

// Hands DEFAULT_FONT_NAME, DEFAULT_OUTLINE_COLOR and DEFAULT_OUTLINE_OPACITY to the director's
// global configuration under those keys.
void setGlobalConfig();
// What setGlobalConfig handed over, by key.
const platform::Json& globalConfig();

// The fit rule: a screen whose width / height is at most 1.34 fits the width.
FitMode fitModeFor(double widthPx, double heightPx);
const char* fitModeName(FitMode mode);

// The two desktop test server entries (ServerEntry records), both at DEBUG_IP:DEBUG_PORT.
platform::Json GAME_TEST_SERVERS();

// Points the desktop test servers at another game server, "HOST:PORT" (the --server flag, or
// the CLIENT_TEST_SERVER environment variable read by load()). False, with a console line, for
// a text that is not HOST:PORT with a port of 1..65535.
bool overrideTestServer(std::string_view hostPort);
// Why a text is not HOST:PORT with a port from 1 to 65535; nothing when it is.
std::optional<std::string> hostPortError(std::string_view hostPort);
// Drops the override; the next load() uses the defaults again.
void clearTestServerOverride();

// Where set_fps hands the frame interval (the engine director by default; tests may watch it).
void setFrameIntervalSink(std::function<void(double)> sink);

}  // namespace config
