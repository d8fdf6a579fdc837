/*
 * Small helpers for the client clock, packed colours, text clean-up and the eight map directions.
 * The direction lookups share one path: getAngle turns two points into degrees, sectorOf rounds
 * these to one of eight sectors, and a table for each coordinate system gives the direction code.
 * mainTaskPaused asks a live MainTask first and otherwise takes the constant answer given here.
 */
#include <cmath>
#include <numbers>

#include "app/core/Const.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/services/MainTask.h"
#include "native/net/SocketManager.h"

namespace game {

// The native socket layer's clock, which is the client clock.
int64_t getTime() { return native::SocketManager::getSystemTime(); }

int64_t getSkipTime() {
    const auto& v = vars();
    if (!v.initTime) return 0;
    return getTime() - *v.initTime;
}

engine::Color3B getColor(uint32_t color) {
    // The mask drops the top byte, so 0xFF102030 and 0x102030 give the same colour.
    return engine::Color3B::fromRGB(color & 0xFFFFFF);
}

engine::Color4B getColor4(uint32_t color) { return engine::Color4B(getColor(color), 255); }

std::pair<std::string, int> clearHtmlText(std::string_view text) {
    // First every "<...>" (no ">" inside), scanning left to right, then every stray bracket.
    std::string untagged;
    untagged.reserve(text.size());
    int tags = 0;
    size_t i = 0;
    while (i < text.size()) {
        // A "<" with no later ">" is copied like text; the second pass drops it uncounted.
        // "a<b>c<" gives "ac" and 1.
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                ++tags;
                i = close + 1;
                continue;
            }
        }
        untagged += text[i++];
    }
    std::string out;
    out.reserve(untagged.size());
    for (char c : untagged)
        if (c != '<' && c != '>') out += c;
    return {std::move(out), tags};
}

std::string clearNumStr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c < '0' || c > '9') out += c;
    return out;
}

std::optional<double> getAngle(engine::Vec2 from, engine::Vec2 to) {
    double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    if (dx == 0 && dy == 0) return std::nullopt;
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (a < 0) a += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360.0, outside the half-open range,
    // so it becomes 0.
    if (a >= 360.0) a -= 360.0;
    return a;
}

namespace {
// The 45-degree sector of an angle, 0 being the one around the positive x axis.
int sectorOf(double a) { return static_cast<int>(std::floor((a + 22.5) / 45.0)) % 8; }
}  // namespace

int getLogicDirection(engine::Vec2 from, engine::Vec2 to) {
    static constexpr int bySector[8] = {Const::DIR_RIGHT, Const::DIR_DOWN_RIGHT, Const::DIR_DOWN,
                                        Const::DIR_DOWN_LEFT, Const::DIR_LEFT, Const::DIR_UP_LEFT,
                                        Const::DIR_UP, Const::DIR_UP_RIGHT};
    // 350 degrees gives floor(372.5 / 45) = 8, and 8 % 8 = 0, so DIR_RIGHT.
    auto a = getAngle(from, to);
    return a ? bySector[sectorOf(*a)] : Const::DIR_UP;
}

// With y up, 90 degrees points up, so the table is mirrored; equal points give DIR_DOWN here.
int getPixesDirection(engine::Vec2 from, engine::Vec2 to) {
    static constexpr int bySector[8] = {Const::DIR_RIGHT, Const::DIR_UP_RIGHT, Const::DIR_UP,
                                        Const::DIR_UP_LEFT, Const::DIR_LEFT, Const::DIR_DOWN_LEFT,
                                        Const::DIR_DOWN, Const::DIR_DOWN_RIGHT};
    auto a = getAngle(from, to);
    return a ? bySector[sectorOf(*a)] : Const::DIR_DOWN;
}

std::pair<int, int> getDirectionPoint(int dir, int n, int x, int y) {
    // Must come before the lookup, because dir indexes DIR_STEP.
    if (dir < 0 || dir >= static_cast<int>(Const::DIR_STEP.size())) return {x, y};
    auto [sx, sy] = Const::DIR_STEP[static_cast<size_t>(dir)];
    return {x + n * sx, y + n * sy};
}

bool checkMainTaskPaused() { return false; }
void printSDKSubmitInfo(int) {}
bool isBanShu() { return config::vars().PLATFORM_BANSHU; }
void ShowExit() {}

}  // namespace game

namespace services {

// A provider first (services::Provided), else checkMainTaskPaused of `game`.
bool mainTaskPaused() {
    if (MainTask* t = live<MainTask>()) return t->paused();
    return game::checkMainTaskPaused();
}

}  // namespace services
