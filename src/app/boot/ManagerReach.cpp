// The session's services as the panel framework's managers reach them at call time.
#include <map>

#include "app/game/ItemRules.h"
#include "app/net/NetClient.h"
#include "app/services/Bag.h"
#include "app/services/FunctionGate.h"
#include "app/services/GameWorld.h"
#include "app/services/Notices.h"
#include "app/services/PanelFramework.h"
#include "app/services/Provided.h"
#include "app/services/ServerScript.h"
#include "app/session/Live.h"
#include "platform/Log.h"

namespace services {

namespace {
// The adapter holds no client and looks it up on each call, so one static instance keeps working
// when the client is replaced. Without a client the push is dropped.
struct LiveClientScript final : ServerScript {
    void pushLuaTable(const std::string& entry, const std::string& json) override {
        if (NetClient* net = util::live::netClient()) net->PushLuaTable(entry, json);
    }
};

struct LiveClientBag final : Bag {
    int itemPos(const platform::Json& item) override {
        NetClient* net = util::live::netClient();
        return net ? net->getItemPosByType(item) : -1;
    }
    std::vector<const NetItem*> bagItems() override {
        std::vector<const NetItem*> out;
        NetClient* net = util::live::netClient();
        if (!net) return out;
        // Bag positions run from 0 up to, but not including, 80 plus the added slots: with 10
        // added the last one is 89. Entries at negative or higher positions are left out, and the
        // map's order makes the list ascend by position.
        const int end = 80 + net->state().mBagSlotAdd;
        for (auto it = net->state().mItems.lower_bound(0); it != net->state().mItems.end() && it->first < end; ++it)
            out.push_back(&it->second);
        return out;
    }
    const ItemDef* itemDef(int typeId, bool ask) override {
        NetClient* net = util::live::netClient();
        if (!net) return nullptr;
        if (ask) return net->getItemDefByID(platform::Json(typeId));
        // Without ask, only the definitions already held in mItemDesp count, and an absent one
        // gives null.
        auto it = net->state().mItemDesp.find(typeId);
        return it == net->state().mItemDesp.end() ? nullptr : &it->second;
    }
    void useItem(int pos, int typeId) override {
        NetClient* net = util::live::netClient();
        if (!net) return;
        // Type 0 means the caller does not know the type, so it is read from the item at that
        // position. If no item is there, the request goes out with type 0.
        if (typeId == 0)
            if (const NetItem* it = net->getNetItem(pos)) typeId = it->mTypeID;
        net->BagUseItem(pos, typeId, 1);
    }
    // Keeps, for each body place, the best bag item that beats what is worn, then offers the one
    // for the lowest place number. With candidates for places 2 and 5, the item for place 2 is
    // offered.
    std::optional<Offer> betterEquip() override {
        std::map<int, const NetItem*> best;
        for (const NetItem* item : bagItems()) {
            if (!game::IsEquipment(item->mTypeID) || !game::isBetterThanBody(item)) continue;
            auto place = game::getEquipPos(item->mTypeID);
            if (!place) continue;
            // Only a comparison result of 1 replaces the item kept so far, so on a tie the one
            // earlier in the bag stays.
            auto b = best.find(*place);
            if (b == best.end())
                best[*place] = item;
            else if (game::compareItem(item, b->second) == 1)
                b->second = item;
        }
        if (best.empty()) return std::nullopt;
        const NetItem* pick = best.begin()->second;
        return Offer{pick->position, pick->mTypeID};
    }
};

struct LiveClientNotices final : Notices {
    void notice(const std::string& text) override {
        if (NetClient* net = util::live::netClient()) net->alert(1, 0, text);
    }
};
}  // namespace

// A provided script wins. The static adapter is handed out only while a network client exists, so
// null tells the caller that there is no server to push to; bag and notices follow the same rule.
ServerScript* serverScript() {
    static LiveClientScript client;
    if (ServerScript* p = live<ServerScript>()) return p;
    return util::live::netClient() ? &client : nullptr;
}

Bag* bag() {
    static LiveClientBag client;
    if (Bag* p = live<Bag>()) return p;
    return util::live::netClient() ? &client : nullptr;
}

Notices* notices() {
    static LiveClientNotices client;
    if (Notices* p = live<Notices>()) return p;
    return util::live::netClient() ? &client : nullptr;
}

void showNotice(const std::string& text) {
    // With neither a provided service nor a client, the text goes to the log instead of being
    // lost.
    if (Notices* n = notices())
        n->notice(text);
    else
        platform::log("notice: {}", text);
}

FunctionGate* functionGate() {
    if (FunctionGate* g = live<FunctionGate>()) return g;
    // There is no adapter here: the gate belongs to the panel framework, so the result is null
    // when none is provided and no framework is live.
    PanelFramework* fw = util::live::panels();
    return fw ? fw->functionGate() : nullptr;
}

MainRole* mainRole() {
    if (MainRole* r = live<MainRole>()) return r;
    return util::live::mainRole();
}

}  // namespace services
