/*
 * Prepares one known account end to end: the world is installed and linked first, then ticket and
 * role are added, and the sign-in handlers come last.
 */
#include "testserver/SignInRoad.h"

#include "testserver/SignIn.h"
#include "testserver/world/World.h"

namespace testserver {

void SignInRoad::install(SignIn& signIn, World& world) {
    world.install();
    signIn.setWorld(&world);
    signIn.setStartMap("novice", 20, 20);
    signIn.addTicket(kTicket, kAccount);
    SignIn::Role role;
    role.name = kRole;
    role.level = kRoleLevel;
    signIn.addRole(kAccount, role);
    signIn.install();
}

}  // namespace testserver
