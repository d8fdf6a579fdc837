#pragma once

namespace testserver {

class GameServer;

// The behaviour of the server for local play: the answers each message area teaches it. Areas add
// their handlers here as they are built; requests nobody answers are logged by name.
void installPlayScript(GameServer& server);

}  // namespace testserver
