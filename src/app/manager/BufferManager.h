#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/EventBus.h"
#include "platform/Json.h"

// The small data cache: data by cache name, and the server's "globaldef" settings push.
class BufferManager {
public:
    explicit BufferManager(EventBus* bus);
    ~BufferManager();
    void init();
    void dispose();

    void setData(const std::string& bufferName, platform::Json data);
    std::optional<platform::Json> getData(const std::string& bufferName) const;
    // Applies a "globaldef" settings record: known settings only.
    static void applyGlobalDef(const platform::Json& gdata);

private:
    EventBus* bus_;
    std::unique_ptr<ListenerGroup> listeners_;
    std::map<std::string, platform::Json> data_;
};
