#pragma once

#include <optional>
#include <vector>

#include "platform/Json.h"

struct ItemDef;
struct NetItem;

// The own bag and the item definitions as the panel framework's managers read and use them.
// Reached at call time: the provider in the live session (services::Provided), else the live
// network client's bag.
namespace services {

class Bag {
public:
    virtual ~Bag() = default;
    // The position of a bag item of this type id or name; below 0: none.
    virtual int itemPos(const platform::Json& item) = 0;
    // The items of the bag cells (positions 0 to 80 plus the extra slots), by position.
    virtual std::vector<const NetItem*> bagItems() = 0;
    // The definition of a type when it is held, else null; `ask` asks the server for a missing one.
    virtual const ItemDef* itemDef(int typeId, bool ask) = 0;
    // Uses one of the item at a position (type 0: the type the bag holds there).
    virtual void useItem(int pos, int typeId) = 0;
    // The bag piece to offer for wearing: one candidate per worn place, the best bag piece rated
    // above what is worn there; the candidate of the first such place, or nothing.
    struct Offer {
        int pos = 0;
        int typeId = 0;
    };
    virtual std::optional<Offer> betterEquip() = 0;
};

// Null when neither a provider nor a network client is live.
Bag* bag();

}  // namespace services
