/*
 * Resets the shared director before and after each test, puts a new scene on it, and moves its
 * time on through step(), in seconds, without a real clock.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "platform/Clock.h"

// A fresh director with a running scene for each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
    }
    void TearDown() override { engine::director().reset(); }
    void step(double dt, int times = 1) {
        for (int i = 0; i < times; ++i) engine::director().step(dt);
    }

    engine::ScenePtr scene;
};
