#pragma once

#include <string>

namespace testserver {

class SignIn;
class World;

// The sign-in road the login tests and the fuzzer's seed recording walk: the world installed,
// ticket "T-1" of account "acc1", whose one role "老角色" (level 12) enters on "novice" at
// (20, 20).
struct SignInRoad {
    static constexpr const char* kTicket = "T-1";
    static constexpr const char* kAccount = "acc1";
    static constexpr const char* kRole = "老角色";
    static constexpr int kRoleLevel = 12;

    // Installs the world and the sign-in road on their server.
    static void install(SignIn& signIn, World& world);
};

}  // namespace testserver
