#pragma once

#include <map>
#include <string>

#include "app/net/NetRecords.h"

// Friends area: relations (friends, enemies, blocked players) by name.
struct FriendsState {
    std::map<std::string, NetFriend> mFriends;
};
