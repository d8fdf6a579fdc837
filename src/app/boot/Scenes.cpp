/*
 * Holds the registry of scene factories and offers ways to enter a scene by name. Entering goes
 * through the application object, which looks the name up in this same registry, so
 * registerStartupScenes has to run first; MyApp's constructor calls it.
 */
#include "app/services/Scenes.h"

#include <array>

#include "app/boot/MyApp.h"
#include "app/scenes/SceneBase.h"
#include "app/services/Provided.h"
#include "platform/Log.h"

namespace services {

SceneRegistry& scenes() {
    static SceneRegistry registry;
    return registry;
}

std::shared_ptr<SceneView> enterScene(const std::string& scene, const std::function<void(SceneView&)>& prepare) {
    if (MyApp* app = MyApp::instance()) return app->enterScene(scene, prepare);
    platform::log("scenes: no application object to enter {}", scene);
    return nullptr;
}

namespace {
struct AppSceneSwitch final : SceneSwitch {
    // The qualified name is needed: a plain enterScene would find this member and call itself
    // without end.
    void enterScene(const std::string& scene) override { services::enterScene(scene); }
};
}  // namespace

SceneSwitch& sceneSwitch() {
    static AppSceneSwitch app;
    if (SceneSwitch* s = live<SceneSwitch>()) return *s;
    return app;
}

namespace {
// The least a start-up scene needs until its module exists: a named, empty view, and the
// relogin switch of role selection.
class PendingSelectRoleView final : public SceneView, public SelectRoleView {
public:
    PendingSelectRoleView() : SceneView("SceneSelectRole") {}
    void setRelogin(bool relogin) override { relogin_ = relogin; }

private:
    bool relogin_ = false;
};
}  // namespace

void registerStartupScenes() {
    scenes::registerAll();
    static constexpr std::array<const char*, 8> names{
        "SceneUpdate", "SceneStart", "SceneLogin", "SceneSelectServer",
        "SceneSelectRole", "SceneCreateRole", "SceneLoading", "SceneWaiting"};
    for (const char* name : names) {
        // The scenes added by registerAll keep their factories; a placeholder fills only a name
        // that is still free.
        if (scenes().has(name)) continue;
        // Compared as a string_view because == on two char pointers would compare addresses, not
        // text.
        if (std::string_view(name) == "SceneSelectRole") {
            scenes().add(name, [](Session&, const std::string&) {
                return std::make_shared<PendingSelectRoleView>();
            });
        } else {
            scenes().add(name, [](Session&, const std::string& n) {
                return std::make_shared<SceneView>(n);
            });
        }
    }
}

}  // namespace services
