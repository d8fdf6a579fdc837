#pragma once

// The live session's inventory with the test's own role (and, when given, definitions); every
// other answer reads the session. Provide it with session->provided().provide<services::Inventory>.
#include <map>
#include <optional>

#include "app/core/records/ItemDef.h"
#include "app/services/Inventory.h"

namespace screentest {

struct InventoryStand final : services::Inventory {
    std::optional<services::OwnRoleTraits> role;
    // Definitions by type id that answer instead of the network client's cache.
    const std::map<int32_t, ItemDef>* defs = nullptr;

    std::optional<services::OwnRoleTraits> ownRole() override { return role; }
    const ItemDef* itemDef(int32_t typeId) override {
        if (!defs) return services::Inventory::itemDef(typeId);
        auto it = defs->find(typeId);
        return it == defs->end() ? nullptr : &it->second;
    }
};

}  // namespace screentest
