#pragma once

// The settings panel opened in the middle of a fresh running scene, for the desktop tests.
#include <memory>

#include "app/panels/set/Panel_set.h"
#include "engine/Director.h"
#include "engine/Scene.h"

namespace desktoptest {

// Null when the panel does not build.
inline std::unique_ptr<Panel_set> openSettings(std::shared_ptr<engine::Scene>& scene) {
    scene = engine::Scene::create();
    auto panel = std::make_unique<Panel_set>();
    engine::NodePtr root = panel->init(PanelEvent{});
    if (!root) return nullptr;
    engine::Size vis = engine::director().getVisibleSize();
    root->setAnchorPoint({0.5f, 0.5f});
    root->setPosition(vis.width / 2, vis.height / 2);
    scene->addChild(root);
    engine::director().runWithScene(scene);
    panel->onOpen(PanelEvent{});
    return panel;
}

}  // namespace desktoptest
