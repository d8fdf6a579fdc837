/*
 * Hands notices to the network client and item tips to the current tips manager, and logs the text
 * when the receiver is absent.
 */
#include "app/services/Tips.h"

#include "app/manager/TipsManager.h"
#include "app/net/NetClient.h"
#include "app/services/Provided.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/session/Live.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

namespace services {

void Tips::notice(const std::string& msg, int level, int flags) {
    if (NetClient* net = util::live::netClient()) net->alert(level, flags, msg);
    else platform::log("notice without a network client: {}", msg);
}

void Tips::showItemTips(const std::string& item) {
    TipsManager* t = TipsManager::current();
    if (!t) {
        platform::log("item tips: no tips manager for {}", item);
        return;
    }
    // An id that parses as an integer is sent as a JSON number, other text as a JSON string:
    // "1024" becomes 1024.
    if (auto id = platform::textInt<int64_t>(item))
        t->showTips(platform::Json(*id));
    else
        t->showTips(platform::Json(item));
}

// The live instance is looked up again on each call; the static one serves while there is none.
Tips& tips() {
    static Tips session;
    if (Tips* t = live<Tips>()) return *t;
    return session;
}

}  // namespace services
