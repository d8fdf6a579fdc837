/*
 * Listens on the event bus for panel data addressed to "BufferManager" and either caches it by
 * name or applies it to the globals. A push with a text bufferName is cached, even if it also
 * carries a cmd.
 */
#include "app/manager/BufferManager.h"

#include "app/core/GlobalDef.h"
#include "platform/Log.h"

BufferManager::BufferManager(EventBus* bus) : bus_(bus) { init(); }
BufferManager::~BufferManager() { dispose(); }

// Disposing first keeps a repeated init() from leaving two listeners, and it also empties the
// cache. Without a bus, setData() and getData() still work.
void BufferManager::init() {
    dispose();
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener("EVENT_PUSH_PANEL_DATA", [this](Event& e) {
        if (e.data.value("type", std::string()) != "BufferManager") return;
        const auto& d = e.data.contains("data") ? e.data["data"] : platform::Json();
        if (!d.is_object()) return;
        if (d.contains("bufferName") && d["bufferName"].is_string()) {
            setData(d["bufferName"].get<std::string>(), d.value("data", platform::Json()));
        } else if (d.value("cmd", std::string()) == "globaldef") {
            applyGlobalDef(d.value("gdata", platform::Json()));
        }
    });
}

void BufferManager::dispose() {
    listeners_.reset();
    data_.clear();
}

void BufferManager::setData(const std::string& bufferName, platform::Json data) { data_[bufferName] = std::move(data); }

std::optional<platform::Json> BufferManager::getData(const std::string& bufferName) const {
    auto it = data_.find(bufferName);
    if (it == data_.end()) return std::nullopt;
    return it->second;
}

// Numbers, texts and booleans (as 1 or 0) are applied; null, lists and objects are skipped.
void BufferManager::applyGlobalDef(const platform::Json& gdata) {
    if (!gdata.is_object()) return;
    static const char* serverOnly[] = {"G_GUILD_DESTROY_LV", "G_SKIP_GUIDE",   "G_AUTO_FLY_SHOSE",
                                       "G_TASK_CD",          "G_SERVER_DAYS", "G_ZHIZUN_ZHIZUN"};
    for (auto& [name, v] : gdata.items()) {
        Globals::Value value;
        if (v.is_number())
            value = v.get<double>();
        else if (v.is_string())
            value = v.get<std::string>();
        else if (v.is_boolean())
            value = v.get<bool>() ? 1.0 : 0.0;
        else
            continue;
        if (G().setKnown(name, value)) continue;
        // Names setKnown() refuses pass only if listed above or made of the prefix (11 characters)
        // and digits: "G_USE_FULL_12" passes, "G_USE_FULL_" and "G_USE_FULL_1a" do not.
        bool known = name.rfind("G_USE_FULL_", 0) == 0 && name.size() > 11 &&
                     name.find_first_not_of("0123456789", 11) == std::string::npos;
        for (auto* s : serverOnly) known = known || name == s;
        if (known) G().set(name, value);
    }
}
