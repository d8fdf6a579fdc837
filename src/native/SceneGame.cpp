/*
 * Runs the map scene: each frame it updates the actor views, shifts the map layer to follow the
 * own figure, shows the ground under the visible part and raises a callback. onEnter lends the map
 * layer to the ghost manager and starts the frame timer; onExit undoes both.
 */
#include "native/SceneGame.h"

#include <algorithm>

#include "engine/Director.h"
#include "native/GameDefs.h"
#include "native/ghost/GhostManager.h"
#include "native/map/MapGround.h"
#include "native/net/EventRegistry.h"

namespace native {

SceneGame::SceneGame(CCGhostManager& ghosts, EventRegistry& events) : ghosts_(ghosts), events_(events) {
    mapLayer_ = engine::Node::create();
    addChild(mapLayer_, 0, "map_dest");
    ground_ = MapGround::create();
    mapLayer_->addChild(ground_, kGroundZ, "map_ground");
}

std::shared_ptr<SceneGame> SceneGame::create() {
    return std::make_shared<SceneGame>(CCGhostManager::getInstance(), EventRegistry::instance());
}

void SceneGame::onEnter() {
    engine::Scene::onEnter();
    ghosts_.setMapLayer(mapLayer_.get());
    updateCamera();
    timer_ = schedule([this](double dt) { frame(dt); }, 0);
    events_.raise(Callback::SCENE_GAME_ENTER, {static_cast<engine::Node*>(this)});
}

void SceneGame::onExit() {
    events_.raise(Callback::SCENE_GAME_EXIT, {static_cast<engine::Node*>(this)});
    if (timer_) unschedule(timer_);
    timer_ = 0;
    // Another scene may have set its own layer by now; that one is left in place.
    if (ghosts_.mapLayer() == mapLayer_.get()) ghosts_.setMapLayer(nullptr);
    engine::Scene::onExit();
}

void SceneGame::frame(double dt) {
    ghosts_.update(dt);
    // After the views, so the camera uses the figure's position of this frame.
    updateCamera();
    events_.raise(Callback::SCENE_GAME_UPDATE, {dt});
}

void SceneGame::updateCamera() {
    PixesMainAvatar* me = ghosts_.getMainAvatar();
    engine::Size view = engine::director().getVisibleSize();
    if (!me) {
        showGround(view);
        return;
    }
    engine::Vec2 p = me->getPosition();
    float x = view.width / 2 - p.x, y = view.height / 2 - p.y;
    if (const LogicMap* map = ghosts_.map()) {
        // Keep the map's edges at or beyond the screen's; a map smaller than the screen is centred.
        float minX = view.width - map->pixelWidth(), minY = view.height - map->pixelHeight();
        // Screen 800, map 2000: minX is -1200 and x stays within -1200 to 0. With a map of 600,
        // minX is 200 and x becomes 100.
        x = minX >= 0 ? minX / 2 : std::clamp(x, minX, 0.f);
        y = minY >= 0 ? minY / 2 : std::clamp(y, minY, 0.f);
    }
    mapLayer_->setPosition(x, y);
    showGround(view);
}

void SceneGame::showGround(engine::Size view) {
    engine::Vec2 at = mapLayer_->getPosition();
    // A layer at (-300, -50) shows the map from pixel (300, 50) on.
    ground_->show(ghosts_.map(), engine::Rect(-at.x, -at.y, view.width, view.height));
}

}  // namespace native
