#pragma once

#include <vector>

#include "native/ActorTail.h"
#include "testserver/GameServer.h"
#include "testserver/world/World.h"

namespace testserver {

// Appends an actor tail to a cNotifyAvatarChange written up to its look fields: an int count,
// then per entry an 8-bit kind, a short key and the value (int; text; int seconds and int
// parameter for a status).
Writer& writeActorTail(Writer& w, const std::vector<native::ActorTailEntry>& entries);

// The actor attributes the meet does not carry: title, guild rank and magic-weapon stage, those
// that are set. Empty for a plain actor.
std::vector<native::ActorTailEntry> decorationTail(const World::Actor& a);

// The avatar change of that actor: its look fields (clothes, the weapon of its job and gender,
// no mount, wing or fashion), then the tail when it has entries.
Writer avatarChange(const World::Actor& a, const std::vector<native::ActorTailEntry>& tail);

// Takes the role's fashion choice (cReqShowFashion: i show weapon, i show clothes, 1 or 0): the
// role's avatar change again to those who see it (the play world dresses no fashion, so its
// looks stay its own). A body without both flags is a console line and dropped.
void installFashionShow(GameServer& server, World& world);

}  // namespace testserver
