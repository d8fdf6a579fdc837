#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

class Session;

// Every seam between modules in one audit: the hook members of each table, the kit host, the
// actor views and the listeners of the notification events. A seam is wired when its member is
// set, when it falls back on the live session by design, or when a module listens to its event.
// What a module that is not built yet will wire stands in kUnbuilt with its owner; anything else
// left unwired fails a test that builds a production session.
namespace services {

struct SeamState {
    std::string name;  // "table.member", "kitHost.method", "event NAME", "service Interface"
    bool wired = false;
};

// The seams of the session as it is now (the game scene entered, for its tables and events).
std::vector<SeamState> auditSeams(Session& session);

struct UnbuiltSeam {
    std::string_view seam;
    std::string_view owner;  // the module or screen that will wire it
};

inline constexpr std::array kUnbuilt{
    // Phones and downloads.
    UnbuiltSeam{"service ChannelExit", "phone bridge: channel exit dialog"},
};

// The owner of an unbuilt seam, or null.
const UnbuiltSeam* unbuiltSeam(std::string_view seam);

}  // namespace services
