/*
 * A provided store comes before the session's own. No store, no value for the key, or a value that
 * gives no int all read as 0.
 */
#include "app/services/Settings.h"

#include "app/services/Provided.h"
#include "app/session/Live.h"

namespace services {

int settingInt(std::string_view key) {
    Settings* store = live<Settings>();
    if (!store) store = util::live::settings();
    auto v = store ? store->getConf(key) : std::nullopt;
    return v ? platform::jsonInt<int>(*v).value_or(0) : 0;
}

}  // namespace services
