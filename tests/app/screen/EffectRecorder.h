#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/services/KitHost.h"
#include "engine/Node.h"

namespace screentest {

// A kit host that records the effects the screens play; they keep playing until the test ends.
class EffectRecorder : public services::KitHost {
public:
    struct Play {
        engine::NodeRef sprite;
        std::string id;
        int loop;
    };
    bool playBinAnimate(engine::Node& sprite, int, const std::string& id, int, int loop, bool, bool,
                        std::function<void()>) override {
        plays.push_back({engine::NodeRef(&sprite), id, loop});
        return true;
    }
    std::vector<Play> plays;
};

}  // namespace screentest
