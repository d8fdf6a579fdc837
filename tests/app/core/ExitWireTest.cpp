#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "engine/Director.h"
#include "platform/Files.h"
#include "testserver/GameServer.h"

namespace {

// Leaving for role selection against the test server: the ticket update reaches the server
// before the connection closes, and the client comes back with a fresh network client.
TEST(ExitWire, ReSelectSendsTheTicketUpdateThenCloses) {
    testserver::GameServer server;
    platform::FileUtils files;
    files.setWritablePath(apptest::scratchDir("wire") + "files/");
    MyApp::Options o;
    o.files = &files;
    MyApp app(std::move(o));
    app.session().requireAll();
    server.setPump([] { engine::director().step(1.0 / 60); });

    NetClient* first = app.session().netClient();
    ASSERT_NE(first, nullptr);
    first->connect("127.0.0.1", server.port());
    ASSERT_TRUE(server.waitForSession());
    ASSERT_TRUE(server.pumpUntil([&] { return first->connected(); }));

    game::ExitToReSelect();
    auto request = server.expect(NetProtocol::cReqUpdateTicket);
    EXPECT_TRUE(request.has_value()) << server.error();
    EXPECT_TRUE(server.waitForClose());
    EXPECT_NE(app.session().netClient(), nullptr);
    EXPECT_EQ(app.currentSceneName(), "SceneSelectRole");
    engine::director().reset();
}

}  // namespace
