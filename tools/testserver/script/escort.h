#pragma once

#include <cstdint>
#include <map>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver {
class World;
}

// The answers of the escort, the camp battlefield, the sand-city and royal-city wars, the entry
// dialogs and the god temple board; the envoy's links open each screen with sample data.
namespace testserver::script {

inline constexpr const char* kEscortEntry = "newgui.PanelYabiao.onPanelData";
inline constexpr const char* kWarDemoEntry = "npc.zhanchang.onPanelData";
// The look of an escort cart of grade g (1 to 4) in the world.
inline constexpr int cartLook(int grade) { return 7000 + grade; }

// What the escort keeps of one connection.
struct EscortLedger {
    int status = 0, level = 1, done = 0, total = 3, own = 2, need = 1;
    uint32_t cart = 0;  // the cart in the world while an escort is under way
};
EscortLedger& escortLedger(Router& router, int session);
platform::Json escortMain(const EscortLedger& l);
// The sample open data of a screen the envoy opens (null for one without).
platform::Json warSample(const std::string& panel);

// Starting an escort puts a cart of the drawn grade beside the role; a claim takes it away.
void installEscort(Router& router, World& world);

}  // namespace testserver::script
