#pragma once

class NetClient;
namespace services {
class Avatar;
class PanelFramework;
}

// The live session's modules, for helpers whose hooks nobody installed: they then read the real
// module when it is loaded. Null when there is no session or the module is not loaded.
namespace util::live {

NetClient* netClient();
services::Avatar* mainAvatar();
services::PanelFramework* panels();

}  // namespace util::live
