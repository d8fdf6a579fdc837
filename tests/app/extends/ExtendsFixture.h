#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ErrorHook.h"
#include "app/extends/init.h"
#include "engine/Director.h"

// A fresh director with a running scene, the extensions loaded, and the error reports kept.
class ExtendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        extends::load();
        setCrashReportSink([this](const std::string& message, const std::string&) { errors.push_back(message); });
    }
    void TearDown() override {
        setCrashReportSink(nullptr);
        engine::director().reset();
    }
    void step(double dt, int times = 1) {
        for (int i = 0; i < times; ++i) engine::director().step(dt);
    }
    engine::NodePtr addNode() {
        auto n = engine::Node::create();
        scene->addChild(n);
        return n;
    }

    engine::ScenePtr scene;
    std::vector<std::string> errors;
};
