#pragma once

#include "testserver/script/ScriptRouter.h"

namespace testserver::script {

// Pushes the demo red-dot state to the client of the request: its persistent numbers as
// "redData" and its one-time numbers as "oneTimeRed" (after the client has entered the game).
void syncRedDots(const Request& r);

}  // namespace testserver::script
