#pragma once

#include <memory>

#include "testserver/SocialState.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"

namespace testserver {

// The demo players of the play world talk: each with a line says it on the world channel to the
// roles around now and then, and answers a whisper sent to him. A request for a demo player's
// summary (cReqInfoPlayer) is answered with the summary and his worn items; other names get no
// answer.
void installPlayerTalk(GameServer& server, World& world, const LiveWorldData& data, social::Talk& talk);

}  // namespace testserver
