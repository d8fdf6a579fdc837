/*
 * Passes action requests to the network client found at the time of each call, and drops them
 * silently when there is none. A provided Requests object takes precedence over this adapter.
 */
#include "app/services/Requests.h"

#include "app/net/NetClient.h"
#include "app/services/Provided.h"
#include "app/session/Live.h"

namespace services {

namespace {
// The requests of the live network client, reached at call time.
struct ClientRequests final : Requests {
    void pushLuaTable(const std::string& entry, const std::string& jsonText) override {
        if (NetClient* net = util::live::netClient()) net->PushLuaTable(entry, jsonText);
    }
    void serverScript(const std::string& param) override {
        if (NetClient* net = util::live::netClient()) net->ServerScript(param);
    }
    void directFly(int flyId) override {
        if (NetClient* net = util::live::netClient()) net->DirectFly(flyId);
    }
    void joinGuild(const std::string& guildName, int flag) override {
        if (NetClient* net = util::live::netClient()) net->JoinGuild(guildName, flag);
    }
};
}  // namespace

Requests* requests() {
    static ClientRequests client;
    if (Requests* r = live<Requests>()) return r;
    // Null means that no client exists now. A pointer obtained earlier stays valid after the
    // client is gone, since the adapter is static; its calls then do nothing.
    return util::live::netClient() ? &client : nullptr;
}

}  // namespace services
