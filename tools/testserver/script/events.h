#pragma once

#include <string>

#include "testserver/script/ScriptRouter.h"

// The answers of the event pages (hand-ins, exchanges, the tree, boss kills, the stones, the tower
// entry, the information pages) and of the event NPCs' dialogs, whose answers are in events.cpp.
namespace testserver::script {

// The hub rows of the event pages.
platform::Json eventRows();
// Pushes the "onOpen" answer of an event page that talks to the hub's script; false for a page
// of another area.
bool pushEventPage(Router& router, const Request& r, const std::string& page);
// The opening data the event NPCs give their dialogs; null for another screen.
platform::Json eventDialogEvent(const std::string& panel);

}  // namespace testserver::script
