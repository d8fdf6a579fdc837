#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/world/SettingsReach.h"
#include "app/session/UserConfig.h"
#include "app/util/Json.h"
#include "engine/Director.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"

namespace {

std::optional<platform::Json> storedRecord(const std::string& key) {
    auto& store = platform::userDefault();
    if (!store.contains(key)) return std::nullopt;
    auto text = platform::base64Decode(store.getString(key));
    if (!text) return std::nullopt;
    return util::decode(*text);
}

// The role's settings are saved under the role's name when the exit starts: once the connection
// is gone the store's key falls back to the device record, and the role's values must not land
// there.
TEST(ExitSettings, RoleSettingsSavedUnderTheRoleBeforeTheDisconnect) {
    auto j = std::make_shared<std::vector<std::string>>();
    bool roleInWorld = true;
    // The world reports the role until the disconnect.
    struct Reach : world::WorldSettingsReach {
        bool& inWorld;
        explicit Reach(bool& w) : inWorld(w) {}
        std::optional<std::string> mainRoleName() override {
            if (inWorld) return std::string("战神");
            return std::nullopt;
        }
    } reach(roleInWorld);
    platform::userDefault().remove("战神");
    platform::userDefault().remove("usrconf");

    Session::Options o = apptest::fakeOptions(j);
    o.factories.userConfig = [](Session&) -> std::unique_ptr<services::Settings> {
        return std::make_unique<UserConfig>();
    };
    o.factories.netClient = [&](Session&) {
        auto net = std::make_unique<apptest::FakeNetwork>(j);
        net->onDisconnect = [&] { roleInWorld = false; };  // the world forgets the main role
        return net;
    };
    MyApp::Options ao;
    ao.session = std::move(o);
    apptest::recordScenes(j);
    {
        MyApp app(std::move(ao));
        auto token = app.session().provided().provide<services::SettingsReach>(&reach);
        app.session().requireAll();
        auto* store = UserConfig::current();
        ASSERT_NE(store, nullptr);
        store->setConf("AutoDrugHp", 45);  // changed on the settings screen, not saved yet
        game::ExitToRelogin();
        // The fresh store of the reload reads the device record and saves it as it is.
        if (auto* fresh = UserConfig::current()) fresh->save();
    }
    auto role = storedRecord("战神");
    ASSERT_TRUE(role.has_value());
    EXPECT_EQ((*role)["AutoDrugHp"], 45);
    auto device = storedRecord("usrconf");
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ((*device)["AutoDrugHp"], 60);  // the default, not the role's 45
    engine::director().reset();
    services::registerStartupScenes();
}

}  // namespace
