/*
 * Puts the director into a known state for each test and records the error reports made while it
 * runs. SetUp installs the recorder last, so reports made while loading the extensions do not
 * reach errors(). TearDown puts the former reporter back and resets the director, so neither leaks
 * into the next test.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/ErrorHook.h"
#include "app/extends/init.h"
#include "engine/Director.h"
#include "platform/CrashReporter.h"

// A fresh director with a running scene, the extensions loaded, and the error reports kept.
class ExtendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        extends::load();
        reporter = std::make_shared<platform::RecordingCrashReporter>();
        // The former reporter is kept because TearDown has to put it back.
        previous = platform::setCrashReporter(reporter);
    }
    void TearDown() override {
        platform::setCrashReporter(previous);
        engine::director().reset();
    }
    // Here dt is the length of one step, not the total: step(0.1, 3) advances 0.3 in three
    // updates.
    void step(double dt, int times = 1) {
        for (int i = 0; i < times; ++i) engine::director().step(dt);
    }
    engine::NodePtr addNode() {
        auto n = engine::Node::create();
        scene->addChild(n);
        return n;
    }

    // Messages of the error reports so far.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& r : reporter->reports) out.push_back(r.message);
        return out;
    }
    void clearErrors() { reporter->reports.clear(); }

    engine::ScenePtr scene;
    std::shared_ptr<platform::RecordingCrashReporter> reporter;
    std::shared_ptr<platform::CrashReporter> previous;
};
