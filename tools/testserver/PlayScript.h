#pragma once

namespace testserver {

class GameServer;

// The behaviour of the server for local play: the answers each message area teaches it, the play
// world (built once) and the sign-in road with any ticket accepted. Areas add their handlers here
// as they are built; requests nobody answers are logged by name.
void installPlayScript(GameServer& server);

}  // namespace testserver

#include <memory>

namespace testserver {

class WebStandIn;

// Local play with the web stand-in: the play script, the play world (roles enter its start map)
// and sign-in by the tickets the stand-in issued (no other ticket is accepted). The server keeps
// world and sign-in alive; what it returns shares them.
std::shared_ptr<void> installPlay(GameServer& server, WebStandIn& web);

struct PlayWorld;
// The play world behind what installPlay returned (tests look into it).
PlayWorld& playWorldOf(const std::shared_ptr<void>& play);

}  // namespace testserver
