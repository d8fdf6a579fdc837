#pragma once

#include "testserver/script/ScriptRouter.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"

namespace testserver {

class GameServer;

// The world's monster raid (LiveWorldData::raid; nothing when the world has none). A role's
// count-down starts when its game view is built (the tracker's activity task is sent with it);
// when it ends the pack comes (one pack for the whole world: a role whose count-down ends while it
// is there joins it), the role hears the alert and its tracker shows the task as come. When the
// last of the pack is down, each role that was told hears the cleared line and its count-down
// starts again. The world, the living world and the router must outlive the server's handlers.
void installRaid(GameServer& server, script::Router& router, World& world, LiveWorld& live);

}  // namespace testserver
