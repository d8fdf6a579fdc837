#pragma once

class Session;

namespace services {

// The plain native event handlers: binds the callbacks that the start-up needs, native event 4
// ("on_message": a server message to the network client) and 3 ("on_socket_error"), and sets the
// frame rate to 43; between them the game world's table (world::loadNativeHandlers). The two
// callbacks hold that session weakly and reach its network client of the moment.
void loadGameEvent(Session& session);

}  // namespace services
