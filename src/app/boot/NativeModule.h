#pragma once

#include "app/services/Native.h"

namespace services {

// The native side of this build (animation manager, its image cache, the native game client)
// as the session's clean-up reaches it.
class NativeModule final : public Native {
public:
    // The actor manager and game client instances; the game client sees every message first.
    void start() override;
    void remAllAnimate() override;
    bool loadBiz(int group, const std::string& file) override;
    void releaseUnused(bool all) override;
    void initClient() override;
    native::NetCC* netCC() override;
    native::CCGhostManager* ghosts() override;
};

}  // namespace services
