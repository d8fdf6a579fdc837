#include "app/net/NetClientCore.h"
#include "app/net/state/TradeState.h"
#include "app/util/Json.h"
#include "platform/Crypto.h"
#include "platform/Log.h"

// The trade record of one login, kept per role in the key-value store.
void NetClientCore::storeTradeRecord(std::optional<std::string> name) {
    auto& trade = stateOf<TradeState>(*this);
    if (!name && hooks.mainRoleExists && hooks.mainRoleExists() && hooks.currentRole) name = hooks.currentRole().second;
    if (name && !name->empty()) {
        platform::Json list = platform::Json::array();
        for (const auto& entry : trade.mTradeLocalRecord) list.push_back(entry);
        if (hooks.storeAndFlush)
            hooks.storeAndFlush("tradeRecord" + *name, platform::base64Encode(util::encode(list)));
        else
            platform::log("net: no store for the trade record of {}", *name);
    }
    trade.mThisTradeItems.clear();
    trade.mDesTradeItems.clear();
}
