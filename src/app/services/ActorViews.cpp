/*
 * Keeps one process-wide pointer, null until set; replacing it does not delete the old object.
 */
#include "app/services/ActorViews.h"

namespace services {

namespace {
ActorViews*& installed() {
    static ActorViews* views = nullptr;
    return views;
}
}  // namespace

ActorViews* actorViews() { return installed(); }
void setActorViews(ActorViews* views) { installed() = views; }

}  // namespace services
