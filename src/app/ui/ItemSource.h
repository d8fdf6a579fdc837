#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"

class EventBus;

// Where the widget kit reads items and item definitions. Each function of the default source
// asks the live session's network client (whose definition lookups ask the server on a miss) or
// main avatar; tests and tools install a source of their own that overrides what they need.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    virtual const NetItem* netItem(int pos);
    // An item of the player whose equipment is being looked at.
    virtual const NetItem* otherItem(int pos);
    virtual const ItemDef* itemDefById(int typeId);
    virtual const ItemDef* itemDefByName(const std::string& name);
    // The event bus the cells subscribe on.
    virtual EventBus* bus();
    // The own role's attribute (net_job, net_level, net_zslevel, net_gender, net_guild_title).
    virtual int64_t ownAttr(int attrId);
};

// The installed source, else the default one.
ItemSource& itemSource();
// Installs a source; null puts the default back.
void setItemSource(std::shared_ptr<ItemSource> source);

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
