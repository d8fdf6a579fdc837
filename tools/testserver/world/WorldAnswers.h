#pragma once

namespace testserver {

class GameServer;
class World;

// The world's answers beyond walking: an attack injures a monster next to the attacker and kills
// it at 0 HP (it drops gold and a new one stands at its spawn tile), a talk request to an NPC
// answers its greeting, and a pick-up next to a ground item takes it. Installed after
// World::install, whose attack answer it extends (World::onAttack).
void installWorldAnswers(GameServer& server, World& world);

}  // namespace testserver
