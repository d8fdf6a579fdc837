#pragma once

#include <string>

// The game server requests that links, prompts and screens send through the network client.
namespace services {

class Requests {
public:
    virtual ~Requests() = default;
    // cReqPushLuaTable: a server-script entry with its JSON text.
    virtual void pushLuaTable(const std::string& entry, const std::string& jsonText) = 0;
    // The server-script call of a "click_" link.
    virtual void serverScript(const std::string& param) = 0;
    // A teleport by its id.
    virtual void directFly(int flyId) = 0;
    // An application to a guild.
    virtual void joinGuild(const std::string& guildName, int flag) = 0;
};

// The provider in the live session (services::Provided), else the session's network client;
// null while neither is there.
Requests* requests();

}  // namespace services
