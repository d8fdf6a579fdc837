#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/SessionRecords.h"

// The items of each connection as the server keeps them, and the answers to the item requests
// that move them: drop (cReqDestroyItem), take off or out of a store (cReqUndressItem), split
// (cReqSplitItem) and move (cReqItemPositionExchange). Every change is answered with one
// cNotifyItemChange per position; a request that does not match the kept items gets a notice and
// changes nothing.
namespace testserver::bag {

class Bags {
public:
    // Puts the items into the connection's bag and tells the client.
    void give(Session& session, const std::vector<state::Item>& items);
    // Puts one item of that type and count at the first free bag position and tells the client;
    // false when the bag is full.
    bool gain(Session& session, int32_t type, int32_t number);
    // The first free bag position: the 80 open ones and the slots bought after them.
    std::optional<int32_t> freeBagSlot(const Session& s) const;
    // The item kept at a position of a connection, or null.
    const state::Item* itemAt(const Session& session, int32_t pos) const;
    // The items kept for a connection by position, for answers that change them and tell the
    // client themselves.
    std::map<int32_t, state::Item>& itemsOf(int session) { return bags_[session]; }

    void drop(Session& s, int32_t pos, int32_t type, int32_t number);
    void undress(Session& s, int32_t pos);
    // Uses a bag item (cReqBagUseItem): a piece of equipment is worn on its place (what was worn
    // there comes to the bag position), anything else loses `number` (at least one, at most all).
    void use(Session& s, int32_t pos, int32_t type, int32_t number);
    void split(Session& s, int32_t pos, int32_t type, int32_t number);
    void exchange(Session& s, int32_t from, int32_t to);
    // Packs the bag (flag 0) or the warehouse (flag 1) from its first position, by type id.
    void sort(Session& s, int32_t flag);
    // Told after what a connection's role wears changed (put on, taken off, moved, given).
    std::function<void(Session&)> onWornChange;
    // Asked before an item that is not equipment is used: true when its own use took it (a
    // choice gift offers its choices) and nothing is used up.
    std::function<bool(Session&, const state::Item&)> onUse;

private:
    using Items = std::map<int32_t, state::Item>;
    Items& of(const Session& s) { return bags_[s.number()]; }
    void put(Session& s, state::Item it, int32_t pos);
    void empty(Session& s, int32_t pos);
    void wornChanged(Session& s) {
        if (onWornChange) onWornChange(s);
    }

    SessionRecords<Items> bags_;
};

// The worn place of a piece of equipment (-2 x its type class), or none for other items.
std::optional<int32_t> wornPosition(int32_t type);

// The play world's starting bag: an item of every kind the tips actions need (pieces to wear and
// compare, one worn, stacks to split and use in batches, a synthesis material, a warehouse item).
std::vector<state::Item> demoBag();
// Answers the item requests of the server with fresh bags.
std::shared_ptr<Bags> install(GameServer& server);
// The bags installed on the server, or null.
std::shared_ptr<Bags> of(const GameServer& server);

}  // namespace testserver::bag
