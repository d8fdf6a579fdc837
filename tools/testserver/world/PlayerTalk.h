#pragma once

#include <memory>

#include "testserver/SocialState.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"

namespace testserver {

// The demo players of the play world talk: each with lines says them in turn on the world
// channel to the roles around, about every chatMs (a quarter less or more), skipping a line that
// anyone said within the last minute, and answers a whisper sent to him. A request for a demo
// player's summary (cReqInfoPlayer) is answered with the summary and his worn items; other names
// get no answer.
void installPlayerTalk(GameServer& server, World& world, const LiveWorldData& data, social::Talk& talk);

}  // namespace testserver
