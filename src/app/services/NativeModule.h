#pragma once

#include "app/services/Native.h"

namespace services {

// The native side of this build as the session's clean-up reaches it.
class NativeModule final : public Native {
public:
    // No packed animation data is loaded by this build yet, so there is nothing to drop.
    void remAllAnimate() override {}
    // Without a native image cache: the engine's sprite frames and textures that nothing uses.
    void releaseUnused(bool all) override;
    // The native game client of this build keeps no actors or map yet.
    void initClient() override;
};

}  // namespace services
