#pragma once

#include <cstdint>

class NetClient;
class PlatformManager;
namespace services {
class Avatar;
class MainRole;
class Native;
class Network;
class PanelFramework;
class Settings;
}

// The live session's modules, for code that runs outside any owner (native callbacks, the
// services' free accessors, helpers whose hooks nobody installed): they then read the real module
// when it is loaded. Null when there is no session or the module is not loaded. Defined with the
// session (Session.cpp), the one place that asks for the live session.
namespace util::live {

NetClient* netClient();
services::Network* network();
services::Avatar* mainAvatar();
services::MainRole* mainRole();
services::PanelFramework* panels();
services::Settings* settings();
services::Native* native();
// Phones only.
PlatformManager* platformManager();
bool phone();

// Which session and which of its full reloads is live ({0, 0} without a session): the key of
// an instance made once per load of the client.
struct Load {
    uint64_t session = 0;
    int reload = 0;
    bool operator==(const Load&) const = default;
};
Load load();

}  // namespace util::live
