#include "app/net/NetClientCore.h"

// Handlers of the session core itself.
void registerNetArea_session(NetClientCore& net) {
    // A notify the client reads and ignores: int, text, int.
    net.setHandler(NetProtocol::cNotifyUnusedInfo, [](NetClientCore&, native::ByteArray& msg) { msg.getValues("izi"); });
}
