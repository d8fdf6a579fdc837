#pragma once

#include <string>

namespace native {
class NetCC;
class CCGhostManager;
}  // namespace native

namespace services {

// The native caches and game client as the session's clean-up uses them.
class Native {
public:
    virtual ~Native() = default;
    // Takes the native actor manager and game client (start-up).
    virtual void start() {}
    // The animation manager drops every loaded animation.
    virtual void remAllAnimate() = 0;
    // The animation manager reads one packed animation group (a resource name); false when the
    // file is missing or broken (the group loaded before stays).
    virtual bool loadBiz(int group, const std::string& file) = 0;
    // The image cache releases images that nothing uses.
    virtual void releaseUnused(bool all) = 0;
    // The native game client returns to its empty state.
    virtual void initClient() = 0;
    // The native game client and its actor manager; null when there are none.
    virtual native::NetCC* netCC() = 0;
    virtual native::CCGhostManager* ghosts() = 0;
};

// The live session's native layer: a provider first (services::Provided), else the session's
// own; null without either.
Native* liveNative();

}  // namespace services
