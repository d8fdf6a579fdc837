// The network client's sounds go through the panel framework's sound manager to the audio
// backend.
#include "FrameworkFixture.h"
#include "../net/FakeSocket.h"
#include "app/session/Session.h"
#include "app/core/Fakes.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetClient.h"
#include "engine/display/AssetPaths.h"
#include "testserver/GameState.h"

namespace fwtest {
namespace {

class NetClientSound : public FrameworkTest {};

TEST_F(NetClientSound, MoneyNoticePlaysTheMoneySound) {
    apptest::Journal j = std::make_shared<std::vector<std::string>>();
    Session::Options o = apptest::fakeOptions(j);
    o.factories.layerManager = [](Session& s) { return std::make_unique<FrameworkModule>(s); };
    Session session(std::move(o));
    session.requireAll();
    ASSERT_TRUE(dynamic_cast<FrameworkModule*>(session.layerManager()));

    // The sound manager finds its files through the engine's resolver: point it at the sounds.
    engine::setAssetResolver([this](std::string_view name) {
        auto p = soundDir / std::string(name);
        return std::filesystem::exists(p) ? p.string() : std::string();
    });
    struct Restore {
        ~Restore() { engine::setAssetResolver({}); }
    } restore;
    FakeSocket socket;
    NetClient net(socket);
    net.attachSession(session);  // reaches the session's framework
    audio->clear();
    native::ByteArray m(testserver::state::moneyChange(100, 0, 0, 0, -5, 0, 0, 0).bytes());
    net.ParseMsg(m);
    EXPECT_EQ(played("sound/shiqumoney.mp3"), 1);
}

}  // namespace
}  // namespace fwtest
