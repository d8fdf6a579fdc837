#pragma once

#include <string>
#include <vector>

#include "app/net/NetRecords.h"

// Team area: the own team and the last join request.
struct TeamState {
    std::vector<GroupMember> mGroupMembers;
    std::string m_strApplyerName;
};
