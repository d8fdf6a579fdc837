#include "app/net/NetClient.h"

// Handlers of the session core itself.
void registerNetArea_session(NetClientCore& core) {
    NetClient& net = static_cast<NetClient&>(core);
    // A notify the client reads and ignores: int, text, int.
    net.setHandler(NetProtocol::cNotifyUnusedInfo, [](NetClient&, native::ByteArray& msg) { msg.getValues("izi"); });
}
