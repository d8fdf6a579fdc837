#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Node.h"

class Session;

namespace services {

// The view of a scene: the root node that a scene module builds, placed in a scene of the same
// name by enterScene.
class SceneView : public engine::Node {
public:
    explicit SceneView(std::string sceneName) { setName(std::move(sceneName)); }
    std::string getDescription() const override { return "SceneView " + getName(); }
};

// The role-selection view as the exits use it.
class SelectRoleView {
public:
    virtual ~SelectRoleView() = default;
    // In relogin mode the scene connects, authenticates with the kept ticket and lists roles.
    virtual void setRelogin(bool relogin) = 0;
};

// Given the session of the application object that enters the scene.
using SceneFactory = std::function<std::shared_ptr<SceneView>(Session& session, const std::string& name)>;

// Scene modules by name. Each start-up scene registers its factory under its name; a later
// registration replaces an earlier one.
class SceneRegistry {
public:
    void add(std::string name, SceneFactory factory) { factories_[std::move(name)] = std::move(factory); }
    bool has(std::string_view name) const { return factories_.find(std::string(name)) != factories_.end(); }
    const SceneFactory* find(std::string_view name) const {
        auto it = factories_.find(std::string(name));
        return it == factories_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, SceneFactory> factories_;
};

// The registry of the client.
SceneRegistry& scenes();

// The switch to a scene by its module name.
class SceneSwitch {
public:
    virtual ~SceneSwitch() = default;
    virtual void enterScene(const std::string& scene) = 0;
};

// A provider first (services::Provided), else the application object's (a console line when
// there is none).
SceneSwitch& sceneSwitch();

// The application object's enterScene: the view built, or null (with a console line naming the
// scene) when there is no application object.
std::shared_ptr<SceneView> enterScene(const std::string& scene,
                                      const std::function<void(SceneView&)>& prepare = {});

// Registers the start-up scenes that no module has registered yet: views that show nothing and
// wait for their module (update, notice, login, server and role choice, role creation, loading,
// waiting).
void registerStartupScenes();

}  // namespace services
