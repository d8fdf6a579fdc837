/*
 * Answers questions about items and the player's own role from the live network client and the
 * main avatar. Both are looked up again on each call, so no pointer to them is kept between calls.
 * Without a client or avatar the answer is null, 0, an empty optional or an empty string.
 */
#include "app/services/Inventory.h"

#include "app/core/Const.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/services/Provided.h"
#include "app/session/Live.h"

namespace services {

const ItemDef* Inventory::itemDef(int32_t typeId) {
    NetClient* net = util::live::netClient();
    return net ? net->getItemDefByID(platform::Json(typeId)) : nullptr;
}

const ItemDef* Inventory::itemDefOf(const std::string& nameOrId) {
    NetClient* net = util::live::netClient();
    return net ? net->getItemDef(platform::Json(nameOrId)) : nullptr;
}

const NetItem* Inventory::itemAt(int32_t position) {
    NetClient* net = util::live::netClient();
    if (!net) return nullptr;
    // The lookup uses find, so asking for a vacant position adds nothing to the map. The pointer
    // returned leads into the client's own map and is good only as long as that entry stays there.
    auto it = net->state().mItems.find(position);
    return it == net->state().mItems.end() ? nullptr : &it->second;
}

int32_t Inventory::bagSlotAdd() {
    NetClient* net = util::live::netClient();
    return net ? net->state().mBagSlotAdd : 0;
}

std::optional<OwnRoleTraits> Inventory::ownRole() {
    Avatar* a = util::live::mainAvatar();
    if (!a) return std::nullopt;
    return OwnRoleTraits{static_cast<int32_t>(a->numAttr(Const::net_level)),
                         static_cast<int32_t>(a->numAttr(Const::net_zslevel)),
                         static_cast<int32_t>(a->numAttr(Const::net_job)),
                         static_cast<int32_t>(a->numAttr(Const::net_gender))};
}

std::string Inventory::ownLoveName() {
    Avatar* a = util::live::mainAvatar();
    return a ? a->textAttr(Const::net_love_name) : std::string();
}

Inventory& inventory() {
    static Inventory session;
    // A provided instance wins; the static one is the fallback.
    if (Inventory* i = live<Inventory>()) return *i;
    return session;
}

}  // namespace services
