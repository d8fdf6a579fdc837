/*
 * Frees unused sprite frames before textures, so a texture held only by such a frame can go too.
 */
#include "app/services/NativeModule.h"

#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace services {

void NativeModule::releaseUnused(bool) {
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
}

void NativeModule::initClient() {}

}  // namespace services
