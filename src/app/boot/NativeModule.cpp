/*
 * Forwards the session's native calls to the process-wide animation manager, game client and actor
 * manager. The module has no state of its own, so what it changes outlasts it. The start method
 * has to run before socket messages can reach the game client.
 */
#include "app/boot/NativeModule.h"

#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/net/SocketManager.h"
#include "native/anim/AnimationManager.h"
#include "app/services/Provided.h"
#include "app/session/Live.h"

namespace services {

Native* liveNative() {
    if (Native* n = live<Native>()) return n;
    return util::live::native();
}

void NativeModule::start() {
    // The result is unused; the call makes sure the instance exists before the game client is
    // attached to the socket.
    native::CCGhostManager::getInstance();
    native::NetCC::getInstance().attach(native::SocketManager::getInstance());
}

void NativeModule::remAllAnimate() { native::AnimationManager::getInstance().dropAll(); }

bool NativeModule::loadBiz(int group, const std::string& file) {
    return native::AnimationManager::getInstance().loadGroup(group, file);
}

// The native image cache frees the images that nothing uses; the flag is not needed by it.
void NativeModule::releaseUnused(bool) { native::AnimationManager::getInstance().releaseUnusedImages(); }

void NativeModule::initClient() { native::NetCC::getInstance().initClient(); }

// The caller gets a pointer to the process-wide instance and must not delete it.
native::NetCC* NativeModule::netCC() { return &native::NetCC::getInstance(); }

native::CCGhostManager* NativeModule::ghosts() { return &native::CCGhostManager::getInstance(); }

}  // namespace services
