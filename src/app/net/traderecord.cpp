/*
 * Saves the local trade entries as encoded JSON under a key ending in the role's name, then
 * empties both trade item maps.
 */
#include "app/session/Session.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/TradeState.h"
#include "app/util/Json.h"
#include "platform/Crypto.h"
#include "platform/Log.h"

// The trade record of one login, kept per role in the key-value store.
void NetClientCore::storeTradeRecord(std::optional<std::string> name) {
    auto& trade = stateOf<TradeState>(*this);
    Session* s = session();
    // A name passed in wins; the session's name serves only while the main role exists.
    if (!name && mainRoleExists() && s) name = s->gameVars().seedName;
    if (name && !name->empty()) {
        platform::Json list = platform::Json::array();
        for (const auto& entry : trade.mTradeLocalRecord) list.push_back(entry);
        if (!storeAndFlush("tradeRecord" + *name, platform::base64Encode(util::encode(list))))
            platform::log("net: no store for the trade record of {}", *name);
    }
    // Runs even without a name or after a failed save.
    trade.mThisTradeItems.clear();
    trade.mDesTradeItems.clear();
}
