#include "app/net/NetClient.h"

// Handlers of the session core itself.
void registerNetArea_session(NetClient& net) {
    // A notify the client reads and ignores: int, text, int.
    net.setHandler(NetProtocol::cNotifyUnusedInfo, [](NetClient&, native::ByteArray& msg) { msg.getValues("izi"); });
}
