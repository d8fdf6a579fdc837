/*
 * Pins the message table of NetProtocol from two sides. A handful of ids and names are checked
 * against literal values, then one pass over NetProtocol::all checks each entry for uniqueness,
 * for lookup in both directions and for the low hex digit its name calls for. The same pass
 * tallies the entries by kind, so an added or removed message fails the totals until they are
 * updated too.
 */
#include "app/net/NetProtocol.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(NetProtocol, FixedIdsAndNames) {
    EXPECT_EQ(NetProtocol::cReqAuthenticate, 0x7000);
    EXPECT_EQ(NetProtocol::cResAuthenticate, 0x7001);
    EXPECT_EQ(NetProtocol::cNotifyCharacterLoad, 0x7003);
    EXPECT_EQ(NetProtocol::cNotLoadShortcut, 0x71A2);
    EXPECT_EQ(NetProtocol::cReqChangeFriendGuild, 0x7230);
    EXPECT_EQ(NetProtocol::cResBaguseItem, NetProtocol::cReqBagUseItem + 1);
    EXPECT_EQ(NetProtocol::log(0x7000), "cReqAuthenticate");
    // An id with no entry yields an empty name, whereas an unknown name yields an empty optional.
    EXPECT_EQ(NetProtocol::log(0x7004), "");
    EXPECT_EQ(NetProtocol::idOf("cReqEnterGame"), 0x7140);
    EXPECT_FALSE(NetProtocol::idOf("cReqNothing").has_value());
}

TEST(NetProtocol, EveryIdIsDistinctAndFollowsTheBlockScheme) {
    std::set<uint16_t> ids;
    std::set<std::string> names;
    std::size_t requests = 0, responses = 0, notifies = 0;
    for (const auto& e : NetProtocol::all) {
        EXPECT_TRUE(ids.insert(e.id).second) << e.name;
        EXPECT_TRUE(names.insert(std::string(e.name)).second) << e.name;
        EXPECT_EQ(NetProtocol::log(e.id), e.name);
        EXPECT_EQ(NetProtocol::idOf(e.name), e.id);
        EXPECT_EQ(e.id & 0xF000, 0x7000) << e.name;
        const int slot = e.id & 0xF;
        const std::string n(e.name);
        // These two are matched before the prefixes because they do not fit them: 0x7003 ends in 3
        // rather than 2, and cNotLoadShortcut does not start with cNotify, so it would fail the
        // assertion in the last branch.
        if (n == "cNotifyCharacterLoad" || n == "cNotLoadShortcut") {
            EXPECT_EQ(slot, n == "cNotLoadShortcut" ? 2 : 3);
            ++notifies;
        } else if (n.starts_with("cReq") || n == "cCountDownFinish") {
            EXPECT_EQ(slot, 0) << n;
            ++requests;
        } else if (n.starts_with("cRes")) {
            EXPECT_EQ(slot, 1) << n;
            ++responses;
            // A response whose request exists sits right after it.
            if (auto req = NetProtocol::idOf("cReq" + n.substr(4))) {
                EXPECT_EQ(*req + 1, e.id) << n;
            }
        } else {
            ASSERT_TRUE(n.starts_with("cNotify")) << n;
            EXPECT_EQ(slot, 2) << n;
            ++notifies;
            // Dropping the seven letters of cNotify leaves the stem; a notify with no request of
            // that stem is held to its slot alone.
            if (auto req = NetProtocol::idOf("cReq" + n.substr(7))) {
                EXPECT_EQ(*req + 2, e.id) << n;
            }
        }
    }
    // 74 fixed messages, 64 further requests, 16 responses and 95 notifies.
    EXPECT_EQ(NetProtocol::all.size(), 74u + 64u + 16u + 95u);
    // The first terms, 36, 29 and 9, add up to the 74 fixed messages; cCountDownFinish counts as a
    // request.
    EXPECT_EQ(requests, 36u + 64u);
    EXPECT_EQ(responses, 29u + 16u);
    EXPECT_EQ(notifies, 9u + 95u);
}
