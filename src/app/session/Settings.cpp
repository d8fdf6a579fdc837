#include "app/services/Settings.h"

#include "app/session/Session.h"

namespace services {

int settingInt(std::string_view key) {
    Settings* store = live<Settings>();
    if (!store) {
        Session* s = Session::current();
        store = s ? s->userConfig() : nullptr;
    }
    auto v = store ? store->getConf(key) : std::nullopt;
    return v ? platform::jsonInt<int>(*v).value_or(0) : 0;
}

}  // namespace services
