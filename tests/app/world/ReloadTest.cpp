// Rebuilding one module of a production session while the game scene runs: the module and its
// dependants are rebuilt, the scene takes the new framework and bus, and nothing old is reached.
#include "WorldFixture.h"

#include <algorithm>

#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/net/Notify.h"
#include "app/services/Scenes.h"
#include "engine/Scene.h"

namespace {

TEST(SessionModules, ADependantIsRebuiltWithWhatItNeeds) {
    using Set = std::vector<std::string_view>;
    const std::vector<std::pair<std::string_view, Set>> cases{
        {"NetClient", {"NetClient", "LayerManager"}},
        {"UserConfig", {"UserConfig"}},
        {"LayerManager", {"LayerManager"}},
        {"MainRole", {"MainRole"}},
        {"Panel_bag", {}},
        {"", {}},
    };
    for (const auto& [name, set] : cases) EXPECT_EQ(Session::rebuildSet(name), set) << name;
    // Every need names a module of the table that is built before it.
    const auto& rows = Session::moduleTable();
    for (size_t i = 0; i < rows.size(); ++i)
        for (std::string_view need : rows[i].needs) {
            auto it = std::find_if(rows.begin(), rows.begin() + long(i), [&](const auto& r) { return r.name == need; });
            EXPECT_NE(it, rows.begin() + long(i)) << rows[i].name << " needs " << need;
        }
}

struct ReloadTest : worldtest::Fixture {
    engine::Node* game = nullptr;  // the game scene node that holds the UI root

    void enter() {
        const services::SceneFactory* f = services::scenes().find("MainScene");
        ASSERT_TRUE(f);
        auto view = (*f)(*session, "MainScene");
        auto scene = engine::Scene::create();
        scene->addChild(view);
        engine::director().runWithScene(scene);
        ASSERT_TRUE(session->mainIsInGame);
        ASSERT_TRUE(world::liveLayers() && world::liveLayers()->root());
        game = world::liveLayers()->root()->getParent();
        ASSERT_TRUE(game);
    }
    size_t uiRoots() const {
        const auto& kids = game->getChildren();
        return size_t(std::count_if(kids.begin(), kids.end(), [](const auto& n) { return n->getName() == "UI_LAYER"; }));
    }
};

TEST_F(ReloadTest, EachModuleThenAFrameAndAPanelOpen) {
    enter();
    step(0.1);
    for (const char* name : {"NetClient", "UserConfig", "LayerManager", "MainRole"}) {
        SCOPED_TRACE(name);
        const NetClient* oldNet = session->netClient();
        const services::PanelFramework* oldPanels = session->layerManager();
        ASSERT_TRUE(session->reload(name));
        const bool netRebuilt = std::string_view(name) == "NetClient";
        EXPECT_EQ(session->netClient() != oldNet, netRebuilt);
        EXPECT_EQ(session->layerManager() != oldPanels, netRebuilt || std::string_view(name) == "LayerManager");
        step(1.0 / 60);  // the retired instances go

        LayerManager* lm = world::liveLayers();
        ASSERT_TRUE(lm && lm->started());
        EXPECT_EQ(lm->root()->getParent(), game);
        EXPECT_EQ(uiRoots(), 1u);
        EXPECT_GT(net().listenerCount(Notify::EVENT_KEYBOARD_PASSED), 0u) << "the scene listens on the live bus";
        // An open through the live bus reaches the live framework.
        net().DispatchEvent(Notify::EVENT_OPEN_PANEL, platform::Json{{"str", "Panel_set"}});
        step(0.5);
        EXPECT_TRUE(lm->isPanelOpened("Panel_set"));
        lm->close("Panel_set", true);
        step(1.0);
        EXPECT_FALSE(lm->isPanelOpened("Panel_set"));
        ASSERT_TRUE(UserConfig::current());
        EXPECT_TRUE(MainRole::current());
    }
}

TEST_F(ReloadTest, AnOpenPanelLeavesWithItsFramework) {
    enter();
    LayerManager* before = world::liveLayers();
    ASSERT_TRUE(before && before->open("Panel_set"));
    step(0.5);
    ASSERT_TRUE(session->reload("NetClient"));
    step(1.0 / 60);
    LayerManager* lm = world::liveLayers();
    ASSERT_TRUE(lm && lm->started());
    EXPECT_FALSE(lm->isPanelOpened("Panel_set"));
    EXPECT_EQ(uiRoots(), 1u);
    ASSERT_TRUE(lm->open("Panel_set"));
    step(0.5);
    EXPECT_TRUE(lm->isPanelOpened("Panel_set"));
}

TEST_F(ReloadTest, TheLoginManagerTakesUpARebuiltNetworkClient) {
    auto login = LoginManager::create(net());
    std::vector<int> errors;
    // An unknown server only reports; it leaves the error callback in place.
    login->selectServer(platform::Json("none"), [&](std::optional<int> code, const std::string&) {
        errors.push_back(code.value_or(0));
    });
    ASSERT_EQ(errors, std::vector<int>{-3});
    errors.clear();
    ASSERT_TRUE(session->reload("NetClient"));
    step(1.0 / 60);  // the old client is freed
    login->setIpAndPort("127.0.0.1", "7001");
    const size_t before = socket->attempts.size();
    login->doConnect();
    ASSERT_EQ(socket->attempts.size(), before + 1) << "the live client connects";
    EXPECT_EQ(socket->attempts.back().port, 7001);
    socket->finish(socket->attempts.size() - 1, false);
    EXPECT_EQ(errors, std::vector<int>{-1}) << "the rebuilt client's failure reaches the manager";
    // Destroyed, it neither subscribes again nor hears the client.
    login->destroy();
    login->setIpAndPort("127.0.0.1", "7001");
    login->doConnect();
    socket->finish(socket->attempts.size() - 1, false);
    EXPECT_EQ(errors, std::vector<int>{-1});
}

}  // namespace
