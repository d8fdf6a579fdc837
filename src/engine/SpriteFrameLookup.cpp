/*
 * Holds one replaceable lookup function in a function-local static, built on first use, so
 * static-initialisation order cannot matter.
 */
#include "engine/SpriteFrameLookup.h"

namespace engine {

namespace {
SpriteFrameLookup& lookup() {
    static SpriteFrameLookup l;
    return l;
}
}  // namespace

void setSpriteFrameLookup(SpriteFrameLookup l) { lookup() = std::move(l); }

SpriteFramePtr findSpriteFrame(const std::string& name) {
    auto& l = lookup();
    return l ? l(name) : nullptr;
}

}  // namespace engine
