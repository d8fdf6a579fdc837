#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"

// Guild area: the guild list and the guild notices.
struct GuildState {
    std::vector<NetGuild> mGuildList;
    std::map<int, std::vector<std::string>> GuildNotices;  // by notice type
};
