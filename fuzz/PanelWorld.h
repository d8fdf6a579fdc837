#pragma once

// The screens as the client runs them, without a server: the application object with its
// production session (network client, settings in memory, panel framework, main role) on a
// running scene under a stepped clock, with a role's state (items, values, skills, a task) given
// once. Sends go to `onSend`; messages given to deliver() reach the client at the next frame, the
// way the socket layer hands them over.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace fuzzpanel {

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

    // Frames of the stepped clock (at most `frame` seconds each).
    void step(double seconds, double frame = 1.0 / 60);
    // A message from the server (id first), handled at the next frame.
    void deliver(std::vector<uint8_t> message);
    // Every request the client sends (id first).
    std::function<void(const std::vector<uint8_t>&)> onSend;

private:
    void giveRoleState();
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::vector<std::string> screens_;
};

// A cNotifyPushLuaTable message of that type and data text.
std::vector<uint8_t> pushMessage(const std::string& type, const std::string& data);

}  // namespace fuzzpanel
