#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "native/net/SocketManager.h"

#include "app/net/NetRecords.h"

// Combat area: skills and their cool-downs, buff definitions, the slave state, tasks and the
// siege state.
struct CombatState {
    std::vector<SkillDesp> m_skillsDesp;
    std::map<int, NetSkill> m_netSkill;
    std::map<int, StatusDesp> mStatusDesp;
    std::map<int, int64_t> m_skillCD{{100, 0}};
    int mSkillSendTag = 0;
    int64_t mCastSkillTime = native::SocketManager::getSystemTime();
    int mSlaveState = 0;
    std::map<int, NetTask> mTasks;
    int mWarState = 0;
    std::string mKingGuild;
    std::string mKingOfKings;
};
