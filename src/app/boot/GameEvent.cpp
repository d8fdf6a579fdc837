/*
 * Connects native socket events to the session's network client. An event number is bound to a
 * name and the name to a callback, which looks the client up each time it fires, so a replaced
 * client is picked up without binding again.
 */
#include "app/boot/GameEvent.h"

#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/world/NativeHandlers.h"
#include "native/net/EventRegistry.h"
#include "platform/Log.h"

namespace services {

void loadGameEvent(Session& session) {
    auto& events = native::EventRegistry::instance();
    // A callback bound by name stays bound after its session: it then reaches nothing.
    auto client = [weak = session.handle()]() -> NetClient* {
        Session* s = weak.lock().get();
        return s ? s->netClient() : nullptr;
    };
    events.bindEvent(3, "on_socket_error");
    events.bindEvent(4, "on_message");
    events.defineCallback("on_message", [client](native::NativeArgs args) {
        // The message bytes are argument 1, while the error callback below reads its code from
        // argument 0.
        native::ByteArray* msg = native::argByteArray(args, 1);
        NetClient* net = client();
        if (!msg || !net) return;
        net->ParseMsg(*msg);
    });
    events.defineCallback("on_socket_error", [client](native::NativeArgs args) {
        const int64_t code = native::argInt(args, 0);
        platform::log("on_socket_error {}", code);
        if (NetClient* net = client()) {
            // The client handles the error first, then listeners of the event hear of it.
            net->onSocketError(static_cast<int>(code));
            net->DispatchEvent(Notify::EVENT_SOCKET_ERROR, platform::Json{{"code", code}});
        }
    });
    world::loadNativeHandlers(events);
    config::set_fps(43);
}

}  // namespace services
