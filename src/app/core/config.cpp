/*
 * Keeps the process-wide settings in one State and hands some of them to the engine. load()
 * rebuilds the values from their defaults, puts the test server override back on top, then passes
 * on the frame rate and the label defaults. The override is stored beside the values, not in them,
 * which is how it outlives a reload. A font or outline default changed through vars() reaches the
 * engine only when setGlobalConfig() runs again.
 */
#include "app/core/config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "engine/Director.h"
#include "engine/display/Font.h"
#include "engine/display/Label.h"
#include "platform/Log.h"

namespace config {

namespace {
struct State {
    Values values;
    platform::Json global = platform::Json::object();
    // Matches the default CONFIG_FPS, so frameInterval() agrees with it even before the first
    // set_fps.
    double interval = 1.0 / 43;
    std::optional<std::pair<std::string, std::string>> serverOverride;
    std::function<void(double)> sink;
};
State& state() {
    static State s;
    return s;
}

void applyOverride() {
    auto& s = state();
    if (!s.serverOverride) return;
    s.values.DEBUG_IP = s.serverOverride->first;
    s.values.DEBUG_PORT = s.serverOverride->second;
}

platform::Json testEntry(int id, std::string_view name) {
    const Values& v = vars();
    platform::Json e;
    e["id"] = id;
    e["name"] = name;
    e["zoneName"] = nullptr;
    e["zoneNumber"] = nullptr;
    e["serial"] = 1;
    e["sequence"] = 1;
    // Only the socket carries the port; the three web addresses use the host alone.
    e["socket"] = v.DEBUG_IP + ":" + v.DEBUG_PORT;
    e["loginCallback"] = "http://" + v.DEBUG_IP + "/sjlogin.php";
    e["renameUrl"] = "http://" + v.DEBUG_IP + "/app/rename.php";
    e["giftUrl"] = "http://" + v.DEBUG_IP + "/app/actgift.php";
    e["status"] = 1;
    e["workload"] = 1;
    e["isNew"] = 1;
    e["isHot"] = 1;
    e["openDateTime"] = "2016-01-26 11:00:00";
    e["checkDate"] = 1;
    return e;
}
}  // namespace

Values& vars() { return state().values; }

void load() {
    auto& s = state();
    s.values = Values{};
    // An override that is already set wins over the environment, and an empty variable counts as
    // unset.
    if (const char* env = std::getenv("CLIENT_TEST_SERVER"); env && *env && !s.serverOverride)
        overrideTestServer(env);
    applyOverride();
    set_fps(43);
    setGlobalConfig();
}

int set_fps(double fps) {
    auto& s = state();
    // The cast drops the fraction after the clamp: 45.7 gives 45 and 100 gives 60. The interval is
    // derived from this whole number, so it agrees with CONFIG_FPS.
    int clamped = static_cast<int>(std::clamp(fps, 30.0, 60.0));
    s.values.CONFIG_FPS = clamped;
    s.interval = 1.0 / clamped;
    if (s.sink)
        s.sink(s.interval);
    else
        engine::director().setAnimationInterval(s.interval);
    return clamped;
}

double frameInterval() { return state().interval; }

// The sink is first called by the next set_fps. An empty function sends the intervals to the
// director again.
void setFrameIntervalSink(std::function<void(double)> sink) { state().sink = std::move(sink); }

void setGlobalConfig() {
    auto& s = state();
    s.global["DEFAULT_FONT_NAME"] = s.values.DEFAULT_FONT_NAME;
    s.global["DEFAULT_OUTLINE_COLOR"] = s.values.DEFAULT_OUTLINE_COLOR;
    s.global["DEFAULT_OUTLINE_OPACITY"] = s.values.DEFAULT_OUTLINE_OPACITY;
    // The engine applies them to the labels and button titles it creates.
    engine::Font::setDefaultFontName(s.values.DEFAULT_FONT_NAME);
    // The opacity is clamped first because the cast to eight bits would wrap: 300 would become 44
    // instead of 255.
    engine::Label::setDefaultOutline(
        engine::Color3B::fromRGB(static_cast<uint32_t>(s.values.DEFAULT_OUTLINE_COLOR)),
        static_cast<uint8_t>(std::clamp(s.values.DEFAULT_OUTLINE_OPACITY, 0, 255)));
}

const platform::Json& globalConfig() { return state().global; }

FitMode fitModeFor(double widthPx, double heightPx) {
    // One rule for the client: the engine's display set-up applies the same one.
    auto p = engine::fitPolicyFor(engine::Size(static_cast<float>(widthPx), static_cast<float>(heightPx)));
    return p == engine::ResolutionPolicy::FIXED_WIDTH ? FitMode::FIXED_WIDTH : FitMode::FIXED_HEIGHT;
}

const char* fitModeName(FitMode mode) {
    return mode == FitMode::FIXED_WIDTH ? "FIXED_WIDTH" : "FIXED_HEIGHT";
}

platform::Json GAME_TEST_SERVERS() {
    platform::Json list = platform::Json::array();
    list.push_back(testEntry(1, "本地"));
    list.push_back(testEntry(2, "测试服"));
    return list;
}

std::optional<std::string> hostPortError(std::string_view hostPort) {
    // The text is split at its last colon, and neither side may be empty.
    auto colon = hostPort.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= hostPort.size())
        return fmt::format("'{}' is not HOST:PORT", hostPort);
    std::string_view port = hostPort.substr(colon + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // The number must use up the whole port text, so "80x" fails; one too large for an int sets
    // ec, and "-1" parses but falls below 1.
    if (ec != std::errc() || end != port.data() + port.size() || n < 1 || n > 65535)
        return fmt::format("port '{}' is not a port number (1 to 65535)", port);
    return std::nullopt;
}

bool overrideTestServer(std::string_view hostPort) {
    if (auto why = hostPortError(hostPort)) {
        platform::log("config: test server {}, ignored", *why);
        return false;
    }
    auto colon = hostPort.rfind(':');
    std::string_view host = hostPort.substr(0, colon), port = hostPort.substr(colon + 1);
    state().serverOverride = {std::string(host), std::string(port)};
    applyOverride();
    return true;
}

// DEBUG_IP and DEBUG_PORT keep their present values until load() runs, which also reads
// CLIENT_TEST_SERVER again.
void clearTestServerOverride() { state().serverOverride.reset(); }

}  // namespace config
