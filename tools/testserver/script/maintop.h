#pragma once

#include "testserver/script/ScriptRouter.h"

namespace testserver::script {

// Chat lines of other players for a client that has entered the game view: a world line with an
// emoticon and an item, and a private line.
void greetInChat(const Request& r);

}  // namespace testserver::script
