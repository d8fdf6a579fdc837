#pragma once

#include <cstdint>
#include <string>

#include "app/net/NetRecords.h"

// Login area: where the login road stands and the role being created.
struct LoginState {
    // The first map entry of this login has entered the game scene.
    bool loginEnded = false;
    int mCreateJob = 0;
    int mCreateGender = 0;
};
