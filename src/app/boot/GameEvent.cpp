#include "app/boot/GameEvent.h"

#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/world/NativeHandlers.h"
#include "native/net/EventRegistry.h"
#include "platform/Log.h"

namespace services {

void loadGameEvent() {
    auto& events = native::EventRegistry::instance();
    events.bindEvent(3, "on_socket_error");
    events.bindEvent(4, "on_message");
    events.defineCallback("on_message", [](native::NativeArgs args) {
        native::ByteArray* msg = native::argByteArray(args, 1);
        Session* s = Session::current();
        NetClient* net = s ? s->netClient() : nullptr;
        if (!msg || !net) return;
        net->ParseMsg(*msg);
    });
    events.defineCallback("on_socket_error", [](native::NativeArgs args) {
        const int64_t code = native::argInt(args, 0);
        platform::log("on_socket_error {}", code);
        Session* s = Session::current();
        if (NetClient* net = s ? s->netClient() : nullptr) {
            net->onSocketError(static_cast<int>(code));
            net->DispatchEvent(Notify::EVENT_SOCKET_ERROR, platform::Json{{"code", code}});
        }
    });
    world::loadNativeHandlers(events);
    config::set_fps(43);
}

}  // namespace services
