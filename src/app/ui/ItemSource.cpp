/*
 * Answers the widget kit's questions about items, definitions and own attributes. The kit
 * functions pass each lookup to the one installed ItemSource, and the default source asks the live
 * session at the moment of the call. Without a session the answers are null or 0, so callers must
 * expect both.
 */
#include "app/ui/ItemSource.h"

#include <cmath>

#include <fmt/format.h>

#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/session/Live.h"
#include "app/util/Text.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"

namespace {
// Created with a default source on first use, so itemSource() has something to return before any
// install.
std::shared_ptr<ItemSource>& slot() {
    static std::shared_ptr<ItemSource> source = std::make_shared<ItemSource>();
    return source;
}
}  // namespace

ItemSource& itemSource() { return *slot(); }

void setItemSource(std::shared_ptr<ItemSource> source) {
    // Replacing the source may destroy the old one, so a reference from itemSource() should not be
    // kept across this call.
    slot() = source ? std::move(source) : std::make_shared<ItemSource>();
}

const NetItem* ItemSource::netItem(int pos) {
    NetClient* net = util::live::netClient();
    return net ? net->getNetItem(pos) : nullptr;
}

const NetItem* ItemSource::otherItem(int pos) {
    NetClient* net = util::live::netClient();
    if (!net) return nullptr;
    // Uses find, so asking for an unknown position adds no entry to the map.
    auto it = net->state().mOthersItems.find(pos);
    return it == net->state().mOthersItems.end() ? nullptr : &it->second;
}

const ItemDef* ItemSource::itemDefById(int typeId) {
    NetClient* net = util::live::netClient();
    return net ? net->getItemDefByID(typeId) : nullptr;
}

const ItemDef* ItemSource::itemDefByName(const std::string& name) {
    NetClient* net = util::live::netClient();
    return net ? net->getItemDefByName(name) : nullptr;
}

EventBus* ItemSource::bus() { return util::live::netClient(); }

int64_t ItemSource::ownAttr(int attrId) {
    if (auto* a = util::live::mainAvatar()) return platform::checkedInt<int64_t>(a->numAttr(attrId));
    return 0;
}

namespace kit {

std::string numberText(double v) {
    if (std::isnan(v) || std::isinf(v)) return "0";
    // 12.0 gives "12", and 0.1 + 0.2 gives "0.3" because the digits past the fourteenth are
    // rounded away.
    std::string s = fmt::format("{:.14g}", v);
    // Negative zero would otherwise show its sign.
    if (s == "-0") s = "0";
    return s;
}

bool isNumeric(const std::string& text) { return util::isShortInteger(text); }

const NetItem* netItem(int pos, bool other) { return other ? itemSource().otherItem(pos) : itemSource().netItem(pos); }

const ItemDef* itemDefById(int typeId) { return itemSource().itemDefById(typeId); }

const ItemDef* itemDefByName(const std::string& name) { return name.empty() ? nullptr : itemSource().itemDefByName(name); }

const ItemDef* itemDef(const std::string& idOrName) {
    // "1001" is looked up as a type id, so a name made of digits alone does not reach the lookup
    // by name.
    if (auto id = platform::textInt<int>(idOrName)) return itemDefById(*id);
    return itemDefByName(idOrName);
}

EventBus* bus() { return itemSource().bus(); }

int64_t ownAttr(int attrId) { return itemSource().ownAttr(attrId); }

}  // namespace kit
