/*
 * Reads the director's visible size during construction, so set that up beforehand.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene::Scene() { setContentSize(director().getVisibleSize()); }

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }

}  // namespace engine
