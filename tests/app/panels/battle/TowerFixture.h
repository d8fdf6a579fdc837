#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BattleFixture.h"
#include "app/screen/EffectRecorder.h"
#include "app/services/KitHost.h"
#include "engine/actions/ComposeActions.h"
#include "platform/Files.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "testserver/script/tower.h"

// Effects of a fixed length: an effect played a number of times ends `seconds` after it starts
// (an action on its sprite); a looping one plays until it is removed.
class TimedEffects : public screentest::EffectRecorder {
public:
    bool playBinAnimate(engine::Node& sprite, int group, const std::string& id, int arg4, int loop, bool jpg, bool flag,
                        std::function<void()> end) override {
        EffectRecorder::playBinAnimate(sprite, group, id, arg4, loop, jpg, flag, end);
        if (loop > 0)
            sprite.runAction(engine::Sequence::create(
                {engine::DelayTime::create(float(seconds)), engine::CallFunc::create([end] {
                     if (end) end();
                 })}));
        return true;
    }
    int count(std::string_view id) const {
        int n = 0;
        for (const Play& p : plays) n += p.id == id;
        return n;
    }
    double seconds = 1.0;
};

// The dice pass, the tower event board and the tower screens' tests: effects of a fixed length.
class TowerScreenTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        effects = std::make_shared<TimedEffects>();
        services::setKitHost(effects);
        // The generated pictures (the die's faces, the chests) as files.
        paths = platform::fileUtils().searchPaths();
        platform::fileUtils().addSearchPath(platform::generatedResPath());
    }
    void TearDown() override {
        platform::fileUtils().setSearchPaths(paths);
        services::setKitHost(nullptr);
        BattleScreenTest::TearDown();
    }
    void open(const std::string& name, platform::Json data = nullptr) {
        clearScriptRequests();
        if (data.is_null()) push("openPanel", {{"name", name}});
        else push("openPanel", {{"name", name}, {"event", data}});
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened(name)) << name;
    }
    // The data sent to an entry, in order.
    std::vector<platform::Json> sent(std::string_view entry) const { return scriptsTo(entry); }
    // A tap after the tap guard, its requests alone.
    void tapNow(std::string_view name) {
        step(0.4);
        clearScriptRequests();
        notices.clear();
        tap(name);
        frame();
    }
    void tapNow(engine::ui::Widget* control) {
        step(0.4);
        clearScriptRequests();
        notices.clear();
        tap(control);
        frame();
    }
    std::shared_ptr<TimedEffects> effects;
    std::vector<std::string> paths;
};
