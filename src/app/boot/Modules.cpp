/*
 * Binds the session to the concrete classes of its modules through three sets of defaults:
 * factories, the native module and load steps. Each factory returns an owning pointer typed as a
 * service interface, so the session depends on the interface alone. The lambdas capture nothing
 * and get the session as an argument when they run.
 */
#include "app/session/Session.h"

#include "app/world/MainRole.h"
#include "app/session/UserConfig.h"
#include "app/manager/FrameworkModule.h"
#include "app/scenes/UISceneGame.h"
#include "app/boot/GameEvent.h"
#include "app/boot/NativeModule.h"
#include "app/boot/NetClientModule.h"
#include "app/ui/KitLoader.h"
#include "native/net/EventRegistry.h"

// The modules of this build, which the session builds and loads in its fixed order.

Session::Factories Session::defaultFactories() {
    // Each module that exists in this build adds its factory here.
    Factories f;
    f.netClient = [](Session& s) -> std::unique_ptr<services::Network> {
        return std::make_unique<services::NetClientModule>(s);
    };
    f.userConfig = [](Session&) -> std::unique_ptr<services::Settings> {
        return std::make_unique<UserConfig>();
    };
    f.layerManager = [](Session& s) -> std::unique_ptr<services::PanelFramework> {
        return std::make_unique<FrameworkModule>(s);
    };
    f.mainRole = [](Session& s) -> std::unique_ptr<services::MainRole> {
        auto role = std::make_unique<MainRole>(s);
        // Loading auto-play needs the concrete MainRole, so it happens before the role is returned
        // as the interface type.
        role->loadAutoPlay(native::EventRegistry::instance());
        return role;
    };
    return f;
}

std::shared_ptr<services::Native> Session::defaultNative() {
    return std::make_shared<services::NativeModule>();
}

Session::Loads Session::defaultLoads() {
    Loads l;
    l.kit = [](Session&) { kit::loadKit(); };
    l.gameEvent = [](Session& s) { services::loadGameEvent(s); };
    l.gameScene = [](Session& s) { UISceneGame::load(s, native::EventRegistry::instance()); };
    l.rebindScene = [](Session&) {
        // There may be no game scene at this point; then there is nothing to rebind.
        if (UISceneGame* scene = UISceneGame::current()) scene->rebind();
    };
    return l;
}
