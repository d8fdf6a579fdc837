#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

class NetClient;

namespace services {

// What the application core asks of the network client: the session's life cycle, the event
// bus, and the few queries of the session state's look and task functions.
class Network {
public:
    virtual ~Network() = default;

    // The network client object itself (null for a stand-in).
    virtual NetClient* client() { return nullptr; }

    // Cancels the connect guard, stops the socket and resets the native game client.
    virtual void disconnect() = 0;
    // Drops every event listener and returns the client-side game state to its defaults.
    virtual void reset() = 0;
    // The ticket-update request (no fields).
    virtual void updateTicket() = 0;
    // Dispatches an event by name with its free fields.
    virtual void dispatch(std::string_view name, platform::Json fields) = 0;

    // Own fighting power from the character record.
    virtual int64_t fightPoint() const = 0;
    // The type id of the item at a position, when one is there.
    virtual std::optional<int> itemTypeAt(int position) const = 0;
    // The look of an item definition, when it is cached; a miss asks the server for it.
    struct ItemLook {
        int resourceId = 0;
        int needZsLevel = 0;
    };
    virtual std::optional<ItemLook> itemLook(int typeId) = 0;
    // The state value of a task the client knows.
    virtual std::optional<int> taskState(int taskId) const = 0;
};

}  // namespace services
