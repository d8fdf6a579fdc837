#include "app/ui/ItemSource.h"

#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/util/Live.h"
#include "app/util/Text.h"

ItemSource& itemSource() {
    static ItemSource s;
    return s;
}

namespace kit {

std::string numberText(double v) {
    if (std::isnan(v) || std::isinf(v)) return "0";
    std::string s = fmt::format("{:.14g}", v);
    if (s == "-0") s = "0";
    return s;
}

const NetItem* netItem(int pos, bool other) {
    auto& s = itemSource();
    if (other) {
        if (s.otherItem) return s.otherItem(pos);
    } else if (s.netItem) {
        return s.netItem(pos);
    }
    NetClient* net = util::live::netClient();
    if (!net) return nullptr;
    if (!other) return net->getNetItem(pos);
    auto it = net->mOthersItems.find(pos);
    return it == net->mOthersItems.end() ? nullptr : &it->second;
}

bool isNumeric(const std::string& text) { return util::isShortInteger(text); }

const ItemDef* itemDefById(int typeId) {
    if (itemSource().itemDefById) return itemSource().itemDefById(typeId);
    NetClient* net = util::live::netClient();
    return net ? net->getItemDefByID(typeId) : nullptr;
}

const ItemDef* itemDefByName(const std::string& name) {
    if (name.empty()) return nullptr;
    if (itemSource().itemDefByName) return itemSource().itemDefByName(name);
    NetClient* net = util::live::netClient();
    return net ? net->getItemDefByName(name) : nullptr;
}

const ItemDef* itemDef(const std::string& idOrName) {
    if (util::isShortInteger(idOrName)) return itemDefById(std::stoi(idOrName));
    return itemDefByName(idOrName);
}

EventBus* bus() {
    if (itemSource().bus) return itemSource().bus();
    return util::live::netClient();
}

int64_t ownAttr(int attrId) {
    if (itemSource().ownAttr) return itemSource().ownAttr(attrId);
    if (auto* a = util::live::mainAvatar()) return static_cast<int64_t>(a->numAttr(attrId));
    return 0;
}

}  // namespace kit
