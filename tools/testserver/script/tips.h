#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

// The answers of the item actions and the item-source and get-stronger screens, and the screens
// the server opens for local play once a client has entered the game view.
namespace testserver::script {

// Screens pushed with "openPanel" and their demo event after "afterEnterGame" (local play: the
// test server's --open option).
std::vector<std::string>& demoPanelsToOpen();
// The demo open event of a screen the server opens; an empty object for others.
platform::Json demoPanelEvent(const std::string& panel);
// Pushes the screens of demoPanelsToOpen to the client of the request.
void openDemoPanels(const Request& r);

// A choice gift used from the bag by a connection: the "openPanel" data of the server's choice
// list with its choices, the one chosen ("item.panel.onPanelData" "choiceGift" {`index`}) then
// taking the gift's place. Null for an item type that is no choice gift.
platform::Json offerChoice(Router& router, int session, int32_t type);

}  // namespace testserver::script
