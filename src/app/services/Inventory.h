#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ItemDef;
struct NetItem;

namespace services {

// The own role's values that decide whether a piece can be worn.
struct OwnRoleTraits {
    int32_t level = 0;     // net_level
    int32_t zsLevel = 0;   // net_zslevel (rebirth level)
    int32_t job = 0;       // net_job
    int32_t gender = 0;    // net_gender
};

// The own items and item definitions as the item rules read them. Each operation reads the live
// session: the network client's caches and the main role's attributes. A test provides a subclass
// (services::Provided) that answers some of them itself.
class Inventory {
public:
    virtual ~Inventory() = default;
    // The cached definition of a type id, or null; a miss asks the server for it.
    virtual const ItemDef* itemDef(int32_t typeId);
    // The cached definition of an item by type id or name, or null; a miss asks the server.
    virtual const ItemDef* itemDefOf(const std::string& nameOrId);
    // The own item at a position, or null.
    virtual const NetItem* itemAt(int32_t position);
    // Bag slots bought beyond the first 80 (mBagSlotAdd).
    virtual int32_t bagSlotAdd();
    // The main role's values; nothing while no main role is reported.
    virtual std::optional<OwnRoleTraits> ownRole();
    // The marriage partner's name of the own role (net_love_name).
    virtual std::string ownLoveName();
};

// The provider in the live session, else the session's own.
Inventory& inventory();

}  // namespace services
