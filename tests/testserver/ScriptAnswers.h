#pragma once

// A server-script request answered by a router without a server: the notices and pushes it sent.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/net/NetProtocol.h"
#include "testserver/script/ScriptRouter.h"

namespace scriptanswers {

struct Answered {
    std::vector<std::string> notices;
    std::vector<std::pair<std::string, platform::Json>> pushes;  // (type, data)
    // The data of the first push of that type (null when none).
    platform::Json of(const std::string& type) const {
        for (const auto& [t, d] : pushes)
            if (t == type) return d;
        return nullptr;
    }
};

inline Answered ask(testserver::script::Router& router, int session, const char* entry, const platform::Json& data) {
    Answered a;
    testserver::script::Request r = testserver::script::Request::of(session, entry, data.dump());
    r.reply = [&a](const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        const auto id = b.readUShort();
        if (id == NetProtocol::cNotifyAlert) {
            b.readInt();
            b.readInt();
            a.notices.push_back(b.readString());
        } else if (id == NetProtocol::cNotifyPushLuaTable) {
            const std::string type = b.readString();
            a.pushes.emplace_back(type, platform::decodeJson(b.readString()).value_or(platform::Json()));
        }
    };
    EXPECT_TRUE(router.route(std::move(r))) << entry << " " << data.dump();
    return a;
}

// A router with every script area, answering one connection.
class ScriptAreas : public ::testing::Test {
protected:
    void SetUp() override { testserver::script::addScriptAreas(router); }
    Answered ask(const char* entry, const platform::Json& data) { return scriptanswers::ask(router, kSession, entry, data); }

    static constexpr int kSession = 43;
    testserver::script::Router router;
};

}  // namespace scriptanswers
