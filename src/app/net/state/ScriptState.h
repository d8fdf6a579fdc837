#pragma once

#include <string>

#include "app/net/NetRecords.h"

// Server-script area: the candidate of the king's election the server's scripts named.
struct ScriptState {
    std::string KHcandidate;
};
