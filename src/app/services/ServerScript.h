#pragma once

#include <string>

// The server-script requests (`cReqPushLuaTable`) the managers send. Reached at call time: the
// provider in the live session (services::Provided), else the live network client.
namespace services {

class ServerScript {
public:
    virtual ~ServerScript() = default;
    // One request to the script entry with its JSON text.
    virtual void pushLuaTable(const std::string& entry, const std::string& json) = 0;
};

// Null when neither a provider nor a network client is live.
ServerScript* serverScript();

}  // namespace services
