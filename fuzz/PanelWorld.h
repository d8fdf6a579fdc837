#pragma once

// The screens as the client runs them, without a server: the application object with its
// production session (network client, settings in memory, panel framework, main role) on a
// running scene under a stepped clock, with a role's state (items, values, skills, a task) given
// once. Sends go to `onSend`; messages given to deliver() reach the client at the next frame, the
// way the socket layer hands them over.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace engine::ui {
class Widget;
}

namespace fuzzpanel {

// The maps a visit may stand on (the flags' map bits pick one): the test server's start map, its
// field and its dungeon.
inline constexpr const char* kMaps[] = {"novice", "field", "fuben"};
// The own role's actor id.
inline constexpr uint32_t kOwnId = 7;

// The own role an input plays: its level, VIP level, job and gender, guild and title.
struct Role {
    int32_t level = 80, zsLevel = 2, vip = 0, job = 100, gender = 200;
    std::string guild;
    int32_t guildTitle = 0;
    bool operator==(const Role&) const = default;
    // From four input bytes: level and rebirths, VIP, job and gender, guild title (none, member,
    // deputy, leader) in the test server's first guild.
    static Role of(const std::array<uint8_t, 4>& bytes);
};

// One input of the panel target:
//   [2 bytes: screen number, big-endian][JSON]
//   then optionally \0 [flags] [4 role bytes] [1 byte: number of controls] [controls]
//   and any number of \0 [push]
// The JSON opens the screen and is pushed to it (flag bit 0 set: only opens it); flag bits 1 and 2
// pick the map the role stands on (kMaps, the number modulo their count). A push is
// "TYPE\x01TEXT" or "TEXT" (typed with the screen's module name), handed over as the server sends
// it, or a world push (kWorldPush first, then its kind):
//   'A' LEVEL \x01 FLAGS \x01 TEXT  the server's alert (cNotifyAlert; the numbers in decimal)
//   'R' MESSAGE  any message of the server (id first) with \0 written \x03\x01 and \x03 \x03\x02
//   'T' NUMBER   a finger's tap on the actor of the map the number picks (in decimal, modulo the
//                actors in their order of meeting)
// Controls run in order on the screen with its data, one byte each unless told: a tap on one
// of the screen's controls (kTapLast and below: the byte modulo their number), a finger's drag on
// the control the next byte picks (kDragFirst to kDragLast: the low three bits the direction in
// eighths of a turn, bit 3 a long drag), time passing (kWaitFirst to kWaitLast: half a second a
// step), the next push's text typed into the text field being edited (kTypeFirst to kTypeLast), the
// next push (kPushFirst to kPushLast), the screen opened again with its JSON if a tap closed it
// (kReopen).
struct Input {
    static constexpr uint8_t kTapLast = 0xCF, kDragFirst = 0xD0, kDragLast = 0xDF, kWaitFirst = 0xE0,
                             kWaitLast = 0xEB, kTypeFirst = 0xEC, kTypeLast = 0xEF, kPushFirst = 0xF0,
                             kPushLast = 0xFE, kReopen = 0xFF;
    static constexpr uint8_t kOpenOnly = 1, kMapShift = 1, kMapBits = 3;
    static constexpr char kWorldPush = '\x02', kAlert = 'A', kRaw = 'R', kTapActor = 'T';
    uint16_t screen = 0;
    std::string data;
    uint8_t flags = 0;
    std::optional<std::array<uint8_t, 4>> role;
    std::string controls;
    std::vector<std::string> pushes;

    // Nothing for fewer than two bytes.
    static std::optional<Input> parse(std::string_view bytes);
    std::string bytes() const;
    // The map index of the flags.
    size_t map() const;
    // World pushes: an alert, any message, a tap on an actor.
    static std::string alertPush(int lv, int flags, const std::string& text);
    static std::string rawPush(const std::vector<uint8_t>& message);
    static std::string tapActorPush(size_t actor);
};

class PanelWorld {
public:
    PanelWorld();
    ~PanelWorld();
    PanelWorld(const PanelWorld&) = delete;
    PanelWorld& operator=(const PanelWorld&) = delete;

    // The registered screens (res/config/panels.json), in the registry's order.
    const std::vector<std::string>& screens() const { return screens_; }

    // One visit, at the same time of the stepped clock whatever came before: the screen opened with
    // `openData` (an object), a few frames, the push of `pushData` typed with the screen's module
    // name, more frames, then the screen and anything it opened closed and their close steps run.
    // Answers the screen's module name ("" when it did not open).
    std::string visit(const std::string& screen, const platform::Json& openData, const platform::Json& pushData);
    // An input played as a visit: its screen (number modulo the registry's size), role, data,
    // controls and pushes. Answers the screen's module name.
    std::string play(const Input& input);

    // A visit in its parts. open() gives the role (when it changed) and opens the screen; the
    // controls act on what the visit opened until close().
    std::string open(const std::string& screen, const platform::Json& openData, const Role& role = {},
                     size_t map = 0);
    // The touchable controls of what the visit opened, in tree order: enabled, visible with their
    // ancestors and not empty.
    size_t controls() const;
    // The kind of control `i` ("Button", "ListView", "EditBox", ...).
    std::string kind(size_t i) const;
    // A finger's tap at the middle of control `i`, through the touch dispatcher, then its frames.
    void tap(size_t i);
    // Text typed into the text field being edited (none: nothing); whether there was one.
    bool type(const std::string& text);
    // A push of that type (the screen's module name when empty) and text, then its frames.
    void push(const std::string& type, const std::string& text);
    // A push as an input gives it: a world push or "TYPE\x01TEXT" or "TEXT".
    void pushText(const std::string& p);
    // The actors of the map the role stands on, in their order of meeting, and a tap on the one
    // `i` picks (modulo their number) at its place on the screen, through the touch dispatcher.
    const std::vector<uint32_t>& actors() const;
    void tapActor(size_t i);
    void wait(double seconds);
    // Whether the visit's screen is open; reopen() opens it again with the visit's data if not.
    bool screenOpen() const;
    void reopen();
    void close();

    // Frames of the stepped clock (at most `frame` seconds each).
    void step(double seconds, double frame = 1.0 / 60);
    // A message from the server (id first), handled at the next frame.
    void deliver(std::vector<uint8_t> message);
    // Every request the client sends (id first).
    std::function<void(const std::vector<uint8_t>&)> onSend;

private:
    void enterWorld();
    void closeScreens();
    void enterOnce();
    void enterMap(size_t map);
    bool inWorld() const;
    void giveRoleState();
    void giveRole(const Role& role);
    void giveGate(const Role& role);
    std::vector<engine::ui::Widget*> touchable() const;
    void tap(engine::ui::Widget* w);
    // A finger's drag from the middle of the control, `direction` eighths of a turn from the right
    // (counter-clockwise), over `length` points in four moves a frame apart.
    void drag(engine::ui::Widget* w, int direction, float length);
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::vector<std::string> screens_;
};

// A cNotifyPushLuaTable message of that type and data text.
std::vector<uint8_t> pushMessage(const std::string& type, const std::string& data);

}  // namespace fuzzpanel
