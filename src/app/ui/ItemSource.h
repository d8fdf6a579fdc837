#pragma once

#include <functional>
#include <string>

#include "app/net/records/ItemDef.h"
#include "app/net/records/NetItem.h"

class EventBus;

// Where the widget kit reads items and item definitions. A member left empty asks the live
// session's network client (whose definition lookups ask the server on a miss); tests and tools
// install their own.
struct ItemSource {
    std::function<const NetItem*(int pos)> netItem;
    std::function<const NetItem*(int pos)> otherItem;
    std::function<const ItemDef*(int typeId)> itemDefById;
    std::function<const ItemDef*(const std::string& name)> itemDefByName;
    // The event bus the cells subscribe on.
    std::function<EventBus*()> bus;
    // The own role's attribute (net_job, net_level, net_zslevel, net_gender, net_guild_title).
    std::function<int64_t(int attrId)> ownAttr;
};

ItemSource& itemSource();

namespace kit {
const NetItem* netItem(int pos, bool other = false);
const ItemDef* itemDefById(int typeId);
const ItemDef* itemDefByName(const std::string& name);
// By type id when the text is numeric, else by name.
const ItemDef* itemDef(const std::string& idOrName);
EventBus* bus();
int64_t ownAttr(int attrId);
bool isNumeric(const std::string& text);
// A number in its shortest decimal form (up to 14 significant digits, whole numbers bare).
std::string numberText(double v);
}  // namespace kit
